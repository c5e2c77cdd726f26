#include "projectsettings/settingstable.h"

#include "objectdatabase.h"
#include "perlinesettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QTableWidget>

namespace SettingsTable {

namespace {
const char* const kLoadedText = "loadedText";
}

QTableWidget* create(QWidget* parent, const QString& objectName, const QList<Row>& rows, const char* context,
                     bool labelsInHeader)
{
    auto tr = [context](const char* text) { return text ? QCoreApplication::translate(context, text) : QString(); };
    auto* table = new QTableWidget(int(rows.size()), labelsInHeader ? 1 : 2, parent);
    table->setObjectName(objectName);
    table->setAlternatingRowColors(true);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    // Tab goes on to the next editor; the arrow keys move between cells.
    table->setTabKeyNavigation(false);
    table->verticalHeader()->setDefaultSectionSize(24);
    table->verticalHeader()->setMinimumSectionSize(19);
    table->horizontalHeader()->setStretchLastSection(true);
    if (labelsInHeader) {
        table->setHorizontalHeaderItem(0, new QTableWidgetItem(tr("Value")));
    } else {
        table->horizontalHeader()->hide();
        table->verticalHeader()->hide();
        table->horizontalHeader()->setDefaultSectionSize(220);
    }
    const int column = labelsInHeader ? 0 : 1;
    for (int r = 0; r < rows.size(); ++r) {
        const Row& row = rows.at(r);
        auto* label = new QTableWidgetItem(tr(row.label));
        label->setToolTip(tr(row.tooltip));
        if (labelsInHeader) {
            table->setVerticalHeaderItem(r, label);
        } else {
            label->setFlags(Qt::ItemIsEnabled);
            table->setItem(r, 0, label);
        }
        auto* value = new QTableWidgetItem(row.editor == Editor::Text ? QString::fromUtf8(row.formText) : QString());
        value->setToolTip(tr(row.valueTooltip));
        if (row.editor != Editor::Text)
            value->setFlags(Qt::ItemIsEnabled);
        table->setItem(r, column, value);
    }
    guardPerLineRows(table, rows);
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
    for (QTableWidget* table : widget->findChildren<QTableWidget*>()) {
        table->resizeRowsToContents();
        QWidget* previous = table;
        for (int row = 0; row < table->rowCount(); ++row) {
            for (int column = 0; column < table->columnCount(); ++column) {
                if (QWidget* cell = table->cellWidget(row, column)) {
                    QWidget::setTabOrder(previous, cell);
                    previous = cell;
                }
            }
        }
    }
}

void setCellActive(QTableWidget* table, int row, int column, bool active)
{
    if (QTableWidgetItem* item = table->item(row, column))
        item->setFlags(active ? Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled : Qt::NoItemFlags);
}

void loadComboIndex(QComboBox* combo, const QString& stored, int index)
{
    if (index >= 0 && index < combo->count()) {
        combo->setCurrentIndex(index);
        combo->setProperty(kLoadedText, QVariant());
    } else {
        combo->setCurrentIndex(-1);
        combo->setProperty(kLoadedText, stored);
    }
}

QString comboText(const QComboBox* combo)
{
    if (combo->currentIndex() < 0)
        return combo->property(kLoadedText).toString();
    return QString::number(combo->currentIndex());
}

QWidget* PerLineDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                       const QModelIndex& index) const
{
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
        static const QRegularExpression noComma(QStringLiteral("[^,]*"));
        edit->setValidator(new QRegularExpressionValidator(noComma, edit));
    }
    return editor;
}

void guardPerLineRows(QTableWidget* table, const QList<Row>& rows)
{
    QStyledItemDelegate* delegate = nullptr;
    for (int r = 0; r < rows.size(); ++r) {
        const Row& row = rows.at(r);
        if (row.editor != Editor::Text || !row.item
            || !isPerLineGeneralSetting(QLatin1String(row.item)))
            continue;
        if (!delegate)
            delegate = new PerLineDelegate(table);
        table->setItemDelegateForRow(r, delegate);
    }
}

} // namespace SettingsTable
