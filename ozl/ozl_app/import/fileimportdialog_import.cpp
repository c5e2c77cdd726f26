// The import step of the file import dialog: the objects selected in the
// list go from the reading database into the project line.
#include "import/fileimportdialog.h"

#include "csvimporter.h"
#include "ctext.h"
#include "edsimporter.h"
#include "import/fileimportdialogform.h"
#include "import/importfilekind.h"
#include "import/importrun.h"
#include "objectdatabase.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QStringList>

namespace {

// The values are the row numbers of cbImplementation, which on_btnImport_clicked compares with
// currentIndex(). The rows are filled and labelled in the form's setupObjectGroup and
// retranslateUi, so a reordered row has to be reordered here too.
enum Implementation { ManagedVariables = 0, ApplicationVariables = 1, KeepAsInSource = 2 };

// True for the objects whose sub-index 0 stays as it was copied. In the CANopen PDO mappings, for
// example, sub-index 0 counts the mapped objects and not the sub-indices present, so
// updateHighestSubIndex must not overwrite it.
bool keepsSubIndexZero(quint16 index)
{
    return index == 0x1003 || (index >= 0x1600 && index <= 0x17FF) || (index >= 0x1A00 && index <= 0x1BFF)
           || (index >= 0x1381 && index <= 0x13FD) || index == 0x13FF;
}

QString hexList(const QList<quint16>& indices)
{
    // Each index is padded to four hex digits: 0x20 and 0x1A00 give "0x0020, 0x1a00".
    QStringList texts;
    for (const quint16 index : indices)
        texts << QStringLiteral("0x%1").arg(index, 4, 16, QLatin1Char('0'));
    return texts.join(QStringLiteral(", "));
}

}  // namespace

QString FileImportDialog::variableNameForm(const QString& name)
{
    // The order of the steps shows in the result: blanks turn into "_" before "-" is removed, so
    // "Input - 8" reaches madeIdentifier as "input__8", with two underscores.
    return CText::madeIdentifier(
        name.simplified().replace(QLatin1Char(' '), QLatin1Char('_')).remove(QLatin1Char('-')).toLower());
}

// Each selected object is copied first, and then the copy in the project line is converted, cut to
// the highest sub-index, given a matching sub-index 0 and stripped of its flags. An object that
// can't be imported is put on a list for the report and doesn't stop the others.
void FileImportDialog::on_btnImport_clicked()
{
    // Import takes what the latest completed Read read.
    if (!mDatabase || mReading || !mRun || !mRun->isDone())
        return;
    // Every exit below this line has to enable the button again.
    ui->btnImport->setEnabled(false);
    ObjectDataBase* reading = mRun->database();

    QList<quint16> selected;
    for (const QListWidgetItem* item : ui->lbObjects->selectedItems())
        selected << quint16(item->data(Qt::UserRole).toUInt());
    // An offset that is no index step is refused, never read as 0: the
    // objects would land on (and replace) the project's own.
    const QString offsetText = ui->edtOffset->text().trimmed();
    // An empty field counts as offset 0. Base 0 lets the prefix choose the number system: "0x100"
    // is 256, "100" is 100 and "0100" is octal, so 64.
    bool offsetOk = offsetText.isEmpty();
    const qulonglong offset = offsetOk ? 0 : offsetText.toULongLong(&offsetOk, 0);
    if (!offsetOk || offset > 0xFFFF) {
        ui->lblObjCount->setText(tr("Nothing imported: the import index offset \"%1\" is not a number from 0 to "
                                    "0xFFFF.")
                                     .arg(ui->edtOffset->text()));
        ui->btnImport->setEnabled(true);
        return;
    }
    const int highestSub = ui->spMaxSub->value();
    const int choice = ui->cbImplementation->currentIndex();
    // For a project file read without "Include object copies" the choice in the combo box is
    // overridden and the implementation types stay as they are in the source.
    const bool keepTypes =
        choice == KeepAsInSource
        || (ImportFileKind::isProjectSuffix(mReadKind) && !ui->chIncludeMultiple->isChecked());
    const QString result = keepTypes                         ? tr("original implementation types")
                           : choice == ApplicationVariables ? tr("application variables")
                                                            : tr("managed variables");

    int imported = 0;
    QList<quint16> outOfRange;
    QList<quint16> failed;
    QList<quint16> empty;
    for (const quint16 index : qAsConst(selected)) {
        // An array or record without sub-objects describes no value: the
        // object dictionary has no entry to give it.
        ObjectDataBase::INDEX_DATA_T object;
        if (reading->getIndexData(kReadLine, index, object) && object.objecttype != 7
            && reading->getSubIndices(kReadLine, index, 0).isEmpty()) {
            empty << index;
            continue;
        }
        // A target beyond the last index is refused, not wrapped round.
        const qulonglong wide = index + offset;
        if (wide > 0xFFFF) {
            outOfRange << index;
            continue;
        }
        // The sum was formed in 64 bits and checked, so the cast loses nothing: 0x6000 with offset
        // 0x0800 becomes 0x6800, while 0xA000 with 0x8000 gives 0x12000 and was refused above.
        const quint16 target = quint16(wide);
        if (!mDatabase->copyIndexFrom(reading, kReadLine, index, mLine, target)) {
            failed << index;
            continue;
        }
        if (!keepTypes && choice == ApplicationVariables)
            convertToApplicationVariables(mLine, target);
        else if (!keepTypes)
            convertToManagedVariables(mLine, target);
        // With a limit of 4, sub-indices from 5 up are deleted. The test keeps highestSub + 1
        // within a quint8, as 255 would wrap to 0 and delete them all.
        if (highestSub < 255) {
            for (const quint8 sub : mDatabase->getSubIndices(mLine, target, quint8(highestSub + 1)))
                mDatabase->deleteSubIndex(mLine, target, sub);
        }
        // Must follow the deletion above, since it takes the highest sub-index from what is left:
        // 0 to 8 cut at 4 gives 4.
        updateHighestSubIndex(mLine, target);
        resetObjectFlags(target);
        ++imported;
    }

    // Runs once after the loop, when the copied objects are in the project line, and also when
    // nothing was selected. The comparison is exact, so an "icsv" file does not get here.
    if (mReadKind == QLatin1String("csv"))
        runCsvInstructions();
    if ((mReadKind == QLatin1String("eds") || mReadKind == QLatin1String("dcf")) && ui->chIncludeMultiple->isChecked())
        importFileInfo();

    QString report = tr("%1 objects imported as %2.").arg(imported).arg(result);
    if (!outOfRange.isEmpty())
        report += QLatin1Char(' ')
                  + tr("Not imported, the offset moves them beyond 0xFFFF: %1.").arg(hexList(outOfRange));
    if (!failed.isEmpty())
        report += QLatin1Char(' ') + tr("Not imported, the copy into the project failed: %1.").arg(hexList(failed));
    if (!empty.isEmpty())
        report += QLatin1Char(' ') + tr("Not imported, objects without sub-objects: %1.").arg(hexList(empty));
    ui->lblObjCount->setText(report);
    ui->btnImport->setEnabled(true);
}

// Marks each value as held in a variable of the application and names it after the object. Record
// "Motor Data" with sub-index 1 "Max Speed" gives motor_data.max_speed, and sub-index 3 of array
// "Limits" gives limits[2], as C arrays count from 0.
void FileImportDialog::convertToApplicationVariables(quint8 line, quint16 index)
{
    ObjectDataBase::INDEX_DATA_T object;
    mDatabase->getIndexData(line, index, object);
    const QString objectName = variableNameForm(object.name);
    for (const quint8 sub : mDatabase->getSubIndices(line, index, 0)) {
        ObjectDataBase::SUBINDEX_DATA_T data;
        if (!mDatabase->getSubIndexData(line, index, sub, data))
            continue;
        // Stays empty for sub-index 0 of an array or record, which is then written back with its
        // implementation unchanged.
        QString varname;
        if (object.objecttype == CANopen::Variable)
            varname = variableNameForm(data.name);
        else if (object.objecttype == CANopen::Record && sub >= 1)
            varname = objectName + QLatin1Char('.') + variableNameForm(data.name);
        else if (object.objecttype == CANopen::Array && sub >= 1)
            varname = objectName + QStringLiteral("[%1]").arg(sub - 1);
        // A type the tables have no place for is a virtual object.
        if (!varname.isEmpty() && BaseDataImporter::needsVirtualObject(data.datatype)) {
            data.implementation = 3;
        } else if (!varname.isEmpty()) {
            // A variable name that came with the source is kept; the derived one only fills a gap.
            data.implementation = 2;
            if (data.varname.isEmpty())
                data.varname = varname;
        }
        mDatabase->addSubIndex(line, index, sub, data);
    }
}

// Chooses the implementation from object type, data type and access. The branches are ordered: the
// virtual object test comes first, and the read-only string test must precede the general string
// test, which would match it too. Sub-index 0 of arrays and records matches no branch and keeps
// its settings.
void FileImportDialog::convertToManagedVariables(quint8 line, quint16 index)
{
    ObjectDataBase::INDEX_DATA_T object;
    mDatabase->getIndexData(line, index, object);
    const bool isVar = object.objecttype == CANopen::Variable;
    const bool isComposite = object.objecttype == CANopen::Array || object.objecttype == CANopen::Record;
    for (const quint8 sub : mDatabase->getSubIndices(line, index, 0)) {
        ObjectDataBase::SUBINDEX_DATA_T data;
        if (!mDatabase->getSubIndexData(line, index, sub, data))
            continue;
        const quint16 type = data.datatype;
        const bool string = type == CAN::TYPE_VISIBLE_STRING || type == CAN::TYPE_UTF8_STRING;
        const bool buffer = type == CAN::TYPE_OCTET_STRING || type == CAN::TYPE_DOMAIN;
        if ((isVar || (isComposite && sub >= 1)) && BaseDataImporter::needsVirtualObject(type)) {
            data.implementation = 3;
            data.varname.clear();
        } else if (isVar && string && data.accesstype == QLatin1String("ro")) {
            data.implementation = 1;
        } else if ((isVar && (string || buffer)) || (isComposite && sub >= 1 && type == CAN::TYPE_DOMAIN)) {
            // A writable string variable lands here with a name made from its own, while a string
            // inside an array or record falls through to 0.
            data.implementation = 2;
            data.varname = variableNameForm(data.name);
        } else if (isVar || (isComposite && sub >= 1)) {
            data.implementation = 0;
            data.varname.clear();
        }
        mDatabase->addSubIndex(line, index, sub, data);
    }
}

void FileImportDialog::updateHighestSubIndex(quint8 line, quint16 index)
{
    const QList<quint8> subs = mDatabase->getSubIndices(line, index, 0);
    ObjectDataBase::INDEX_DATA_T object;
    if (subs.isEmpty() || keepsSubIndexZero(index) || !mDatabase->getIndexData(line, index, object))
        return;
    if (object.objecttype != CANopen::Array && object.objecttype != CANopen::Record)
        return;
    // The list is not empty here, as max_element needs. If sub-index 0 alone is left, the value
    // written is 0.
    const quint8 highest = *std::max_element(subs.cbegin(), subs.cend());
    mDatabase->setSubIndexValue(line, index, 0, QString::number(highest));
    ObjectDataBase::SUBINDEX_DATA_T zero;
    // Fetched after the value is set, so that the write-back below does not work from an entry
    // read before the change.
    if (!mDatabase->getSubIndexData(line, index, 0, zero))
        return;
    // Also applies when the implementation types are kept as in the source; only a virtual entry
    // (3) stays as it is.
    if (zero.implementation != 3)
        zero.implementation = 1;
    mDatabase->addSubIndex(line, index, 0, zero);
}

// Clears the marks that the copy brought along from the reading database, on the object and on
// each sub-index. It works on mLine, so the index passed must be the target after the offset.
void FileImportDialog::resetObjectFlags(quint16 index)
{
    ObjectDataBase::INDEX_DATA_T object;
    if (mDatabase->getIndexData(mLine, index, object)) {
        object.device_class.clear();
        object.fwsupported = false;
        mDatabase->addIndex(mLine, index, object);
    }
    for (const quint8 sub : mDatabase->getSubIndices(mLine, index, 0)) {
        ObjectDataBase::SUBINDEX_DATA_T data;
        if (!mDatabase->getSubIndexData(mLine, index, sub, data))
            continue;
        data.changedbyuser = false;
        data.wizardsource = 0;
        mDatabase->addSubIndex(mLine, index, sub, data);
    }
}

void FileImportDialog::runCsvInstructions()
{
    // The cast gives null for any other importer, and then nothing happens. mRun was checked by
    // on_btnImport_clicked, the caller.
    if (auto* csv = qobject_cast<CsvImporter*>(mRun->importer()))
        csv->applyInstructions(mDatabase, mLine);
}

// Reads the file a second time with an importer of its own, which works on the project database
// directly instead of the reading database. The file must therefore still be at mReadPath; if
// setFile fails, the step is skipped without a word in the report.
void FileImportDialog::importFileInfo()
{
    EDSImporter info;
    info.setCurrentLine(0);
    info.setDatabase(mDatabase);
    if (info.setFile(mReadPath))
        info.importFileInfo();
}
