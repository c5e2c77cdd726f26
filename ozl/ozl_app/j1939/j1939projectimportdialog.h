#pragma once

#include "import/lineimportdialog.h"

// Imports J1939 parameter groups with their parameters from another project
// (".pxap", a chosen source line), a digital annex text (".csv"), a PGN XML
// file (".bxml"), a DBC file, a documentation text ("*_doc.txt") or an XLSX
// workbook into a J1939 line of the project.
class J1939ProjectImportDialog : public LineImportDialog
{
    Q_OBJECT

public:
    explicit J1939ProjectImportDialog(QWidget* parent = nullptr);

protected:
    BaseDataImporter* createImporter(const QString& path) override;

private:
    static Kind kind();
};
