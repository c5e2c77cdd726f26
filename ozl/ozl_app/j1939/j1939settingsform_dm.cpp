// The tabs of the J1939 settings page that choose the diagnostic messages
// of the device (DM1 to DM57 but DM9) and of a diagnostic tool (DM1 to
// DM32), with their buffer sizes.
#include "j1939/j1939settingsform.h"

#include "j1939/j1939stackpgns.h"
#include "objectdatabase.h"
#include "projectoptions.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Sets the row count of the tool table. dmBox() checks against that count, so loops that run on to
// kDmCount get null for DM33 and up of the tool and skip them.
constexpr int kToolDms = 32;
// DM9 has a row in the device table but no check box, so it is neither loaded nor reported for
// saving. The tool table does offer it.
constexpr int kWithoutDeviceItem = 9;
const QString kDefaultBufferSize = QStringLiteral("200");

// Loading and saving both build their keys here, so the two cannot drift apart. DM5 gives
// "diagsupport_dm5" for the device and "diagsupport_dmtool5" for the tool.
QString dmItem(bool tool, int dm)
{
    return (tool ? QStringLiteral("diagsupport_dmtool%1") : QStringLiteral("diagsupport_dm%1")).arg(dm);
}

// The label is created without a parent. It gets one when the row joins the column, which must
// therefore already be installed on the tab.
QHBoxLayout* sizeRow(QVBoxLayout* column, const char* labelName, const QString& text, QLineEdit* edit)
{
    auto* label = new QLabel(text);
    label->setObjectName(QLatin1String(labelName));
    label->setMinimumWidth(250);
    label->setBuddy(edit);
    edit->setMinimumWidth(120);
    auto* row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(edit);
    row->addStretch(1);
    column->addLayout(row);
    return row;
}

} // namespace

QWidget* J1939SettingsForm::buildDiagnosticTab(bool tool)
{
    auto* tab = new QWidget;
    tab->setObjectName(tool ? QStringLiteral("tab_4") : QStringLiteral("tab_2"));
    auto* column = new QVBoxLayout(tab);
    // These are references to the member pointers, not copies: the assignments below fill either
    // the device's or the tool's members, which the handlers and load functions use later.
    QCheckBox*& support = tool ? cbDiagTool : cbDiag;
    QLineEdit*& transmit = tool ? leTransmitSizeTool : leTransmitSize;
    QLineEdit*& receive = tool ? leReceiveSizeTool : leReceiveSize;
    QTableWidget*& table = tool ? tblDiagnosticTool : tblDiagnostic;
    if (tool) {
        support = new QCheckBox(tr("Diagnostic Tool supported (Usage of J1939 Diagnostic Extension)"), tab);
        support->setObjectName(QStringLiteral("cbDiagTool"));
        support->setToolTip(tr("Enable Diagnostic Messages support."));
    } else {
        support = new QCheckBox(tr("Diagnostic Messages supported (DM) (Usage of J1939 Diagnostic Extension)"), tab);
        support->setObjectName(QStringLiteral("cbDiag"));
        support->setToolTip(
            tr("<html><head/><body><p>The diagnostic messages are handled by an optional extension of the stack. "
               "Without it the DM parameter groups can still be added to the PGN tree as ordinary PGNs and be "
               "handled by the application.</p></body></html>"));
    }
    column->addWidget(support);
    transmit = new QLineEdit(tab);
    transmit->setObjectName(tool ? QStringLiteral("leTransmitSizeTool") : QStringLiteral("leTransmitSize"));
    receive = new QLineEdit(tab);
    receive->setObjectName(tool ? QStringLiteral("leReceiveSizeTool") : QStringLiteral("leReceiveSize"));
    sizeRow(column, tool ? "label_10" : "label_8",
            tool ? tr("Diagnostic Tool Transmit Buffer Size (bytes):") : tr("Diagnostic Transmit Buffer Size (bytes):"),
            transmit);
    sizeRow(column, tool ? "label_11" : "label_9",
            tool ? tr("Diagnostic Tool  Receive Buffer Size (bytes):") : tr("Diagnostic Receive Buffer Size (bytes):"),
            receive);

    const int rows = tool ? kToolDms : J1939StackPgns::kDmCount;
    table = new QTableWidget(rows, 3, tab);
    table->setObjectName(tool ? QStringLiteral("tblDiagnosticTool") : QStringLiteral("tblDiagnostic"));
    table->setHorizontalHeaderLabels({tr("Supported"), tr("DM"), tr("Name")});
    table->setColumnWidth(0, 70);
    table->setColumnWidth(1, 50);
    table->horizontalHeader()->setStretchLastSection(true);
    table->setAlternatingRowColors(true);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->verticalHeader()->setVisible(false);
    for (int r = 0; r < rows; ++r) {
        const int dm = r + 1;
        // The row is hidden rather than left out so that row = DM number - 1 holds throughout the
        // table; dmBox() depends on it. Without a cell widget here, dmBox(false, 9) returns null.
        if (!tool && dm == kWithoutDeviceItem) {
            table->setRowHidden(r, true);
            continue;
        }
        auto* number = new QTableWidgetItem(QStringLiteral("DM%1").arg(dm));
        // Enabled without the editable flag: the text looks normal but cannot be changed.
        number->setFlags(Qt::ItemIsEnabled);
        table->setItem(r, 1, number);
        auto* name = new QTableWidgetItem(J1939StackPgns::dmName(dm));
        name->setFlags(Qt::ItemIsEnabled);
        table->setItem(r, 2, name);
        // A check box set directly as the cell widget would sit at the left edge; the holder's
        // layout centres it. The table takes ownership of the holder, and dmBox() finds the box as
        // its child.
        auto* holder = new QWidget;
        auto* layout = new QHBoxLayout(holder);
        layout->setSpacing(0);
        layout->setContentsMargins(5, 2, 5, 2);
        auto* box = new QCheckBox(holder);
        layout->addWidget(box, 0, Qt::AlignHCenter);
        table->setCellWidget(r, 0, holder);
    }
    column->addWidget(table, 1);
    // This matches the support box, which starts unticked. The stateChanged handlers enable the
    // three widgets once it is ticked.
    for (QWidget* widget : {static_cast<QWidget*>(table), static_cast<QWidget*>(transmit),
                            static_cast<QWidget*>(receive)})
        widget->setEnabled(false);
    return tab;
}

// Both tables must exist before this is called, as the row count is read without a null check. DM1
// is row 0. DM33 of the tool fails the range check against 32 rows, and DM9 of the device passes
// it but has no holder.
QCheckBox* J1939SettingsForm::dmBox(bool tool, int dm) const
{
    const QTableWidget* table = tool ? tblDiagnosticTool : tblDiagnostic;
    if (dm < 1 || dm > table->rowCount())
        return nullptr;
    const QWidget* holder = table->cellWidget(dm - 1, 0);
    return holder ? holder->findChild<QCheckBox*>() : nullptr;
}

void J1939SettingsForm::loadDiagnostics()
{
    // Both tables are walked up to the device's highest DM; the null check drops the numbers a
    // table has no box for.
    for (bool tool : {false, true}) {
        for (int dm = 1; dm <= J1939StackPgns::kDmCount; ++dm) {
            if (QCheckBox* box = dmBox(tool, dm))
                box->setChecked(ProjectOptions::readOn(mDatabase, SettingsCatalogue::Table::J1939, dmItem(tool, dm)));
        }
    }
    // An item with no stored text shows 200. From then on diagnosticValues() reports that default
    // like a typed value.
    const auto size = [this](const char* item) {
        const QString value = mDatabase->getJ1939Setting(QLatin1String(item));
        return value.isEmpty() ? kDefaultBufferSize : value;
    };
    leReceiveSize->setText(size("dm_receivesize"));
    leTransmitSize->setText(size("dm_transmitsize"));
    leReceiveSizeTool->setText(size("dmtool_receivesize"));
    leTransmitSizeTool->setText(size("dmtool_transmitsize"));
}

// Keys and order mirror loadDiagnostics(): an item added to one must be added to the other, or it
// would be shown but not saved, or saved but not loaded.
QList<J1939SettingsForm::StoredValue> J1939SettingsForm::diagnosticValues() const
{
    QList<StoredValue> values;
    for (bool tool : {false, true}) {
        for (int dm = 1; dm <= J1939StackPgns::kDmCount; ++dm) {
            // The tick is read whether or not the table is enabled, so switching diagnostic
            // support off keeps the choice of single DMs.
            if (const QCheckBox* box = dmBox(tool, dm))
                values.append({dmItem(tool, dm), false, box->isChecked() ? QStringLiteral("1") : QStringLiteral("0")});
        }
    }
    values.append({QStringLiteral("dm_receivesize"), false, leReceiveSize->text()});
    values.append({QStringLiteral("dm_transmitsize"), false, leTransmitSize->text()});
    values.append({QStringLiteral("dmtool_receivesize"), false, leReceiveSizeTool->text()});
    values.append({QStringLiteral("dmtool_transmitsize"), false, leTransmitSizeTool->text()});
    return values;
}

// The state is read from the box and not from the argument, so a direct call with any number also
// brings the widgets in line. Only their enabled state changes; ticks and sizes stay.
void J1939SettingsForm::on_cbDiag_stateChanged(int)
{
    for (QWidget* widget : {static_cast<QWidget*>(tblDiagnostic), static_cast<QWidget*>(leTransmitSize),
                            static_cast<QWidget*>(leReceiveSize)})
        widget->setEnabled(cbDiag->isChecked());
}

// Works on the tool's widgets alone, so device and tool support can be switched independently.
void J1939SettingsForm::on_cbDiagTool_stateChanged(int)
{
    for (QWidget* widget : {static_cast<QWidget*>(tblDiagnosticTool), static_cast<QWidget*>(leTransmitSizeTool),
                            static_cast<QWidget*>(leReceiveSizeTool)})
        widget->setEnabled(cbDiagTool->isChecked());
}
