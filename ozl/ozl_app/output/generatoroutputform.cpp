/*
 * Turns log messages into paragraphs of a read-only browser, and clicks in that browser into
 * navigation signals. A message first passes handleCheckProgress(), which tracks the line and the
 * running state of a check; it is then escaped, given links if wanted, and appended as a block
 * indented by that state. A click takes the href apart again and emits gotoObject(), goToSubobj()
 * or searchRequest(). The href format ties addLinks() to on_tbLogging_anchorClicked(), so the two
 * must change together.
 */
#include "output/generatoroutputform.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QKeyEvent>
#include <QMenu>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QUrl>
#include <QVBoxLayout>

GeneratorOutputForm::GeneratorOutputForm(QWidget* parent) : QWidget(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("GeneratorOutputForm"));
    resize(400, 300);
    setWindowTitle(QStringLiteral("Form"));
    auto* layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    mBrowser = new QTextBrowser(this);
    mBrowser->setObjectName(QStringLiteral("tbLogging"));
    mBrowser->setReadOnly(true);
    mBrowser->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse
                                      | Qt::LinksAccessibleByKeyboard);
    // The browser must not follow links itself: it would try to load the href as a document in
    // place of the log. A click still emits anchorClicked().
    mBrowser->setOpenLinks(false);
    mBrowser->setOpenExternalLinks(false);
    mBrowser->setTabStopDistance(40);
    mBrowser->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(mBrowser);
    connect(mBrowser, &QTextBrowser::anchorClicked, this, &GeneratorOutputForm::on_tbLogging_anchorClicked);
    connect(mBrowser, &QWidget::customContextMenuRequested, this,
            &GeneratorOutputForm::on_tbLogging_customContextMenuRequested);

    // The key is the text looked for in a message, the value the search term put in the href.
    // addLinks() replaces the keys one after the other in sort order, so a new key must not occur
    // in the text or term of an earlier one, or it would be replaced inside that link.
    mKeywordLinks = {
        {QStringLiteral("Limit Check"), QStringLiteral("Limit Check")},
        {QStringLiteral("Node-Id"), QStringLiteral("Node-Id")},
        {QStringLiteral("The manufacturer ID"), QStringLiteral("Manufacturer Code")},
        {QStringLiteral("Manufacturer code"), QStringLiteral("Manufacturer Code")},
        {QStringLiteral("bitwise mapping"), QStringLiteral("bitwise mapping")},
        {QStringLiteral("Identity number"), QStringLiteral("Identity number")},
        {QStringLiteral("Vehicle instance"), QStringLiteral("Vehicle instance")},
        {QStringLiteral("ECU instance"), QStringLiteral("ECU instance")},
        {QStringLiteral("Function instance"), QStringLiteral("Function instance")},
        {QStringLiteral("Industry Group"), QStringLiteral("Industry Group")},
    };
}

GeneratorOutputForm::~GeneratorOutputForm() = default;

void GeneratorOutputForm::clearLogging()
{
    mBrowser->clear();
    // Goes with the emptied document: at 0 the next message fills the first block instead of
    // opening a second one.
    mParagraphs = 0;
    mBrowser->removeEventFilter(this);
    // The filter is installed here and not in the constructor, so eventFilter() gets the browser's
    // events from the first clearLogging() on.
    mBrowser->installEventFilter(this);
    mLogLine = 0;
}

QString GeneratorOutputForm::getLogging()
{
    return mBrowser->toPlainText();
}

void GeneratorOutputForm::appendLogging(QString loggingString)
{
    // Has to run before addLinks(), which reads the mLogLine set here. The result is applied at
    // the end, once the paragraph exists.
    const int indentation = handleCheckProgress(loggingString);
    const QString stamp = QDateTime::currentDateTime().toString(Qt::TextDate) + QStringLiteral(": ");
    if (loggingString.startsWith(QLatin1Char('\n'))) {
        appendParagraph(QString());
        loggingString.remove(0, 1);
    }
    // Links are added after the escaping, which would otherwise turn their tags into visible text.
    QString text = escapeExceptMarkup(loggingString);
    addLinks(text);
    appendParagraph(stamp + text);
    mBrowser->moveCursor(QTextCursor::End);
    setIndent(indentation);
}

void GeneratorOutputForm::appendPlainLogging(const QString& text)
{
    const int indentation = handleCheckProgress(text);
    appendParagraph(text.toHtmlEscaped());
    mBrowser->moveCursor(QTextCursor::End);
    setIndent(indentation);
}

void GeneratorOutputForm::appendParagraph(const QString& html)
{
    QTextCursor cursor(mBrowser->document());
    cursor.movePosition(QTextCursor::End);
    // The first message uses the block an empty document already has. Later blocks start with
    // fresh formats, so they do not take over the indentation or colour of the one before.
    if (mParagraphs > 0)
        cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
    if (!html.isEmpty())
        cursor.insertHtml(html);
    ++mParagraphs;
}

QString GeneratorOutputForm::linkedText(const QString& text) const
{
    QString linked = escapeExceptMarkup(text);
    addLinks(linked);
    return linked;
}

int GeneratorOutputForm::handleCheckProgress(const QString& text)
{
    bool heading = false;
    if (text.contains(QLatin1String("Checking line"))) {
        static const QRegularExpression number(QStringLiteral("(-?\\d+(?:[\\.,]\\d+(?:e\\d+)?)?)"));
        const QRegularExpressionMatch match = number.match(text);
        bool ok = false;
        uint value = 0;
        if (match.hasMatch())
            value = match.captured(0).toUInt(&ok, 0);
        if (ok) {
            mLogLine = qint8(value);
            heading = true;
        } else {
            mLogLine = -1;
        }
    }
    // Worked out before mCheckRunning changes below, so the message that starts a check is not yet
    // indented, while the one that finishes it still can be.
    const int indentation = (mLogLine >= 0 && mCheckRunning && !heading) ? 20 : 0;
    if (text.contains(QLatin1String("Check of model consistency finished")))
        mCheckRunning = false;
    else if (text.contains(QLatin1String("Check of model consistency started")))
        mCheckRunning = true;
    return indentation;
}

// Formats the block the browser's own cursor is in, which is why callers first move that cursor to
// the end.
void GeneratorOutputForm::setIndent(int indentation)
{
    QTextCursor cursor = mBrowser->textCursor();
    QTextBlockFormat format = cursor.blockFormat();
    format.setLineHeight(3, QTextBlockFormat::LineDistanceHeight);
    format.setTextIndent(indentation);
    cursor.setBlockFormat(format);
    mBrowser->setTextCursor(cursor);
}

QString GeneratorOutputForm::escapeExceptMarkup(const QString& text)
{
    // The tags the check and generation messages are written with; anything
    // else (names and descriptions out of the project) is shown as text.
    static const QStringList markup = {
        QStringLiteral("<strong>"), QStringLiteral("</strong>"), QStringLiteral("<b>"), QStringLiteral("</b>"),
        QStringLiteral("<i>"), QStringLiteral("</i>"), QStringLiteral("<u>"), QStringLiteral("</u>"),
        QStringLiteral("<br>"), QStringLiteral("<br/>"), QStringLiteral("</font>"),
        QStringLiteral("<font color='red'>"), QStringLiteral("<font color=\"red\">"),
        QStringLiteral("<font color='orange'>"), QStringLiteral("<font color=\"orange\">"),
        QStringLiteral("<font color='green'>"), QStringLiteral("<font color=\"green\">"),
        QStringLiteral("<font color='blue'>"), QStringLiteral("<font color=\"blue\">"),
    };
    // Everything is escaped first, then the listed tags are turned back: "<b>a<c></b>" keeps its
    // bold, while "<c>" is shown as text. A tag must match its listed spelling apart from case.
    QString escaped = text.toHtmlEscaped();
    for (const QString& tag : markup)
        escaped.replace(tag.toHtmlEscaped(), tag, Qt::CaseInsensitive);
    return escaped;
}

void GeneratorOutputForm::addLinks(QString& text) const
{
    const int object = text.indexOf(QLatin1String("Object 0x"));
    if (object >= 0 && mLogLine >= 0) {
        if (mLogLine > 0)
            text.insert(qMax(0, object - 1), QStringLiteral(" Line %1 - ").arg(mLogLine));
        // Searched anew because the inserted line label has moved the positions. For "Object
        // 0x1018-0x01 wrong" the number ends at the hyphen and gives 0x1018; a number followed
        // directly by a colon fails the conversion and stays plain.
        const int start = text.indexOf(QLatin1String("0x"));
        int end = text.size();
        for (int i = start + 2; i < text.size(); ++i) {
            if (text.at(i) == QLatin1Char(' ') || text.at(i) == QLatin1Char('-')) {
                end = i;
                break;
            }
        }
        const QString number = text.mid(start, end - start);
        bool ok = false;
        number.toUInt(&ok, 16);
        if (ok) {
            bool subOk = false;
            const QString sub = text.mid(end + 1, 4);
            if (text.mid(end, 3) == QLatin1String("-0x"))
                sub.toUInt(&subOk, 16);
            if (subOk) {
                text.insert(end + 5, QStringLiteral("</a>"));
                text.insert(start, QStringLiteral("<a href=\"%3 - %1-%2\">").arg(number, sub).arg(mLogLine));
            } else {
                text.insert(end, QStringLiteral("</a>"));
                text.insert(start, QStringLiteral("<a href=\"%2 - %1\">").arg(number).arg(mLogLine));
            }
        }
    }
    for (auto it = mKeywordLinks.constBegin(); it != mKeywordLinks.constEnd(); ++it) {
        if (text.contains(it.key()))
            text.replace(it.key(), QStringLiteral("<a href=\"%1\">%2</a>").arg(it.value(), it.key()));
    }
}

void GeneratorOutputForm::on_tbLogging_anchorClicked(QUrl url)
{
    const QString target = url.toString();
    // "2 - 0x1018-0x01" gives three parts: line, index and subindex. "Limit Check" gives one part
    // and is searched for; "Node-Id" gives two, but "Id" is not hexadecimal, so it ends up as a
    // search as well.
    const QStringList parts = target.split(QLatin1Char('-'), Qt::SkipEmptyParts);
    if (parts.size() < 2) {
        emit searchRequest(target);
        return;
    }
    const uchar line = uchar(parts.first().trimmed().toUInt(nullptr, 10));
    bool indexOk = false;
    if (parts.size() == 2) {
        const uint index = parts.last().trimmed().toUInt(&indexOk, 16);
        if (indexOk)
            emit gotoObject(line, ushort(index));
        else
            emit searchRequest(target);
        return;
    }
    const uint index = parts.at(1).trimmed().toUInt(&indexOk, 16);
    bool subOk = false;
    const uint sub = parts.at(2).trimmed().toUInt(&subOk, 16);
    if (indexOk && subOk)
        emit goToSubobj(line, ushort(index), uchar(sub));
    else if (indexOk)
        emit gotoObject(line, ushort(index));
    else
        emit searchRequest(target);
}

void GeneratorOutputForm::on_tbLogging_customContextMenuRequested(QPoint pos)
{
    QMenu* menu = mBrowser->createStandardContextMenu(pos);
    const QString selected = mBrowser->textCursor().selectedText();
    bool ok = false;
    uint number = 0;
    // Accepts a selection with 0x as a whole, exactly four characters, or the first four of eight
    // or more, so "10180120" offers 0x1018.
    if (selected.startsWith(QLatin1String("0x")))
        number = selected.toUInt(&ok, 16);
    else if (selected.size() == 4)
        number = selected.toUInt(&ok, 16);
    else if (selected.size() >= 8)
        number = selected.left(4).toUInt(&ok, 16);
    if (ok) {
        QAction* action = menu->addAction(tr("Go to object 0x%1").arg(quint16(number), 4, 16, QLatin1Char('0')));
        action->setData(number);
        connect(action, &QAction::triggered, this, &GeneratorOutputForm::handleGotoRequest);
    }
    // The caller owns the standard menu, and popup() returns at once, so the menu has to delete
    // itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(mBrowser->mapToGlobal(pos));
}

void GeneratorOutputForm::handleGotoRequest()
{
    auto* action = qobject_cast<QAction*>(sender());
    if (!action)
        return;
    emit gotoObject(0, ushort(action->data().toUInt()));
}

bool GeneratorOutputForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == mBrowser && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // The key itself is not looked at: any press with Ctrl as the only modifier copies the
        // selection and goes no further.
        if (key->modifiers() == Qt::ControlModifier) {
            mBrowser->copy();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
