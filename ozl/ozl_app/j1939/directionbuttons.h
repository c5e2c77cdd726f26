#pragma once

class QDialog;
class QDialogButtonBox;
class QRadioButton;
class QVBoxLayout;

// The end of the Add PGN and PGN import dialogs: the radio buttons
// "Transmit PGN" (checked) and "ReceivePGN" in one row, then OK and Cancel,
// which accept and reject the dialog.
namespace DirectionButtons {

void add(QDialog* dialog, QVBoxLayout* layout, QRadioButton*& transmit, QRadioButton*& receive,
         QDialogButtonBox*& buttons);
void choose(QRadioButton* transmit, QRadioButton* receive, bool transmitting);

} // namespace DirectionButtons
