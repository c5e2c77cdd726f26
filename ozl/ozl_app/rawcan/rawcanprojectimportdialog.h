#pragma once

#include "import/lineimportdialog.h"

// Imports raw CAN identifiers with their data elements from a DBC file
// into a raw CAN line of the project. Project files are offered by the file
// dialog but refused by Read.
class RawCANProjectImportDialog : public LineImportDialog
{
    Q_OBJECT

public:
    explicit RawCANProjectImportDialog(QWidget* parent = nullptr);

protected:
    BaseDataImporter* createImporter(const QString& path) override;

private:
    static Kind kind();
};
