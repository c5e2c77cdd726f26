/*
 * Wires a Qt help engine to a dialog: setHelpFile creates the engine and the browser pane, puts
 * the engine's own widgets into tabs and routes their link signals to the browser. A search makes
 * a round trip: the query widget's signal leads to searchRequest, which hands the typed input to
 * the search engine, whose result widget then shows the hits. Until setHelpFile has run,
 * helpEngine() and browser() return null and the two public slots do nothing.
 */
#include "helpviewer.h"
#include "ui_helpviewer.h"

#include "helpbrowser.h"

#include <QHelpContentWidget>
#include <QHelpEngine>
#include <QHelpIndexWidget>
#include <QHelpLink>
#include <QHelpSearchEngine>
#include <QHelpSearchQueryWidget>
#include <QHelpSearchResultWidget>
#include <QVBoxLayout>

HelpViewer::HelpViewer(QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::HelpViewer>())
{
    ui->setupUi(this);
}

HelpViewer::~HelpViewer() = default;

QHelpEngine* HelpViewer::helpEngine() const
{
    return mHelpEngine;
}

HelpBrowser* HelpViewer::browser() const
{
    return mBrowser;
}

void HelpViewer::setHelpFile(QString collectionFile)
{
    mHelpEngine = new QHelpEngine(collectionFile, this);
    // Created without a parent; the splitter becomes its owner when the browser is added to it
    // below.
    mBrowser = new HelpBrowser(mHelpEngine, nullptr);

    QHelpSearchEngine* search = mHelpEngine->searchEngine();
    auto* searchPage = new QWidget;
    auto* searchLayout = new QVBoxLayout(searchPage);
    searchLayout->addWidget(search->queryWidget());
    searchLayout->addWidget(search->resultWidget(), 1);

    ui->tabWidget->addTab(mHelpEngine->contentWidget(), tr("Content"));
    ui->tabWidget->addTab(searchPage, tr("Search"));
    ui->tabWidget->addTab(mHelpEngine->indexWidget(), tr("Index"));

    HelpBrowser* browser = mBrowser;
    // The browser is also the context object, so the connection ends with it and the captured
    // pointer is not used after its deletion.
    connect(search->resultWidget(), &QHelpSearchResultWidget::requestShowLink, browser,
            [browser](const QUrl& url) { browser->setSource(url); });
    connect(mHelpEngine->contentWidget(), &QHelpContentWidget::linkActivated, browser,
            [browser](const QUrl& url) { browser->setSource(url); });
    connect(mHelpEngine->indexWidget(), &QHelpIndexWidget::documentActivated, this,
            &HelpViewer::onDocumentActivated);
    connect(search->queryWidget(), &QHelpSearchQueryWidget::search, this, &HelpViewer::searchRequest);

    ui->splitter->addWidget(mBrowser);
    ui->splitter->setStretchFactor(1, 4);

    mHelpEngine->setupData();
}

void HelpViewer::searchRequest()
{
    // The QPointer also reads as null once the engine has been deleted.
    if (mHelpEngine)
        mHelpEngine->searchEngine()->search(mHelpEngine->searchEngine()->queryWidget()->searchInput());
}

void HelpViewer::onDocumentActivated(const QHelpLink& document, const QString& keyword)
{
    Q_UNUSED(keyword)
    if (mBrowser)
        mBrowser->setSource(document.url);
}

void HelpViewer::on_btnClose_clicked()
{
    close();
}
