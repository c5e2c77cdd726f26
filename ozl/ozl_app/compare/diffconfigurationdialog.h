#pragma once

#include <QDialog>

class QCheckBox;
class QDialogButtonBox;
class QTabWidget;

// The settings of the project comparison: which sub-object properties to
// ignore at a merge. The comparison shows it and reads none of its choices.
class DiffConfigurationDialog : public QDialog
{
    Q_OBJECT

public:
    explicit DiffConfigurationDialog(QWidget* parent = nullptr);
    ~DiffConfigurationDialog() override;

    QTabWidget* tabWidget = nullptr;
    QWidget* tab = nullptr;
    QCheckBox* cbName = nullptr;
    QCheckBox* cbDefault = nullptr;
    QCheckBox* cbVarName = nullptr;
    QDialogButtonBox* buttonBox = nullptr;

private slots:
    void on_buttonBox_accepted();
    void on_buttonBox_rejected();
};
