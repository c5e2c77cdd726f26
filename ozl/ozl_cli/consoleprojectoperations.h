#ifndef CONSOLEPROJECTOPERATIONS_H
#define CONSOLEPROJECTOPERATIONS_H

#include <QPointer>
#include <QString>
#include <QStringList>

class GeneratorMainHandler;
class ObjectDataBase;

// The project operations of the console program on the project that a
// GeneratorMainHandler holds: file imports into line 0, the merge of
// another project, modifier files, saving and the stack folder. Used by the
// command-line mode and the MCP tools; runs in the caller's thread.
class ConsoleProjectOperations
{
public:
    explicit ConsoleProjectOperations(GeneratorMainHandler* handler);

    // Applies a modifier file; false when it is refused or not applied.
    bool applyDbModifier(QString filePath);
    // Imports one file into line 0 (".csv", ".eds", ".dcf", "*doc*.txt") or
    // merges another project (".pxap"); blocks until the import has ended.
    // False when the file is missing, of an unsupported kind or could not
    // be imported; lastError() then says why.
    bool importFile(QString filePath);
    // Saves the project to the file it was opened from.
    bool saveProject();
    // Stores the stack folder in the project (MiscSettings "costackpath").
    void setStackPath(QString path);

    QString lastError() const;
    // After an import: a line naming the file and the importer's notes of
    // what it did not keep of it or changed, one a line; empty when the
    // import noted nothing.
    QStringList importReport() const;
    // After an open: the warning that the project file was changed outside
    // the tool (its stored hash differs), or an empty text.
    QString tamperWarning() const;

    // Copies every CAN-ID of `srcLine` in `src` whose low 29 bits lie in
    // [firstId, lastId] with its data elements into `dstLine` of `target`,
    // for the given direction or, with 0, receive and then transmit. True
    // when at least one CAN-ID was copied.
    static bool copyCANIDs(ObjectDataBase* target, ObjectDataBase* src, quint8 srcLine, quint8 dstLine,
                           quint32 firstId, quint32 lastId, quint8 direction);

private:
    ObjectDataBase* database() const;
    bool mergeProject(const QString& filePath);

    QPointer<GeneratorMainHandler> mHandler;
    QString mLastError;
    QString mImportedFile;
    QStringList mImportNotes;
};

#endif // CONSOLEPROJECTOPERATIONS_H
