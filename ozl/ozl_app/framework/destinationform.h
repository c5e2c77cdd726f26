#pragma once

#include <QString>

class QDialog;
class QDialogButtonBox;
class QLineEdit;

// The layout the paste destination dialogs share: two labelled fields and
// OK / Cancel wired to the dialog's own slots by name.
class DestinationForm
{
public:
    static void build(QDialog* dialog, const QString& nameLabel, const QString& objectLabel, QLineEdit*& name,
                      QLineEdit*& object, QDialogButtonBox*& buttons);
};
