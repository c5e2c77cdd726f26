#ifndef TRANSFORMERINIFILE_H
#define TRANSFORMERINIFILE_H

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

// One INI file of a project transformer's configuration tree, read as
// QSettings reads the INI form: groups by name, each with its keys in
// ascending text order (a key given twice keeps its last value). Keys
// outside any group ("[General]" included) and groups without keys are
// left out; names are compared exactly.
class TransformerIniFile
{
public:
    using Entry = QPair<QString, QString>;  // key, value as one text

    // Reads `path`. A file that does not exist reads as one without groups.
    // So does a path that is no regular file or cannot be read; error()
    // then says why.
    void read(const QString& path);
    QString error() const { return mError; }

    bool hasGroup(const QString& name) const { return mGroups.contains(name); }
    // In ascending text order.
    QStringList groups() const { return mGroups.keys(); }
    QList<Entry> entries(const QString& group) const;
    // The value of `key` in `group`; `found` tells whether there is one.
    QString value(const QString& group, const QString& key, bool* found = nullptr) const;

    // Whether a reference value names an INI file of the tree: it ends in
    // the lower-case letters "ini" (nothing else of its form is looked at).
    static bool isIniReference(const QString& value);

private:
    QMap<QString, QMap<QString, QString>> mGroups;
    QString mError;
};

#endif // TRANSFORMERINIFILE_H
