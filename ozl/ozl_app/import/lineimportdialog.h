#pragma once

#include "import/lineimportdialogform.h"

#include <QDialog>
#include <QList>
#include <QMessageBox>
#include <QPointer>
#include <QString>

class BaseDataImporter;
class ImportRun;
class ObjectDataBase;
class QProgressDialog;

// The two steps of a line import: Read runs the importer that fits a file
// in its worker thread into line 255 of a staging database of the read's
// own and lists the rows it found of the read direction (red where the
// target line holds them); Import copies the selected rows with their
// children from there into the target line, in the chosen direction. The
// rows are J1939 groups with their SPNs or raw CAN identifiers with their
// data elements; the subclass names the importer of a file. Not modal;
// Close deletes the dialog, closing the window only hides it.
class LineImportDialog : public QDialog
{
    Q_OBJECT

public:
    static constexpr quint8 kStagingLine = 255;
    static constexpr quint8 kTransmit = 0x55;
    static constexpr quint8 kReceive = 0x77;

    ~LineImportDialog() override;

    // The window's import action: the dialog of that kind that is a child
    // of `window` (made when there is none, or only one being closed),
    // given the project database and the line, shown, raised and activated.
    template <typename Dialog>
    static Dialog* showFor(QWidget* window, ObjectDataBase* database, quint8 line)
    {
        Dialog* dialog = nullptr;
        for (Dialog* child : window->findChildren<Dialog*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (!child->isClosing())
                dialog = child;
        }
        if (!dialog)
            dialog = new Dialog(window);
        dialog->setDatabase(database);
        dialog->setLine(line);
        dialog->show();
        dialog->raise();
        dialog->activateWindow();
        return dialog;
    }

    // The project that receives the import; false, nothing changed, for null.
    bool setDatabase(ObjectDataBase* database);
    bool setLine(quint8 line);
    quint8 line() const { return mLine; }

    LineImportDialogForm* form() const { return ui; }
    QProgressDialog* busyIndicator() const;
    // The staging database and the importer of the latest Read (null
    // before the first one and after a refused file).
    ObjectDataBase* stagingDatabase() const;
    BaseDataImporter* importer() const;
    bool isReading() const { return mReading; }
    bool isClosing() const { return mClosing; }
    // 0x55 or 0x77 from the latest Read on, 0 before.
    quint8 readDirection() const { return mReadDirection; }

public slots:
    void on_btnSelectFile_clicked();
    void on_btnRead_clicked();
    void on_btnImport_clicked();
    void on_btnCancel_clicked();
    void progressHandler(quint8 progress);
    void on_cbTypes_activated(int index);
    void on_leFilter_textChanged(QString arg1);
    void importErrorHandler(QString errorString);

protected:
    // What tells the kinds of line import apart, translated.
    struct Kind
    {
        enum class Rows { Pgns, CanIds };
        Rows rows = Rows::Pgns;
        LineImportFormTexts form;
        // Key of the last chosen file in the settings group "General".
        QString settingsKey;
        QString fileFilter;
        // "%1" the rows; with red rows "%2" the red ones.
        QString readCount;
        QString readCountWithRed;
        QString importedCount;
        QString noDirection;
    };
    LineImportDialog(const Kind& kind, QWidget* parent);

    // The importer that reads the file, configured for it beyond line,
    // direction, database, range and file; null for a format the kind does
    // not read.
    virtual BaseDataImporter* createImporter(const QString& path) = 0;

    // Shows the window-modal busy indicator until the read ends.
    void showBusyIndicator();

private:
    // The rows of a line in a direction, ascending.
    QList<quint32> rows(ObjectDataBase& database, quint8 line, quint8 direction) const;
    QString rowName(ObjectDataBase& database, quint8 line, quint32 number, quint8 direction) const;
    bool holdsRow(ObjectDataBase& database, quint8 line, quint32 number, quint8 direction) const;
    // Copies a staged row with its children into the project's target line;
    // false when the staging line lacks it in that direction or the copy
    // failed.
    bool copyRow(ObjectDataBase& project, ObjectDataBase* staging, quint32 number, quint8 fromDirection,
                 quint8 toDirection, quint8 implementation) const;
    // Gives the application variables without a name among the SPNs of the
    // copied groups the name the DBC import gives their signals, unique in
    // the project; a note for each.
    QStringList nameApplicationVariables(const QList<quint32>& groups, quint8 direction);
    void messageBox(QMessageBox::Icon icon, const QString& text);
    // Drops the latest read: its rows, count and staging database.
    void dropRead();
    void closeDialog();

    LineImportDialogForm* ui = nullptr;
    Kind mKind;
    QPointer<ObjectDataBase> mDatabase;
    quint8 mLine = 0;
    quint8 mReadDirection = 0;
    QPointer<ImportRun> mRun;
    QPointer<QProgressDialog> mBusyIndicator;
    bool mReading = false;
    bool mClosing = false;
};
