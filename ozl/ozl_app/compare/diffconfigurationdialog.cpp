/*
 * Builds the dialog in code: one tab with three check boxes above a row with OK and Cancel. Object
 * names matter here, since connectSlotsByName() uses them to join the button box to the two slots,
 * which close the dialog as accepted or rejected.
 */
#include "compare/diffconfigurationdialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QSpacerItem>
#include <QTabWidget>
#include <QVBoxLayout>

DiffConfigurationDialog::DiffConfigurationDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("DiffConfigurationDialog"));
    resize(400, 300);
    setWindowTitle(tr("Project Diff: Configuration"));
    auto* verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    tabWidget = new QTabWidget(this);
    tabWidget->setObjectName(QStringLiteral("tabWidget"));
    // Made without a parent; addTab() below hands the page to the tab widget, which then owns it.
    tab = new QWidget();
    tab->setObjectName(QStringLiteral("tab"));
    auto* verticalLayout_2 = new QVBoxLayout(tab);
    verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    const auto box = [this, verticalLayout_2](const char* name, const QString& text) {
        auto* check = new QCheckBox(text, tab);
        check->setObjectName(QLatin1String(name));
        verticalLayout_2->addWidget(check);
        return check;
    };
    cbName = box("cbName", tr("Name"));
    cbDefault = box("cbDefault", tr(" Default Value"));
    cbVarName = box("cbVarName", tr("Variable Name"));
    // The expanding spacer takes the spare height and so keeps the check boxes at the top.
    verticalLayout_2->addItem(new QSpacerItem(20, 147, QSizePolicy::Minimum, QSizePolicy::Expanding));
    tabWidget->addTab(tab, tr("Ignore sub index properties at merge"));
    tabWidget->setCurrentIndex(0);
    verticalLayout->addWidget(tabWidget);
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    verticalLayout->addWidget(buttonBox);
    // Must stay last: it searches the children that exist and are named by now.
    QMetaObject::connectSlotsByName(this);
}

DiffConfigurationDialog::~DiffConfigurationDialog() = default;

void DiffConfigurationDialog::on_buttonBox_accepted()
{
    accept();
}

void DiffConfigurationDialog::on_buttonBox_rejected()
{
    reject();
}
