#ifndef DATABASEMODIFIER_H
#define DATABASEMODIFIER_H

#include <QObject>
#include <QPointer>
#include <QString>

class ObjectDataBase;

// Applies a modifier file to a project's settings: each line
// "section:item:value" with the section "GeneralSettings" or
// "J1939Settings" sets that item. Lines starting with "#", empty lines and
// lines that do not split into exactly three parts at ":" are skipped.
// Runs in the caller's thread.
class DatabaseModifier : public QObject
{
    Q_OBJECT

public:
    explicit DatabaseModifier(ObjectDataBase* database);

    // Accepts an existing, readable file larger than 10 bytes.
    bool setFile(QString path);
    // True when at least one setting line was applied and none failed.
    bool applyModifierFile();
    // The line at which the last application stopped.
    QString getErrorString() const;

private:
    QPointer<ObjectDataBase> mDatabase;
    QString mFile;
    QString mErrorLine;
};

#endif // DATABASEMODIFIER_H
