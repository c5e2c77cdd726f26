/*
 * Fits the shared line import dialog to raw CAN: kind() supplies its texts, settings key and
 * choices through the constructor, and createImporter picks a reader by file suffix.
 */
#include "rawcan/rawcanprojectimportdialog.h"

#include "rawcandbcimporter.h"

#include <QFileInfo>

RawCANProjectImportDialog::RawCANProjectImportDialog(QWidget* parent) : LineImportDialog(kind(), parent) {}

// Static, because the constructor calls it before the base class exists.
LineImportDialog::Kind RawCANProjectImportDialog::kind()
{
    Kind kind;
    kind.rows = Kind::Rows::CanIds;
    kind.form.windowTitle = tr("RawCAN project import dialog");
    kind.form.fileBoxTitle = tr("Select file");
    kind.form.readDirections = QStringList{tr("Transmit CAN-IDs only"), tr("Receive CAN-IDs only")};
    kind.form.selectionBoxTitle = tr("CAN-ID Selection");
    kind.form.importTransmit = tr("Import as Transmit CAN-IDs");
    kind.form.importReceive = tr("Import as Receive CAN-IDs");
    kind.form.implementationLabel = tr("Implementation:");
    kind.form.hasRange = false;
    kind.settingsKey = QStringLiteral("zorbximportpath");
    kind.fileFilter = tr("Project Files (*.pxap  *.pxap.bak);; dbc files (*.dbc)");
    kind.readCount = tr("%1 CAN-IDs read.");
    kind.readCountWithRed = tr("%1 CAN-IDs read. (%2 red CAN-IDs already exist in project. Import overwrites them.)");
    kind.importedCount = tr("%1 CAN-IDs imported.");
    kind.noDirection = tr("Either Receive or Transmit direction must be selected for the imported CAN-IDs.");
    return kind;
}

// Only the last suffix counts, in lower case: net.DBC gives an importer, while a.pxap and
// a.pxap.bak (suffix bak) give nullptr. The new importer is handed out without keeping a pointer.
BaseDataImporter* RawCANProjectImportDialog::createImporter(const QString& path)
{
    if (QFileInfo(path).suffix().toLower() == QLatin1String("dbc"))
        return new RawCanDBCImporter();
    return nullptr;
}
