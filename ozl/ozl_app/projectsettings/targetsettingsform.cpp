/*
 * Builds the page of one further build target and moves its six values between the widgets and the
 * caller. The table rows are declared once in targetRows(); the constructor, getSettings() and
 * setSettings() then address them by the fixed numbers 0 to 4 with the value in column 1, so a
 * moved or inserted row must be followed in all three. The page itself stores nothing in a
 * database: the caller fills it with setSettings() and collects the result with getSettings().
 */
#include "projectsettings/targetsettingsform.h"

#include "ansichighlighter.h"
#include "projectsettings/settingstable.h"
#include "projectsettings/settingstore.h"
#include "settingscatalogue.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QVBoxLayout>

using SettingsTable::Editor;

namespace {

// The list is built on the first call and shared by all forms. No row names a GeneralSettings
// item, because the values travel through getSettings() and setSettings(). QT_TRANSLATE_NOOP only
// marks the texts; they are translated later in the context the constructor passes to create(),
// which must stay the same "TargetSettingsForm" as here.
const QList<SettingsTable::Row>& targetRows()
{
    static const QList<SettingsTable::Row> rows = {
        {QT_TRANSLATE_NOOP("TargetSettingsForm", "Interval of CPU timer in µs"), nullptr, Editor::Text, "10000",
         QT_TRANSLATE_NOOP("TargetSettingsForm", "CO_TIMER_INTERVAL - This define specifies the timer interval of "
                                                 "the CPU timer for the CANopen stack.")},
        {QT_TRANSLATE_NOOP("TargetSettingsForm", "Endianess (Byte-Order)"), nullptr, Editor::Combo, "",
         QT_TRANSLATE_NOOP("TargetSettingsForm", "Little or Big Endian")},
        {QT_TRANSLATE_NOOP("TargetSettingsForm", "Enable CAN Filter (FullCAN)"), nullptr, Editor::Check, "",
         QT_TRANSLATE_NOOP("TargetSettingsForm",
                           "<html><b>CO_DRV_FILTER</b><br/>Activates the filter functionality. It needs many "
                           "filters to be effective (for a slave NMT, SDO request and the RPDOs, optionally "
                           "heartbeat and EMCY as consumer). A FullCAN controller has its own hardware message "
                           "object for each filtered frame identifier, or is a receiver with hardware FIFO and "
                           "acceptance filtering.</html>")},
        {QT_TRANSLATE_NOOP("TargetSettingsForm", "Enable CAN Group Filter"), nullptr, Editor::Check, "",
         QT_TRANSLATE_NOOP("TargetSettingsForm",
                           "CO_DRV_GROUP_FILTER - The group filter is an addition to the general filter: one "
                           "acceptance mask admits a whole command group, such as all heartbeat consumers, so "
                           "that one filter covers 128 message identifiers.")},
        {QT_TRANSLATE_NOOP("TargetSettingsForm", "Target define (only if multiple targets are used)"), nullptr,
         Editor::Text, "", nullptr,
         QT_TRANSLATE_NOOP("TargetSettingsForm",
                           "<html>Unique ID for this target, no white space. It identifies the target in "
                           "gen_define.h, for example <tt>XMC_FREERTOS</tt> or <tt>DSPIC_DEBUG</tt>.</html>")},
    };
    return rows;
}

} // namespace

TargetSettingsForm::TargetSettingsForm(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TargetSettingsForm"));
    resize(718, 359);
    setWindowTitle(QStringLiteral("Form"));
    auto* verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    tblTarget = SettingsTable::create(this, QStringLiteral("tblTarget"), targetRows(), "TargetSettingsForm");
    verticalLayout->addWidget(tblTarget);
    label_2 = new QLabel(tr("Target specific defines"), this);
    label_2->setObjectName(QStringLiteral("label_2"));
    verticalLayout->addWidget(label_2);
    txtTargetDefines = new QPlainTextEdit(this);
    txtTargetDefines->setObjectName(QStringLiteral("txtTargetDefines"));
    txtTargetDefines->setLineWrapMode(QPlainTextEdit::NoWrap);
    txtTargetDefines->setTabChangesFocus(true);
    verticalLayout->addWidget(txtTargetDefines);
    mHighlighter = new AnsiCHighlighter(txtTargetDefines->document());

    // The entry order is part of the data: index 0 is little and 1 is big endian, and that index
    // is the number getSettings() returns and setSettings() takes.
    SettingsTable::placeComboBox(tblTarget, 1, 1, {tr("Little Endian"), tr("Big Endian")});
    SettingsTable::placeCheckBox(tblTarget, 2, 1);
    SettingsTable::placeCheckBox(tblTarget, 3, 1);
    // This comes last because it works on the tables and cell widgets that exist by then.
    SettingsTable::finishTables(this);
}

TargetSettingsForm::~TargetSettingsForm() = default;

void TargetSettingsForm::getSettings(quint32& timer, quint8& endian, bool& fullCan, bool& groupFilter,
                                     QString& defines, QString& targetId) const
{
    // The text is read by the rules of the catalogue row for this item. The "%1" is passed
    // literally, since no target number is filled in here.
    timer = quint32(SettingsCatalogue::numberOf(SettingsCatalogue::Table::General,
                                                QStringLiteral("targetsettings_%1_timer"), tblTarget->item(0, 1)->text()));
    QComboBox* combo = SettingsTable::comboBox(tblTarget, 1, 1);
    // An index of -1, no entry chosen, becomes 0, and so does a missing combo box.
    endian = quint8(combo ? qMax(0, combo->currentIndex()) : 0);
    QCheckBox* full = SettingsTable::checkBox(tblTarget, 2, 1);
    QCheckBox* group = SettingsTable::checkBox(tblTarget, 3, 1);
    // A missing check box reads as false.
    fullCan = full && full->isChecked();
    groupFilter = group && group->isChecked();
    targetId = tblTarget->item(4, 1)->text();
    defines = txtTargetDefines->toPlainText();
}

void TargetSettingsForm::setSettings(quint32 timer, quint8 endian, bool fullCan, bool groupFilter,
                                     const QString& defines, const QString& targetId)
{
    tblTarget->item(0, 1)->setText(QString::number(timer));
    // A byte order beyond the entries clears the choice: with two entries, 1 selects Big Endian
    // while 2 gives index -1, which getSettings() would return as 0.
    if (QComboBox* combo = SettingsTable::comboBox(tblTarget, 1, 1))
        combo->setCurrentIndex(endian < combo->count() ? endian : -1);
    if (QCheckBox* full = SettingsTable::checkBox(tblTarget, 2, 1))
        full->setChecked(fullCan);
    if (QCheckBox* group = SettingsTable::checkBox(tblTarget, 3, 1))
        group->setChecked(groupFilter);
    tblTarget->item(4, 1)->setText(targetId);
    txtTargetDefines->setPlainText(defines);
}
