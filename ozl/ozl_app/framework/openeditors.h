#pragma once

class QWidget;

// Editors still open under a widget hand their values over, as they do when
// they lose the focus: the cell editors of item views commit and close,
// spin boxes take the text typed into them. A window calls this before it
// reads its pages (save, quit), whether or not it has the focus.
namespace OpenEditors {

void commit(QWidget* root);

} // namespace OpenEditors
