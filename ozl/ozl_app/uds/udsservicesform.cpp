/*
 * Builds the services tab in code: a table view over a UDSServicesModel that the form owns, with a
 * label below it. The form holds no service data; database and line changes go straight to the
 * model, whose resets make the view read again.
 */
#include "uds/udsservicesform.h"

#include "uds/udsservicesmodel.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

UDSServicesForm::UDSServicesForm(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("UDSServicesForm"));
    resize(956, 579);
    setWindowTitle(tr("Form"));
    auto* verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    tvUDSServices = new QTableView(this);
    tvUDSServices->setObjectName(QStringLiteral("tvUDSServices"));
    tvUDSServices->verticalHeader()->setVisible(false);
    verticalLayout->addWidget(tvUDSServices);
    lblBttom = new QLabel(this);
    lblBttom->setObjectName(QStringLiteral("lblBttom"));
    verticalLayout->addWidget(lblBttom);

    mModel = new UDSServicesModel(this);
    mModel->setLine(0);
    tvUDSServices->setModel(mModel);
    // The model is set before this point because the header has sections to measure and resize
    // only once it knows the columns.
    const int widths[] = {25, 70, 230, 23, 23, 23, 23, 150, 150};
    // Never narrower than the header text.
    QHeaderView* header = tvUDSServices->horizontalHeader();
    for (int column = 0; column < 9; ++column)
        tvUDSServices->setColumnWidth(column, qMax(widths[column], header->sectionSizeHint(column)));
}

void UDSServicesForm::setDatabase(ObjectDataBase* database)
{
    if (!mModel)
        return;
    mModel->setDatabase(database);
    // The model keeps its line when the database changes, so the line is put back to 0 here.
    mModel->setLine(0);
}

void UDSServicesForm::setLine(quint8 line)
{
    if (mModel)
        mModel->setLine(line);
}

UDSServicesModel* UDSServicesForm::model() const
{
    return mModel;
}
