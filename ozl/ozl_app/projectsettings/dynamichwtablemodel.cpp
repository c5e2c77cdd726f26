/*
 * Holds the items of a UI definition file as a flat table with one row per item and four columns,
 * of which only the value column can be edited. data() supplies the texts and, through extra
 * roles, the kind of editor, the list choices and whether a number is expected. setData() stores
 * an edit in the item and signals it, and flags() works out from the current check box values
 * which rows are enabled. Since flags() keeps no state of its own, views have to ask again after
 * each dataChanged.
 */
#include "projectsettings/dynamichwtablemodel.h"

#include <QFont>

DynamicHWTableModel::DynamicHWTableModel(QObject* parent) : QAbstractTableModel(parent) {}

DynamicHWTableModel::~DynamicHWTableModel() = default;

// The reset makes attached views drop their old indexes and editors, so a caller that keeps
// editors open must open them again afterwards.
void DynamicHWTableModel::setItems(QList<UIDefinitionItem> items)
{
    beginResetModel();
    mItems = std::move(items);
    endResetModel();
}

int DynamicHWTableModel::rowCount(const QModelIndex& parent) const
{
    // The table has no child rows, so a valid parent yields 0, as Qt expects of a flat model.
    return parent.isValid() ? 0 : int(mItems.size());
}

int DynamicHWTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 4;
}

DynamicHWTableModel::EditorKind DynamicHWTableModel::editorKind(const UIDefinitionItem& item)
{
    switch (item.type) {
    case UIDefinitionItem::Checkbox:
        return CheckBox;
    case UIDefinitionItem::List:
        return ComboBox;
    case UIDefinitionItem::Entry:
        return LineEdit;
    }
    return None;
}

QVariant DynamicHWTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= mItems.size())
        return QVariant();
    const UIDefinitionItem& item = mItems.at(index.row());
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        switch (column) {
        case LineColumn:
            return item.multi ? QVariant(QString::number(mLine)) : QVariant(QStringLiteral("-"));
        case ItemColumn:
            return item.visualName;
        case ValueColumn:
            // The state of a check box is given only under the edit role; as display text it would
            // appear as the word true or false.
            return item.type == UIDefinitionItem::Checkbox ? QVariant() : item.value;
        case DescriptionColumn:
            return item.description;
        }
        return QVariant();
    case Qt::EditRole:
        if (column != ValueColumn)
            return QVariant();
        return item.type == UIDefinitionItem::Checkbox ? QVariant(item.value.toBool()) : item.value;
    case Qt::ToolTipRole:
        if (column != DescriptionColumn || item.extendedDescription.isEmpty())
            return QVariant();
        return item.extendedDescription;
    case Qt::FontRole:
        if (column != DescriptionColumn)
            return QVariant();
        {
            QFont font(QStringLiteral("Courier New"), 10);
            font.setItalic(true);
            return font;
        }
    case EditorKindRole:
        return quint32(editorKind(item));
    // The order of the choices matters: setData() takes a position in this same list.
    case ChoicesRole: {
        QStringList choices;
        if (column == ValueColumn) {
            for (const UIDefinitionListValue& choice : item.values)
                choices << choice.dbValue;
        }
        return choices;
    }
    case IsNumberRole:
        return item.valueType == UIDefinitionItem::Number ? 1 : 0;
    }
    return QVariant();
}

// Returns true only if a value was stored. For a list item the new value is a position among the
// choices, not a text: with the choices 10, 20 and 50, position 2 stores 50, while 3 or a text
// that is no number is refused and leaves the item as it was.
bool DynamicHWTableModel::setData(const QModelIndex& index, const QVariant& newValue, int role)
{
    if (!index.isValid() || index.row() >= mItems.size() || index.column() != ValueColumn
        || data(index, role) == newValue)
        return false;
    UIDefinitionItem& item = mItems[index.row()];
    switch (item.type) {
    case UIDefinitionItem::Checkbox:
        item.value = QVariant(newValue.toBool());
        break;
    case UIDefinitionItem::List: {
        bool ok = false;
        const int choice = newValue.toInt(&ok);
        if (!ok || choice < 0 || choice >= item.values.size())
            return false;
        item.value = item.values.at(choice).dbValue;
        break;
    }
    case UIDefinitionItem::Entry:
        item.value = newValue;
        break;
    }
    // Sent after the item is updated, because listeners call flags() at once and must see the new
    // value.
    emit dataChanged(index, index, {role});
    // A check box can enable or disable any other row.
    if (item.type == UIDefinitionItem::Checkbox)
        emit dataChanged(this->index(0, 0), this->index(rowCount() - 1, columnCount() - 1));
    return true;
}

QVariant DynamicHWTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case LineColumn:
        return tr("Line Specific");
    case ItemColumn:
        return tr("Item");
    case ValueColumn:
        return tr("Value");
    case DescriptionColumn:
        return tr("Description");
    }
    return QVariant();
}

// A row may name another item that it requires. It is disabled only if the first item of that name
// is a check box and unchecked; if the name is not found or belongs to another type, the row stays
// enabled. Only the value of the named box counts, not whether its own row is enabled.
Qt::ItemFlags DynamicHWTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid() || index.row() >= mItems.size())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags;
    switch (index.column()) {
    case ItemColumn:
    case DescriptionColumn:
        flags = QAbstractTableModel::flags(index);
        break;
    case ValueColumn:
        flags = QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
        break;
    // The line column is for information only and can be neither selected nor edited.
    default:
        return Qt::NoItemFlags;
    }
    // Only the required name is trimmed; the comparison below is otherwise exact, including upper
    // and lower case.
    const QString required = mItems.at(index.row()).required.trimmed();
    if (required.isEmpty())
        return flags;
    for (const UIDefinitionItem& other : mItems) {
        if (other.name != required)
            continue;
        // Just these two flags are cleared, so the row keeps the others that the base class gave
        // it.
        if (other.type == UIDefinitionItem::Checkbox && !other.value.toBool())
            flags &= ~(Qt::ItemIsEditable | Qt::ItemIsEnabled);
        break;
    }
    return flags;
}
