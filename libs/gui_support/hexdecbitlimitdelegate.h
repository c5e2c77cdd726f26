#pragma once

#include "fennix_global.h"

#include <QStyledItemDelegate>

class QTableWidgetItem;

// Item delegate for table cells that hold an unsigned number, entered in
// decimal or as "0x" and hexadecimal digits. The largest allowed value of a
// cell comes from two item data roles: a bit length b >= 31 allows
// 2147483647; 1 <= b <= 30 allows the larger of 2^b - 1 and the absolute
// maximum; otherwise the absolute maximum (at least 0). A cell whose display
// text (read as a C number: "0x" hexadecimal, leading "0" octal) exceeds it
// is painted red and bold; its tool tip names the maximum.
//
// The delegate expects to be the delegate of the QTableWidget that is its
// parent; isValid() and sigValidityChanged() look at that table.
class FENNIX_EXPORT HexDecBitLimitDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    static const int BitLengthRole;
    static const int AbsMaxRole;

    explicit HexDecBitLimitDelegate(QObject* parent = nullptr);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    // False when a cell of the parent table that uses this delegate is invalid.
    bool isValid() const;

    // The largest allowed value of the cell.
    static int getMax(const QModelIndex& index);
    static bool isIndexValid(const QModelIndex& index);
    // The cell's display text as a C number; 0 when it does not convert.
    static int cellValue(const QModelIndex& index);

signals:
    void sigValidityChanged(QTableWidgetItem* item, bool isValid) const;

private:
    void checkAndEmitValidity(const QModelIndex& index, int value) const;
    static int calculateMaxValue(int bits);
};
