/*
 * Builds the settings tables from row lists and gives access to the editors in their cells.
 * create() makes the labels and value items, and placeCheckBox() or placeComboBox() then covers
 * the blank cells of the other rows, taking the tooltip from the item below, so create() has to
 * come first. loadComboIndex() and comboText() form a pair that hands back a stored value the
 * combo box cannot show.
 */
#include "projectsettings/settingstable.h"

#include "edition.h"
#include "framework/focuschain.h"
#include "objectdatabase.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableWidget>

#include <algorithm>

namespace SettingsTable {

namespace {
// Name of the dynamic property in which a combo box keeps a stored text that matches none of its
// entries.
const char* const kLoadedText = "loadedText";

// A table headed "Value" asks its layout for at least the width of that
// header and of its widest cell widget, so neither is clipped in a narrow
// group. Asked at layout time: the style and font of the shown page count.
class SettingsTableWidget : public QTableWidget
{
public:
    SettingsTableWidget(int rows, int columns, QWidget* parent) : QTableWidget(rows, columns, parent)
    {
        // The scroll bar counts while it is shown.
        connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { updateGeometry(); });
    }

    // Only a one-column table with a visible header gets the wider hint; others keep that of Qt.
    // With a row header of 150, a header section of 60, a cell widget of 99, no scroll bar and a
    // frame of 1, the width is 150 + 100 + 0 + 2 = 252.
    QSize minimumSizeHint() const override
    {
        QSize size = QTableWidget::minimumSizeHint();
        const QHeaderView* header = horizontalHeader();
        if (columnCount() != 1 || header->isHidden())
            return size;
        int value = std::max(header->minimumSectionSize(), header->sectionSizeHint(0));
        for (int row = 0; row < rowCount(); ++row) {
            if (const QWidget* cell = cellWidget(row, 0))
                value = std::max(value, cell->sizeHint().width() + 1);  // a cell is its column less the grid line
        }
        const int scrollBar = verticalScrollBar()->maximum() > 0 ? verticalScrollBar()->sizeHint().width() : 0;
        size.setWidth(std::max(size.width(), verticalHeader()->sizeHint().width() + value + scrollBar + 2 * frameWidth()));
        return size;
    }
};
} // namespace

QTableWidget* create(QWidget* parent, const QString& objectName, const QList<Row>& rows, const char* context,
                     bool labelsInHeader)
{
    // Rows pass nullptr for a text they lack, which becomes an empty string here.
    auto tr = [context](const char* text) { return text ? QCoreApplication::translate(context, text) : QString(); };
    auto* table = new SettingsTableWidget(int(rows.size()), labelsInHeader ? 1 : 2, parent);
    table->setObjectName(objectName);
    table->setAlternatingRowColors(true);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    // Tab goes on to the next editor; the arrow keys move between cells.
    table->setTabKeyNavigation(false);
    table->verticalHeader()->setDefaultSectionSize(24);
    table->verticalHeader()->setMinimumSectionSize(19);
    if (labelsInHeader) {
        table->setHorizontalHeaderItem(0, new QTableWidgetItem(tr("Value")));
        // The stretched value column follows a narrow view: a stretched last
        // section never gets narrower than it was when stretching began.
        table->horizontalHeader()->setDefaultSectionSize(table->horizontalHeader()->minimumSectionSize());
        table->horizontalHeader()->resizeSection(0, table->horizontalHeader()->minimumSectionSize());
        table->horizontalHeader()->setStretchLastSection(true);
    } else {
        table->horizontalHeader()->setStretchLastSection(true);
        table->horizontalHeader()->hide();
        table->verticalHeader()->hide();
        table->horizontalHeader()->setDefaultSectionSize(220);
    }
    // valueColumn() derives the same column from the column count; the two have to agree.
    const int column = labelsInHeader ? 0 : 1;
    for (int r = 0; r < rows.size(); ++r) {
        const Row& row = rows.at(r);
        auto* label = new QTableWidgetItem(tr(row.label));
        // "%1" in a tooltip: the name of the CANopen edition.
        QString tooltip = tr(row.tooltip);
        // Checked first because arg() prints a warning when the text has no place marker.
        if (tooltip.contains(QLatin1String("%1")))
            tooltip = tooltip.arg(EditionInfo::of(Edition::CANopen).displayName());
        label->setToolTip(tooltip);
        if (labelsInHeader) {
            table->setVerticalHeaderItem(r, label);
        } else {
            label->setFlags(Qt::ItemIsEnabled);
            table->setItem(r, 0, label);
        }
        auto* value = new QTableWidgetItem(row.editor == Editor::Text ? QString::fromUtf8(row.formText) : QString());
        value->setToolTip(tr(row.valueTooltip));
        // Without the editable flag, nobody can type into the blank item underneath a check box or
        // combo box.
        if (row.editor != Editor::Text)
            value->setFlags(Qt::ItemIsEnabled);
        table->setItem(r, column, value);
    }
    return table;
}

int valueColumn(const QTableWidget* table)
{
    return table->columnCount() == 1 ? 0 : 1;
}

QCheckBox* placeCheckBox(QTableWidget* table, int row, int column)
{
    auto* box = new QCheckBox(table);
    if (QTableWidgetItem* item = table->item(row, column))
        box->setToolTip(item->toolTip());
    // The table takes ownership of the widget and deletes one set earlier in the same cell.
    table->setCellWidget(row, column, box);
    return box;
}

QComboBox* placeComboBox(QTableWidget* table, int row, int column, const QStringList& entries)
{
    auto* combo = new QComboBox(table);
    combo->addItems(entries);
    if (QTableWidgetItem* item = table->item(row, column))
        combo->setToolTip(item->toolTip());
    table->setCellWidget(row, column, combo);
    return combo;
}

// Null when the cell holds no widget or one of another type, so callers can probe a cell.
QCheckBox* checkBox(const QTableWidget* table, int row, int column)
{
    return qobject_cast<QCheckBox*>(table->cellWidget(row, column));
}

QComboBox* comboBox(const QTableWidget* table, int row, int column)
{
    return qobject_cast<QComboBox*>(table->cellWidget(row, column));
}

void finishTables(QWidget* widget)
{
    // The search includes nested children, so one call on a page reaches the tables inside its
    // tabs and groups.
    for (QTableWidget* table : widget->findChildren<QTableWidget*>()) {
        table->resizeRowsToContents();
        FocusChain::followTable(table);
    }
}

// Changes the flags of the item only; a check box or combo box lying over the cell keeps its own
// enabled state.
void setCellActive(QTableWidget* table, int row, int column, bool active)
{
    if (QTableWidgetItem* item = table->item(row, column))
        item->setFlags(active ? Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled : Qt::NoItemFlags);
}

// With two entries, index 1 selects the second one. A stored "7" with index 7 selects nothing, and
// the "7" is kept so that a save does not replace it.
void loadComboIndex(QComboBox* combo, const QString& stored, qint64 index)
{
    if (index >= 0 && index < combo->count()) {
        combo->setCurrentIndex(int(index));
        // Drops the text of an earlier load, which would otherwise come back if the selection were
        // cleared.
        combo->setProperty(kLoadedText, QVariant());
    } else {
        combo->setCurrentIndex(-1);
        combo->setProperty(kLoadedText, stored);
    }
}

// Once the user picks an entry, its index wins over the kept text: the first entry gives "0".
QString comboText(const QComboBox* combo)
{
    if (combo->currentIndex() < 0)
        return combo->property(kLoadedText).toString();
    return QString::number(combo->currentIndex());
}

} // namespace SettingsTable
