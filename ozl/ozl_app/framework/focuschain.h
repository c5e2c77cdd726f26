#pragma once

class QTableWidget;
class QWidget;

// The tab chain of a window follows the order in which widgets joined it:
// a page built later, or moved into place later, lands at its end. These
// put it back where the user reads it.
namespace FocusChain {

// Moves `container` and the widgets inside it that Tab reaches, in their
// order, right behind `anchor` (behind the last widget inside `anchor` when
// `anchor` itself takes no focus); returns the last widget moved. Both must
// be in one window; nothing changes otherwise.
QWidget* placeAfter(QWidget* anchor, QWidget* container);

// Puts the cell widgets of a table right behind the table, row by row.
void followTable(QTableWidget* table);

} // namespace FocusChain
