/*
 * Edits which application function handles each UDS event, and whether these functions are bound
 * statically. The constructor fills mEvents, and table row n stands for entry n in loading and
 * saving alike, so the rows must keep that order. setDatabase() loads the values, edits stay in
 * the widgets, and saveData() writes back the differences. Names typed into the table pass through
 * a delegate that refuses anything but a C identifier or an empty text.
 */
#include "uds/udsindicationform.h"

#include "ctext.h"
#include "guihelper.h"
#include "objectdatabase.h"
#include "projectoptions.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>

namespace {

const QString kStaticIndication = QStringLiteral("uds_static_indication");

// Static binding as the settings catalogue reads it.
bool staticBindingOn(ObjectDataBase* database)
{
    return ProjectOptions::readOn(database, SettingsCatalogue::Table::General, kStaticIndication);
}

// Editor of a function name: a C identifier or nothing. Characters that
// cannot be part of one are not taken; a text that is none is not written
// into the cell (refused() tells which).
class FunctionNameDelegate : public QStyledItemDelegate
{
public:
    FunctionNameDelegate(std::function<void(const QString&)> refused, QObject* parent)
        : QStyledItemDelegate(parent), mRefused(std::move(refused))
    {
    }

    // Takes the standard editor and limits its characters while typing. The validator is a child
    // of the line edit and goes away with it.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            // A space is let through so that stray ones around a name can be typed or pasted;
            // setModelData() trims them.
            static const QRegularExpression characters(QStringLiteral("[A-Za-z0-9_ ]*"));
            line->setValidator(new QRegularExpressionValidator(characters, line));
        }
        return editor;
    }
    // The validator checks characters only, so "1abc" or "my func" can still arrive here and are
    // refused. Returning without setData() keeps the old name in the cell. An empty text is
    // accepted and clears the name.
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            const QString name = line->text().trimmed();
            if (!name.isEmpty() && !CText::isIdentifier(name)) {
                // Reports the text as typed, before trimming.
                mRefused(line->text());
                return;
            }
            model->setData(index, name, Qt::EditRole);
            return;
        }
        // Fallback for an editor that is not a line edit.
        QStyledItemDelegate::setModelData(editor, model, index);
    }

private:
    std::function<void(const QString&)> mRefused;
};

} // namespace

UDSIndicationForm::UDSIndicationForm(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("UDSIndicationForm"));
    resize(956, 579);
    setWindowTitle(tr("Form"));
    auto* verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    cbStaticIndication = new QCheckBox(tr("Use static (compile-time) indication binding"), this);
    cbStaticIndication->setObjectName(QStringLiteral("cbStaticIndication"));
    cbStaticIndication->setToolTip(
        tr("If enabled, the UDS callbacks are bound at compile time via global function-pointer variables in "
           "gen_rawcan.c instead of runtime udsEventRegister_UDS_*() calls."));
    verticalLayout->addWidget(cbStaticIndication);
    lblHint = new QLabel(tr("Enter the application function name for each UDS service. Only services with a "
                            "function name are generated."),
                         this);
    lblHint->setObjectName(QStringLiteral("lblHint"));
    lblHint->setWordWrap(true);
    verticalLayout->addWidget(lblHint);
    tblFunctions = new QTableWidget(this);
    tblFunctions->setObjectName(QStringLiteral("tblFunctions"));
    tblFunctions->verticalHeader()->setVisible(false);
    verticalLayout->addWidget(tblFunctions);

    // Adds one event: the settings key of its function name, the name shown and used in the
    // tooltip, the description and the service ids. QT_TR_NOOP at the calls only marks the
    // description for translation; tr() here translates it once, so a later language change does
    // not reach it.
    const auto add = [this](const char* key, const char* define, const char* description, const char* sids) {
        mEvents.append({QLatin1String(key), QLatin1String(define), tr(description), QLatin1String(sids)});
    };
    add("uds_fct_clear_dtc_info", "UDS_CLEAR_DTC_INFO", QT_TR_NOOP("Clear DTC Information"), "14h");
    add("uds_fct_dtc_info", "UDS_READ_DTC_INFO", QT_TR_NOOP("Read DTC Information"), "19h");
    add("uds_fct_id_data_transmit", "UDS_READ_WRITE_ID", QT_TR_NOOP("Read/Write Data by Identifier"), "22h/2Eh");
    add("uds_fct_mem_data_transmit", "UDS_READ_WRITE_MEM", QT_TR_NOOP("Read/Write Memory by Address"), "23h/3Dh");
    add("uds_fct_sec_access_req_key", "UDS_SECURITY_ACCESS_REQ_KEY", QT_TR_NOOP("Security Access (Seed/Key)"),
        "27h");
    add("uds_fct_authent_req", "UDS_AUTHENTICATION_REQ", QT_TR_NOOP("Authentication"), "29h");
    add("uds_fct_ioctrl", "UDS_IOCTRL_BY_ID", QT_TR_NOOP("Input/Output Control by Identifier"), "2Fh");
    add("uds_fct_routine_ctrl", "UDS_ROUTINE_CTRL", QT_TR_NOOP("Routine Control"), "31h");
    add("uds_fct_data_transfer", "UDS_DATA_TRANSFER", QT_TR_NOOP("Request Download/Upload, Transfer Data"),
        "34h-38h");
    add("uds_fct_req_commgt", "UDS_REQ_COMMGT", QT_TR_NOOP("Session Control / ECU Reset / Tester Present"),
        "10h/11h/3Eh");
    add("uds_fct_check_req_session", "UDS_CHECK_REQUIRED_SESSION",
        QT_TR_NOOP("Application check: service allowed in session"), "-");
    add("uds_fct_generic", "UDS_GENERIC_FCT", QT_TR_NOOP("Generic / manufacturer-specific services"), "-");

    tblFunctions->setColumnCount(4);
    tblFunctions->setHorizontalHeaderLabels(
        {tr("SID"), tr("UDS Event"), tr("Handled Service(s)"), tr("Application Function Name")});
    // The row count is taken from mEvents, so an event added above gets its row without further
    // changes.
    tblFunctions->setRowCount(int(mEvents.size()));
    for (int row = 0; row < mEvents.size(); ++row) {
        const Event& event = mEvents.at(row);
        // Indexed by column number, so the order has to follow SidColumn, EventColumn and
        // DescriptionColumn.
        const QString texts[] = {event.sids, event.defineName, event.description};
        for (int column = SidColumn; column <= DescriptionColumn; ++column) {
            auto* item = new QTableWidgetItem(texts[column]);
            // Enabled alone, without the editable and selectable flags, makes the first three
            // columns read-only.
            item->setFlags(Qt::ItemIsEnabled);
            tblFunctions->setItem(row, column, item);
        }
        tblFunctions->item(row, EventColumn)
            ->setToolTip(tr("Runtime registration function: udsEventRegister_%1()").arg(event.defineName));
        // This item keeps the default flags and is therefore editable. Every row must get one,
        // because loadData() and saveData() use item() without a null check.
        tblFunctions->setItem(row, FunctionColumn, new QTableWidgetItem);
    }
    for (int column = SidColumn; column <= DescriptionColumn; ++column)
        tblFunctions->horizontalHeader()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    tblFunctions->horizontalHeader()->setSectionResizeMode(FunctionColumn, QHeaderView::Stretch);
    // The view does not take ownership of a delegate, so the table is passed as its parent to have
    // it deleted.
    tblFunctions->setItemDelegateForColumn(
        FunctionColumn, new FunctionNameDelegate([this](const QString& text) { refuseName(text); }, tblFunctions));
    connect(cbStaticIndication, &QCheckBox::toggled, this, &UDSIndicationForm::handleStaticToggled);
}

// Keeps the pointer without owning it and loads at once. With null, loadData() and saveData() do
// nothing, and the widgets keep what they showed before.
void UDSIndicationForm::setDatabase(ObjectDataBase* database)
{
    mDatabase = database;
    loadData();
}

void UDSIndicationForm::loadData()
{
    if (!mDatabase)
        return;
    const bool on = staticBindingOn(mDatabase);
    {
        // Blocks toggled() while the stored state is set. The handler is called directly at the
        // end instead, since toggled() would not be emitted anyway if the box already had that
        // state, and the table would not be brought in line.
        const QSignalBlocker blocker(cbStaticIndication);
        cbStaticIndication->setChecked(on);
    }
    for (int row = 0; row < mEvents.size(); ++row)
        tblFunctions->item(row, FunctionColumn)->setText(mDatabase->getGeneralSetting(mEvents.at(row).key));
    handleStaticToggled(on);
}

// Names are saved even while static binding is off, so switching it off does not lose them.
void UDSIndicationForm::saveData()
{
    if (!mDatabase)
        return;
    // Only what differs from the project is written: a save without edits
    // leaves the project unmodified.
    const bool on = cbStaticIndication->isChecked();
    // Compares the interpreted on/off state and not the stored text, so another spelling of the
    // same state is not rewritten.
    if (staticBindingOn(mDatabase) != on)
        mDatabase->setGeneralSetting(kStaticIndication, on ? QStringLiteral("1") : QStringLiteral("0"));
    for (int row = 0; row < mEvents.size(); ++row) {
        // Trimmed here as well before comparing, so surrounding spaces alone do not count as an
        // edit. A cleared name is written as an empty text if the project still holds one.
        const QString name = tblFunctions->item(row, FunctionColumn)->text().trimmed();
        if (mDatabase->getGeneralSetting(mEvents.at(row).key) != name)
            mDatabase->setGeneralSetting(mEvents.at(row).key, name);
    }
}

// Only greys out the table and the hint; the names stay in their cells and come back when the box
// is ticked again.
void UDSIndicationForm::handleStaticToggled(bool checked)
{
    tblFunctions->setEnabled(checked);
    lblHint->setEnabled(checked);
}

void UDSIndicationForm::refuseName(const QString& text)
{
    // Told after the editor has closed, not from inside its commit.
    QTimer::singleShot(0, this, [this, text] {
        GuiHelper::showMessageBox(this, tr("The function name has not been changed."),
                                  tr("'%1' is no C function name: use letters, digits and '_', not starting with a "
                                     "digit.")
                                      .arg(text),
                                  QString(), QMessageBox::Ok, QMessageBox::Warning);
    });
}
