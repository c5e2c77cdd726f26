/*
 * Edits object 0x1000 through a combo of device profiles with the matching page below it.
 * loadData() reads the stored value, picks the combo row from its low word and has showPage()
 * build the page, which then loads itself from the same stored value. A pick by the user takes the
 * same route through showPage() and also sets mUserPicked. saveData() leaves the writing to the
 * page and writes a value itself only when there is no page.
 */
#include "masks/devicetypemaskform.h"

#include "masks/devicetypepages.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

struct Profile
{
    const char* text;
    const char* icon;  // empty: none
    int profile;
};

// The last row must stay "other", because loadData() falls back to the last combo row. Each row
// but "0 - none" also needs a case in createPage(); without one it gets no page, and a save after
// picking it writes 0.
const Profile kProfiles[] = {
    {QT_TRANSLATE_NOOP("DeviceTypeMaskForm", "0 - none"), ":/icon/icon/none32.png", 0},
    {QT_TRANSLATE_NOOP("DeviceTypeMaskForm", "401 - Generic I/O modules"), ":/icon/icon/401_32.png", 401},
    {QT_TRANSLATE_NOOP("DeviceTypeMaskForm", "402 - Drives and motion control"), ":/icon/icon/motor32.png", 402},
    {QT_TRANSLATE_NOOP("DeviceTypeMaskForm", "406 - Encoders (rotating and linear)"), "", 406},
    {QT_TRANSLATE_NOOP("DeviceTypeMaskForm", "410 - Incliometers"), "", 410},
    {QT_TRANSLATE_NOOP("DeviceTypeMaskForm", "437 - Grid-based photovoltaic systems"),
     ":/icon/icon/solarpanel32.png", 437},
    {QT_TRANSLATE_NOOP("DeviceTypeMaskForm", "447 - Car add-on devices"), ":/icon/icon/447.png", 447},
    {QT_TRANSLATE_NOOP("DeviceTypeMaskForm", "454 - Energy Management Systems (former EnergyBus)"),
     ":/icon/icon/battery32.png", 454},
    {QT_TRANSLATE_NOOP("DeviceTypeMaskForm", "other"), ":/icon/icon/other32.png", -1},
};

DeviceTypePage* createPage(int profile, QWidget* parent)
{
    switch (profile) {
    case 401:
        return new DeviceType401Form(parent);
    case 402:
        return new DeviceType402Form(parent);
    case 406:
        return new DeviceType406Form(parent);
    case 410:
        return new DeviceType410Form(parent);
    case 437:
        return new DeviceType437Form(parent);
    case 447:
        return new DeviceType447Form(parent);
    case 454:
        return new DeviceType454Form(parent);
    case -1:
        return new OtherDeviceTypeForm(parent);
    default:
        return nullptr;
    }
}

}  // namespace

DeviceTypeMaskForm::DeviceTypeMaskForm(QWidget* parent) : BaseObjectMask(parent)
{
    setObjectName(QStringLiteral("DeviceTypeMaskForm"));
    mObjectIndex = 0x1000;
    QVBoxLayout* vertical = setUpForm(480, 560);
    auto* row = new QHBoxLayout;
    label = named(new QLabel(tr("Device Type:"), this), "label");
    comboBox = named(new QComboBox(this), "comboBox");
    comboBox->setIconSize(QSize(24, 24));
    label->setBuddy(comboBox);
    row->addWidget(label);
    row->addWidget(comboBox, 1);
    vertical->addLayout(row);
    stackedWidget = named(new QStackedWidget(this), "stackedWidget");
    auto* empty = new QWidget(stackedWidget);
    empty->setObjectName(QStringLiteral("page"));
    stackedWidget->addWidget(empty);
    vertical->addWidget(stackedWidget, 1);

    for (const Profile& profile : kProfiles) {
        const QString icon = QString::fromLatin1(profile.icon);
        comboBox->addItem(icon.isEmpty() ? QIcon() : QIcon(icon), tr(profile.text), profile.profile);
    }
    // activated is emitted for user action alone, not for the setCurrentIndex() in loadData(), so
    // a load does not count as a pick.
    connect(comboBox, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        mUserPicked = true;
        on_comboBox_activated(index);
    });
}

bool DeviceTypeMaskForm::loadData()
{
    mUserPicked = false;
    const quint32 value = mDatabase ? parseNumber(mDatabase->getSubIndexValue(mLine, mObjectIndex, 0)) : 0;
    int row = 0;
    // The low word alone names the profile: 0x00030191 gives 0x0191, which is 401. A profile
    // without a row, such as 0x0195 (405), is shown as "other".
    if (!selectComboItemByValue(comboBox, int(value & 0xFFFF), &row))
        comboBox->setCurrentIndex(comboBox->count() - 1);
    showPage(comboBox->currentIndex());
    return true;
}

void DeviceTypeMaskForm::on_comboBox_activated(int index)
{
    showPage(index);
}

void DeviceTypeMaskForm::showPage(int index)
{
    // removeWidget() does not delete the widget, so the start page is deleted here and the old
    // profile page after the loop.
    while (stackedWidget->count() > 0) {
        QWidget* widget = stackedWidget->widget(0);
        stackedWidget->removeWidget(widget);
        if (widget != mPage)
            delete widget;
    }
    delete mPage;
    DeviceTypePage* page = createPage(comboBox->itemData(index).toInt(), this);
    mPage = page;
    if (!page)
        return;
    // The page's loadData() reads through the database, line and index, so these are set first.
    page->setDatabase(mDatabase);
    page->setLine(mLine);
    page->setIndex(mObjectIndex);
    page->loadData();
    stackedWidget->addWidget(page);
    stackedWidget->setCurrentWidget(page);
}

bool DeviceTypeMaskForm::saveData()
{
    if (mPage) {
        mPage->saveData();
        return true;
    }
    if (mDatabase && mUserPicked)
        writeNumber(0, 0, QStringLiteral("0"));
    return true;
}
