#pragma once

#include "fennix_global.h"

#include <QDialog>
#include <QPointer>
#include <QString>

#include <memory>

class HelpBrowser;
class QHelpEngine;
class QHelpLink;

namespace Ui {
class HelpViewer;
}

// Help browser over a compiled Qt help collection: tabs "Content", "Search"
// and "Index" beside a HelpBrowser. Each setHelpFile builds a new engine and
// browser. A collection that cannot be set up leaves the tabs empty.
class FENNIX_EXPORT HelpViewer : public QDialog
{
    Q_OBJECT

public:
    explicit HelpViewer(QWidget* parent = nullptr);
    ~HelpViewer() override;

    void setHelpFile(QString collectionFile);

    QHelpEngine* helpEngine() const;
    HelpBrowser* browser() const;

public slots:
    void searchRequest();
    void onDocumentActivated(const QHelpLink& document, const QString& keyword);

private slots:
    void on_btnClose_clicked();

private:
    std::unique_ptr<Ui::HelpViewer> ui;
    QPointer<QHelpEngine> mHelpEngine;
    QPointer<HelpBrowser> mBrowser;
};
