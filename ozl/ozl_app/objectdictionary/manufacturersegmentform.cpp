/*
 * Adds objects to the dictionary in three ways: an empty one at a typed index, a copy from the
 * reference database, or the objects of a CANopen service through its mask. setData() supplies the
 * databases, the line and the expert flag that the slots work with, and loadData() then proposes a
 * free index. The add slots check the expert flag and write straight to the database or let the
 * mask do so; refusals are reported through message().
 */
#include "objectdictionary/manufacturersegmentform.h"

#include "masks/baseobjectmask.h"
#include "cohelper.h"
#include "guihelper.h"
#include "masks/objectmasks.h"
#include "toolsettings.h"

#include <QComboBox>
#include <QCommandLinkButton>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QStackedWidget>
#include <QVBoxLayout>

ManufacturerSegmentForm::ManufacturerSegmentForm(QWidget* parent) : BaseTreeForm(parent)
{
    setObjectName(QStringLiteral("ManufacturerSegmentForm"));
    setWindowTitle(QStringLiteral("Form"));
    resize(414, 680);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("Object Dictionary "), this));

    auto* add = new QGroupBox(tr("Add new object"), this);
    auto* addLayout = new QGridLayout(add);
    lineEdit = new QLineEdit(QStringLiteral("0x3000"), add);
    lineEdit->setObjectName(QStringLiteral("lineEdit"));
    comboBox = new QComboBox(add);
    comboBox->setObjectName(QStringLiteral("comboBox"));
    comboBox->addItems({tr("Variable"), tr("Record"), tr("Array")});
    commandLinkButton = new QCommandLinkButton(tr("Add"), add);
    commandLinkButton->setObjectName(QStringLiteral("commandLinkButton"));
    commandLinkButton->setFixedWidth(190);
    addLayout->addWidget(lineEdit, 0, 0);
    addLayout->addWidget(comboBox, 0, 1);
    addLayout->addWidget(commandLinkButton, 1, 0, 1, 2);
    layout->addWidget(add);

    importGroup = new QGroupBox(tr("Add imported object"), this);
    auto* importLayout = new QVBoxLayout(importGroup);
    lblLastFileName = new QLabel(importGroup);
    lblLastFileName->setObjectName(QStringLiteral("lblLastFileName"));
    cbObjectList = new QComboBox(importGroup);
    cbObjectList->setObjectName(QStringLiteral("cbObjectList"));
    cbObjectList->setMinimumWidth(150);
    btnAdd = new QCommandLinkButton(tr("Add"), importGroup);
    btnAdd->setObjectName(QStringLiteral("btnAdd"));
    btnAdd->setFixedWidth(190);
    importLayout->addWidget(lblLastFileName);
    importLayout->addWidget(cbObjectList);
    importLayout->addWidget(btnAdd);
    layout->addWidget(importGroup);

    auto* service = new QGroupBox(tr("Add CANopen service"), this);
    service->setMinimumHeight(280);
    auto* serviceLayout = new QVBoxLayout(service);
    cbCoService = new QComboBox(service);
    cbCoService->setObjectName(QStringLiteral("cbCoService"));
    btnAddService = new QCommandLinkButton(tr("Add"), service);
    btnAddService->setObjectName(QStringLiteral("btnAddService"));
    btnAddService->setFixedWidth(190);
    // Adds through the mask of the picked service: none is picked yet.
    btnAddService->setEnabled(false);
    auto* line = new QFrame(service);
    line->setFrameShape(QFrame::HLine);
    stackedWidget = new QStackedWidget(service);
    stackedWidget->setObjectName(QStringLiteral("stackedWidget"));
    // An empty page to start with; on_cbCoService_textActivated() removes it like any other page.
    stackedWidget->addWidget(new QWidget(stackedWidget));
    serviceLayout->addWidget(cbCoService);
    serviceLayout->addWidget(btnAddService);
    serviceLayout->addWidget(line);
    serviceLayout->addWidget(stackedWidget);
    layout->addWidget(service);
    layout->addStretch();
    // Connects the slots by the object names given above, so it has to stay behind the last of
    // them.
    QMetaObject::connectSlotsByName(this);
}

// Takes over the context and fills both lists. The entries are appended, so a second call on the
// same form would list them twice. The imported objects appear only if mReferenceObjectsReady is
// already set when this runs.
bool ManufacturerSegmentForm::setData(quint8 line, ObjectDataBase* database, ObjectDataBase* referenceDatabase,
                                      bool expert)
{
    mLine = line;
    mDatabase = database;
    mImportDatabase = referenceDatabase;
    mExpertFlag = expert;
    if (mReferenceObjectsReady && mImportDatabase) {
        for (quint16 index : mImportDatabase->getIndices(255, 0x1000, 0xFFFF))
            cbObjectList->addItem(tr("0x%1 - ").arg(index, 4, 16, QLatin1Char('0'))
                                      + mImportDatabase->getIndexName(255, index),
                                  int(index));
        if (cbObjectList->count() > 0)
            lblLastFileName->setText(ToolSettings::settings()
                                         .value(QStringLiteral("General/importpath")).toString());
        else
            importGroup->setEnabled(false);
    }
    // createServiceMask() receives these texts to choose the mask, so they are not translated and
    // have to match what it expects.
    cbCoService->addItems({QStringLiteral("-"), QStringLiteral("PDO"), QStringLiteral("Heartbeat"),
                           QStringLiteral("SYNC"), QStringLiteral("SDO Client"), QStringLiteral("Node Guarding"),
                           QStringLiteral("Time Stamp"), QStringLiteral("Emergency"),
                           QStringLiteral("NMT master inhibit time"), QStringLiteral("SRDO")});
    return true;
}

// Proposes the next free index from mFirstIndex on, or 0xFFFF if the search finds none. Without a
// database the field keeps its text, and the call still counts as a success.
bool ManufacturerSegmentForm::loadData()
{
    if (!mDatabase)
        return true;
    bool ok = true;
    quint16 free = mDatabase->getNextFreeIndex(mLine, mFirstIndex, &ok);
    if (!ok)
        free = 0xFFFF;
    lineEdit->setText(tr("0x%1").arg(free, 4, 16, QLatin1Char('0')));
    return true;
}

void ManufacturerSegmentForm::message(const QString& text)
{
    GuiHelper::showMessageBox(nullptr, QCoreApplication::applicationName(), text, QString(), QMessageBox::Ok,
                              QMessageBox::Warning);
}

// Creates an empty object at the typed index. All checks come before the first write, so a refusal
// leaves the project as it was.
void ManufacturerSegmentForm::on_commandLinkButton_clicked()
{
    bool read = false;
    const quint64 typed = lineEdit->text().trimmed().toULongLong(&read, 0);
    // Tested on the full 64-bit value: cut to 16 bits first, 0x12000 would pass as 0x2000 and
    // create a different object.
    if (read && typed > 0xFFFF) {
        message(tr("The index %1 lies outside the object dictionary.").arg(lineEdit->text().trimmed()));
        return;
    }
    // Text that is no number becomes index 0 and is turned down by the check for the communication
    // segment below.
    const quint16 index = read ? quint16(typed) : 0;
    if (index < 0x2000) {
        message(tr("It is not allowed to add an index in the communication segment manually. Please use 'add "
                   "service' or import an object."));
        return;
    }
    const CANopen::ObjectCode code = COHelper::string2objectCode(comboBox->currentText());
    // 0x2000 to 0x5FFF is open to everyone; from 0x6000 on, where the device profiles begin,
    // expert mode is required.
    if (index >= 0x6000 && !mExpertFlag) {
        message(tr("The action is only supported in the expert mode."));
        return;
    }
    if (!mDatabase)
        return;
    // An existing object is never replaced by an empty one.
    if (mDatabase->existsIndex(mLine, index)) {
        message(tr("The object 0x%1 exists already.").arg(index, 4, 16, QLatin1Char('0')));
        return;
    }
    ObjectDataBase::INDEX_DATA_T object;
    object.objecttype = code;
    mDatabase->addIndex(mLine, index, object);
    ObjectDataBase::SUBINDEX_DATA_T sub;
    // Each object type gets a sub-index 0. For a variable it is the value itself; for an array or
    // record it is overwritten below.
    mDatabase->addSubIndex(mLine, index, 0, sub);
    if (code == CANopen::Array || code == CANopen::Record) {
        // Sub-index 0 becomes an UNSIGNED8 (type 5) with the value "1", because exactly one
        // further sub-index is created here.
        sub.name = tr("Highest sub-index supported");
        sub.datatype = 5;
        sub.defaultvalue = QStringLiteral("1");
        sub.lowlimit = QStringLiteral("0");
        sub.uplimit = QStringLiteral("255");
        sub.implementation = 1;
        mDatabase->addSubIndex(mLine, index, 0, sub);
        // The same record is reused, so sub-index 1 starts as type 5 with the limits 0 to 255;
        // only the name, the default and the implementation are set anew.
        sub.name = tr("Subindex 1");
        sub.defaultvalue.clear();
        sub.implementation = 0;
        mDatabase->addSubIndex(mLine, index, 1, sub);
    }
}

// Copies the picked object to the same index of the current line, then sets sub-index 0 of an
// array or record to the highest sub-index copied.
void ManufacturerSegmentForm::on_btnAdd_clicked()
{
    // With nothing selected the data is empty and the index becomes 0, which is refused outside
    // expert mode.
    const quint16 index = quint16(cbObjectList->currentData().toInt());
    if (!mExpertFlag && (index < 0x2000 || index > 0x5FFF)) {
        message(tr("The action is only supported in the expert mode."));
        return;
    }
    if (!mDatabase || !mImportDatabase)
        return;
    mDatabase->copyIndexFrom(mImportDatabase, 255, index, mLine, index, true);
    ObjectDataBase::INDEX_DATA_T object;
    mDatabase->getIndexData(mLine, index, object);
    const QList<quint8> subs = mDatabase->getSubIndices(mLine, index, 0);
    // These objects keep sub-index 0 as imported, since it need not be the highest sub-index: in
    // 0x1003 it counts the recorded errors, and in the PDO mapping objects at 0x1600 and 0x1A00
    // the mapped entries.
    const bool excluded = index == 0x1003 || index == 0x13FF || (index >= 0x1381 && index <= 0x13FD)
        || (index >= 0x1600 && index <= 0x17FF) || (index >= 0x1A00 && index <= 0x1BFF);
    if (subs.isEmpty() || excluded || (object.objecttype != CANopen::Array && object.objecttype != CANopen::Record))
        return;
    // The last entry counts, not the length of the list: with sub-indices 0, 1, 2 and 4 the value
    // is "4".
    mDatabase->setSubIndexValue(mLine, index, 0, QString::number(subs.last()));
    ObjectDataBase::SUBINDEX_DATA_T sub0;
    // Read after the value was set, so that writing the record back keeps the new count.
    // Implementation 3 is left alone; anything else becomes 1.
    if (mDatabase->getSubIndexData(mLine, index, 0, sub0)) {
        if (sub0.implementation != 3)
            sub0.implementation = 1;
        mDatabase->addSubIndex(mLine, index, 0, sub0);
    }
}

void ManufacturerSegmentForm::on_cbCoService_textActivated(QString text)
{
    // removeWidget() takes a page out of the stack without deleting it, so the former mask has to
    // be deleted here or one would be left over with each choice.
    while (stackedWidget->count() > 0) {
        QWidget* widget = stackedWidget->widget(0);
        stackedWidget->removeWidget(widget);
        widget->deleteLater();
    }
    BaseObjectMask* mask = ObjectMasks::createServiceMask(text, this);
    // A text without a mask leaves the stack empty and the button disabled.
    btnAddService->setEnabled(mask != nullptr);
    if (!mask)
        return;
    // The mask needs its database, line and modes before loadData(), which fills it from them.
    mask->setDatabase(mDatabase);
    mask->setLine(mLine);
    mask->setExpertFlag(mExpertFlag);
    mask->setServiceMode(true);
    mask->loadData();
    stackedWidget->addWidget(mask);
    stackedWidget->setCurrentWidget(mask);
}

void ManufacturerSegmentForm::on_btnAddService_clicked()
{
    if (!mExpertFlag) {
        message(tr("The action is only supported in the expert mode."));
        return;
    }
    // Anything but a mask, or an empty stack, gives null here and nothing is saved. The mask
    // itself creates the objects of the service.
    if (auto* mask = qobject_cast<BaseObjectMask*>(stackedWidget->currentWidget()))
        mask->saveData();
}
