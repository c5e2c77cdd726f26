/*
 * Adapts the general line import dialog to J1939 parameter groups. kind() gives the base class its
 * texts, row type and settings key, and createImporter() chooses the reader for a file by its name
 * alone, without looking at the contents.
 */
#include "j1939/j1939projectimportdialog.h"

#include "boatxmlimporter.h"
#include "doctxtimporter.h"
#include "j1939dbcimporter.h"
#include "j1939importer.h"
#include "j1939xlsximporter.h"
#include "pxapimporter.h"

#include <QFileInfo>
#include <QSpinBox>

J1939ProjectImportDialog::J1939ProjectImportDialog(QWidget* parent) : LineImportDialog(kind(), parent) {}

// Static because the constructor calls it for an argument of the base class, before this object's
// own part exists.
LineImportDialog::Kind J1939ProjectImportDialog::kind()
{
    Kind kind;
    kind.rows = Kind::Rows::Pgns;
    kind.form.windowTitle = tr("J1939 project import dialog");
    kind.form.fileBoxTitle = tr("Select OZL project file (.pxap)");
    kind.form.readDirections = QStringList{tr("Transmit PGNs only"), tr("Receive PGNs only")};
    kind.form.selectionBoxTitle = tr("PGN Selection");
    kind.form.importTransmit = tr("Import as Transmit PGNs");
    kind.form.importReceive = tr("Import as Receive PGNs");
    kind.form.implementationLabel = tr("SPN Implementation:");
    kind.form.hasRange = true;
    kind.settingsKey = QStringLiteral("j1939importpath");
    kind.fileFilter = tr("Project Files (*.pxap  *.pxap.bak);;brisal files (*.csv);; brisal files (*.bxml);; dbc files "
                         "(*.dbc);;txt/doc files (*_doc.txt);; XLSX files (*.xlsx)");
    kind.readCount = tr("%1 PGNs read.");
    kind.readCountWithRed = tr("%1 PGNs read. (%2 red PGNs already exist in project. Import overwrites them.)");
    kind.importedCount = tr("%1 PGNs imported.");
    kind.noDirection = tr("Either Receive or Transmit direction must be selected for the imported PGNs.");
    return kind;
}

// Gives a new importer without a parent and keeps no pointer to it. The suffix is compared in
// lower case, so "net.DBC" is read like "net.dbc"; a name that matches no case gives nullptr.
BaseDataImporter* J1939ProjectImportDialog::createImporter(const QString& path)
{
    const QFileInfo info(path);
    const QString suffix = info.suffix().toLower();
    if (suffix == QLatin1String("pxap")) {
        auto* importer = new PXAPImporter();
        // Of the formats here, this is the one whose importer is told a source line, so the value
        // must be set before it is returned.
        importer->mSourceLine = quint8(form()->spSrcLine->value());
        return importer;
    }
    if (suffix == QLatin1String("csv"))
        return new J1939Importer();
    if (suffix == QLatin1String("bxml"))
        return new BoatXMLImporter();
    if (suffix == QLatin1String("dbc"))
        return new DBCImporter();
    // The suffix alone is not enough for a text file: "motor_doc.txt" is accepted, "notes.txt"
    // falls through to nullptr.
    if (suffix == QLatin1String("txt") && info.baseName().contains(QLatin1String("doc")))
        return new DOCTXTImporter();
    if (suffix == QLatin1String("xlsx")) {
        // Reading a workbook takes a while.
        showBusyIndicator();
        return new J1939XLSXImporter();
    }
    return nullptr;
}
