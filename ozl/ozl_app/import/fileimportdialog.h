#pragma once

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>

class BaseDataImporter;
class FileImportDialogForm;
class ImportRun;
class ObjectDataBase;
class QCloseEvent;
class QProgressDialog;

// The dialog "File Import": Read imports a file (EDS, DCF, XDD, CODB,
// another project, CSV or ICSV, or one of the built-in profiles) in the
// importer's worker thread into line 255 of a reading database of its own
// and lists the objects found; Import copies the selected ones into the
// project line, moved by an offset and adjusted (fileimportdialog_import.cpp).
// Not modal; closing it deletes it.
class FileImportDialog : public QDialog
{
    Q_OBJECT

public:
    // The line of the reading database that Read fills.
    static constexpr quint8 kReadLine = 255;

    explicit FileImportDialog(QWidget* parent = nullptr);
    ~FileImportDialog() override;

    // The window's import action: the dialog that is a child of `window`
    // (made when there is none), given the project database and the line,
    // shown, raised and activated, then told the expert mode.
    static FileImportDialog* showFor(QWidget* window, ObjectDataBase* database, quint8 line, bool expertMode);

    bool setDatabase(ObjectDataBase* database);
    bool setLine(quint8 line);

    FileImportDialogForm* form() const { return ui; }
    QProgressDialog* busyIndicator() const;
    // The reading database and the importer of the latest Read (null before
    // the first one).
    ObjectDataBase* readingDatabase() const;
    BaseDataImporter* importer() const;
    // A Read has been started and has not completed yet.
    bool isReading() const { return mReading; }

    // The variable-name form of a name: white space simplified, blanks as
    // "_", "-" removed, lower case ("Digital Input  8-Bit" gives
    // "digital_input_8bit"), made a C identifier by CText::madeIdentifier
    // ("Rate (Hz)" gives rate_hz, "ABS" abs_).
    static QString variableNameForm(const QString& name);

public slots:
    void setExpertMode(bool expertModeActive);
    void on_btnSelectFile_clicked();
    void on_btnRead_clicked();
    void on_btnImport_clicked();
    void on_btnCancel_clicked();
    void progressHandler(quint8 progress);
    void on_edtFilePath_textChanged(QString arg1);
    void checkProgressNeeded();
    void importErrorString(QString errorString);
    void on_cbPXAP_currentIndexChanged(int index);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void applyFileKindRule(const QString& path);
    void fillBuiltInDatabases();
    void fileError(const QString& informativeText);
    void closeDialog();
    void setReadControlsEnabled(bool enabled);

    // The import step, on the project line.
    void convertToApplicationVariables(quint8 line, quint16 index);
    void convertToManagedVariables(quint8 line, quint16 index);
    void updateHighestSubIndex(quint8 line, quint16 index);
    void resetObjectFlags(quint16 index);
    void runCsvInstructions();
    void importFileInfo();

    FileImportDialogForm* ui = nullptr;
    QPointer<ObjectDataBase> mDatabase;
    quint8 mLine = 0;
    bool mExpertMode = false;
    // The run of the latest Read: its reading database and importer.
    QPointer<ImportRun> mRun;
    QPointer<QProgressDialog> mProgressDialog;
    bool mReading = false;
    bool mClosing = false;
    // What the latest Read read: the file and its complete suffix.
    QString mReadPath;
    QString mReadKind;
    // The index range of the latest Read: the list holds its objects only
    // (an importer may add others, such as PDO objects a file calls for).
    quint16 mReadFirst = 0x1000;
    quint16 mReadLast = 0xFFFF;
};
