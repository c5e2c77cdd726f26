#pragma once

#include <QMap>
#include <QString>
#include <QWidget>

#include "framework/pageroles.h"

class QTextBrowser;
class QUrl;

// The "Generator Output" page: every message of checks, generation and
// imports with a time stamp; object references and a few setting names
// become links whose clicks ask the main window to navigate or search.
class GeneratorOutputForm : public QWidget, public GenerationLogRole
{
    Q_OBJECT

public:
    explicit GeneratorOutputForm(QWidget* parent = nullptr);
    ~GeneratorOutputForm() override;

    // Appends the text as it is (no stamp, no links), indented like a
    // check message.
    void appendPlainLogging(const QString& text) override;
    QTextBrowser* browser() const { return mBrowser; }

    // The message with its links as appendLogging() shows it (the line of
    // the check running is that of the last "Checking line" message).
    QString linkedText(const QString& text) const;

signals:
    void gotoObject(uchar line, ushort index);
    void goToSubobj(uchar line, ushort index, uchar subindex);
    void searchRequest(QString searchString);

public slots:
    void clearLogging() override;
    void appendLogging(QString loggingString) override;
    QString getLogging() override;
    void handleGotoRequest();
    void on_tbLogging_customContextMenuRequested(QPoint pos);
    void on_tbLogging_anchorClicked(QUrl url);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int handleCheckProgress(const QString& text);
    void addLinks(QString& text) const;
    void setIndent(int indentation);
    void appendParagraph(const QString& html);
    // Escapes the text except the markup the system's messages use.
    static QString escapeExceptMarkup(const QString& text);

    QTextBrowser* mBrowser = nullptr;
    QMap<QString, QString> mKeywordLinks;
    qint8 mLogLine = 0;
    bool mCheckRunning = false;
    int mParagraphs = 0;
};
