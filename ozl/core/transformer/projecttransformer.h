#ifndef PROJECTTRANSFORMER_H
#define PROJECTTRANSFORMER_H

#include "objectdatabase.h"

#include <QList>
#include <QObject>
#include <QString>

#include <memory>

class TransformerIniFile;

// Derives an output project from a master project as a tree of INI files
// says: the configuration file names include files (objects of the
// master's line 0 to take, whole or with a sub-selection of their
// sub-indices), info files (description settings and the identity of
// object 0x1018) and CSV files (objects, copies and deletions), and the
// master project. The output starts empty with the master's general and
// description settings and is saved only when the whole run succeeds.
//
// A relative configuration path is taken in the current directory; every
// other relative path (master and output given here, files named in the
// tree) in the folder of the configuration file. The current directory is
// never changed. Only the output file is written: an output that is (or
// whose backup "<output>.bak" is) a file the run reads, also by another
// name, or that is a symbolic link, is refused before anything is saved.
//
// transform() runs in the calling thread and blocks it; each CSV import
// runs in the importer's thread while the run waits for it.
class ProjectTransformer : public QObject
{
    Q_OBJECT

public:
    enum TransformResult {
        NoError = 0,
        MasterNotFound = 1,
        MasterNotSet = 2,
        ConfigNotFound = 3,
        ConfigNotSet = 4,
        ConfigMalformed = 5,
        OutputNotSet = 6,
        MasterDatabaseError = 7,
        OutputDatabaseError = 8,
        IniMalformed = 9,
        CsvNotFound = 10,
        CsvImportFailed = 11,
        OutputIsInput = 12,
        OutputIsLink = 13,
    };
    Q_ENUM(TransformResult)

    explicit ProjectTransformer(QObject* parent = nullptr);
    ~ProjectTransformer() override;

    // Stored as given; an empty master path lets the configuration name it.
    void setConfigFile(QString path);
    void setMasterFile(QString path);
    void setOutputFile(QString path);
    // After a run without a master path given: the absolute path of the
    // master the configuration named (kept for later runs).
    QString masterFile() const { return mMasterPath; }

    // One run; returns its result, which errorString() describes.
    int transform();
    int result() const { return mResult; }
    // The message of the latest result; where the failure concerns one file
    // the message is followed by that file in parentheses. Empty for an
    // unknown code.
    QString errorString() const;
    static QString resultMessage(int result);

    // The output project of the latest run that got as far as creating it
    // (unsaved when the run failed); null before.
    ObjectDataBase* outputDatabase() const { return mOutput.get(); }

signals:
    // An object or sub-object that is not taken over; the run goes on.
    void newError(QString errorText);

private:
    using SubSelection = QList<quint16>;  // high byte source, low byte destination sub-index

    QString inConfigFolder(const QString& path) const;
    void readIni(const QString& path, TransformerIniFile& file);
    int fail(int result, const QString& detail);
    // Keeps a file the run reads, for checkOutput().
    void noteInput(const QString& path);
    int checkOutput(const QString& output);

    int openProjects(const TransformerIniFile& config);
    int handleIncludes(const TransformerIniFile& config);
    bool handleIncludeFile(const QString& path);
    bool readSubSelection(const TransformerIniFile& file, SubSelection& selection);
    void readSubSelectionGroup(const TransformerIniFile& file, SubSelection& selection) const;
    bool findSubIndexByName(const QString& name, quint8& subIndex) const;
    void handleObjectFile(const QString& path, const SubSelection& selection);
    void copyObject(quint16 index, const SubSelection& selection);
    int handleInfo(const TransformerIniFile& config);
    void handleInfoFile(const QString& path);
    int handleProjectCsv(const TransformerIniFile& config);
    int importCsvFile(const QString& path);

    QString mConfigPath;
    QString mMasterPath;
    QString mOutputPath;
    QString mConfigFolder;
    std::unique_ptr<ObjectDataBase> mMaster;
    std::unique_ptr<ObjectDataBase> mOutput;
    QList<ObjectDataBase::SubIndexMetaData> mSubNames;
    QStringList mInputs;  // canonical paths
    int mResult = NoError;
    QString mErrorDetail;
};

#endif // PROJECTTRANSFORMER_H
