/*
 * Reads a manual in Markdown into a text document and writes it out as a PDF or as HTML. load()
 * does the checks and the formatting, and records the headings and pictures on the way; it has to
 * succeed before either write method is called, as both use the loaded document without a test.
 * Both build a new document through renderedDocument(), which adds the title, the contents and the
 * heading numbers, so the loaded one stays unchanged and can be written many times. Anchors tie
 * the parts together: they sit on the heading text, are the targets of the HTML contents and the
 * keys by which the PDF contents find their pages. Failures return false with a message in *error,
 * which must not be null.
 */
#include "manualdocument.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSet>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>

#include <cmath>

namespace {

// Headings ending in "{#Name}".
const QRegularExpression kAnchoredHeading(QStringLiteral("^(#{1,6}\\s+.*?)\\s*\\{#([A-Za-z_][A-Za-z0-9_-]*)\\}\\s*$"));

// Pages of the PDF: A4, 20 mm margins, 300 dots per inch; the body text
// 10 points.
constexpr int kResolution = 300;
// Left free on all four sides of the sheet.
constexpr qreal kMarginMm = 20;
// Height of a strip taken off the bottom of the area inside the margins; the text ends above it
// and the footer is drawn in it. At 300 dots per inch it is about 94 dots.
constexpr qreal kFooterMm = 8;
constexpr int kBodyPoints = 10;
constexpr int kCodePoints = 9;

// Keeps ASCII letters and digits in lower case and turns each run of other characters into one
// hyphen, with none at either end: "2. CAN & Setup" becomes "2-can-setup".
QString anchorOfTitle(const QString& title)
{
    QString anchor;
    for (const QChar c : title.toLower()) {
        // Letters outside ASCII count as separators, so "Größe" gives "gr-e".
        if (c.isLetterOrNumber() && c.unicode() < 128)
            anchor += c;
        else if (!anchor.endsWith(QLatin1Char('-')) && !anchor.isEmpty())
            anchor += QLatin1Char('-');
    }
    while (anchor.endsWith(QLatin1Char('-')))
        anchor.chop(1);
    // A title without an ASCII letter or digit still needs a name. Two such titles get the same
    // one, which load() then reports.
    return anchor.isEmpty() ? QStringLiteral("section") : anchor;
}

// "1", "1.2", "1.2.3" before the headings of levels 1 to 3.
QString sectionNumber(QList<int>& counters, int level)
{
    // Deeper headings get no number and leave the counters alone. The level must be at least 1, as
    // it is used as an index below; the callers see to that.
    if (level > 3)
        return {};
    // A level that was skipped counts as 0: a level 3 heading straight after chapter 1 becomes
    // "1.0.1".
    while (counters.size() < level)
        counters << 0;
    // Drops the counters of deeper levels, so they start again. After "1.2.3" a level 2 heading
    // leaves 1 and 2, counts up to "1.3", and the next level 3 heading is "1.3.1".
    counters.resize(level);
    ++counters[level - 1];
    QStringList parts;
    for (int counter : counters)
        parts << QString::number(counter);
    return parts.join(QLatin1Char('.'));
}

// Sets nothing but the anchor, so merging it into a heading keeps the font and size the text
// already has.
QTextCharFormat anchorFormat(const QString& anchor)
{
    QTextCharFormat format;
    format.setAnchor(true);
    format.setAnchorNames({anchor});
    return format;
}

} // namespace

ManualDocument::ManualDocument() = default;
ManualDocument::~ManualDocument() = default;

// Works in three steps: the lines are stripped of their anchor marks, the result is parsed, and
// the blocks and tables of the parsed document are formatted. If the file cannot be opened, what
// was loaded before stays; the later errors leave a document that is only partly prepared.
bool ManualDocument::load(const QString& markdownPath, QString* error)
{
    QFile file(markdownPath);
    // Text mode turns Windows line ends into plain newlines, so the split lines carry no carriage
    // return.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *error = QStringLiteral("%1 cannot be read: %2").arg(markdownPath, file.errorString());
        return false;
    }
    // Picture names in the manual are relative to the folder of the Markdown file, not to the
    // working directory.
    mFolder = QFileInfo(markdownPath).absolutePath();

    // Anchors named in headings, by heading text; code blocks are left as
    // they are.
    QHash<QString, QString> namedAnchors;
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    bool inCode = false;
    for (QString& line : lines) {
        // A fence is recognised only in the first column. Every such line switches the state, so
        // opening and closing fences have to come in pairs.
        if (line.startsWith(QLatin1String("```"))) {
            inCode = !inCode;
            continue;
        }
        const QRegularExpressionMatch match = kAnchoredHeading.match(line);
        if (inCode || !match.hasMatch())
            continue;
        // Takes the mark out of the line, or the parser would show it as part of the heading. "##
        // Setting up {#Setup}" becomes "## Setting up", with the title "Setting up" and the name
        // "Setup".
        line = match.captured(1);
        const QString title = line.section(QLatin1Char(' '), 1).trimmed();
        // The key has to equal the text of the heading's block after parsing, because that is what
        // the name is looked up by.
        namedAnchors.insert(title, match.captured(2));
    }

    mDocument = std::make_unique<QTextDocument>();
    mDocument->setMarkdown(lines.join(QLatin1Char('\n')), QTextDocument::MarkdownDialectGitHub);
    mSections.clear();
    mPictures.clear();

    QSet<QString> anchors;
    // The changes in this loop touch formats only and add or remove no blocks, so stepping on with
    // next() stays valid.
    for (QTextBlock block = mDocument->begin(); block.isValid(); block = block.next()) {
        QTextCursor cursor(block);
        const int level = block.blockFormat().headingLevel();
        if (level > 0) {
            Section section;
            section.level = level;
            section.title = block.text().trimmed();
            // A name given in the manual wins over the one made from the title, so links to it
            // survive a change of the wording.
            section.anchor = namedAnchors.value(section.title, anchorOfTitle(section.title));
            // Anchors must be unique: a link to a double one would have two targets, and the page
            // table of the PDF holds one page for each name.
            if (anchors.contains(section.anchor)) {
                *error = QStringLiteral("%1: two headings have the anchor \"%2\" (the second is \"%3\")")
                             .arg(markdownPath, section.anchor, section.title);
                return false;
            }
            anchors.insert(section.anchor);
            mSections << section;
            cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
            // The anchor belongs to the characters, not the block, so the whole text of the
            // heading is selected first. writePdf() reads it back from there.
            cursor.mergeCharFormat(anchorFormat(section.anchor));
            // Chapters start a page; room above the other headings.
            QTextBlockFormat format;
            if (level == 1)
                format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
            format.setTopMargin(level == 1 ? 0 : level == 2 ? 14 : 10);
            format.setBottomMargin(level == 1 ? 10 : 4);
            // Merging keeps the heading level, on which the numbering and the search for pages
            // depend.
            cursor.mergeBlockFormat(format);
        }
        if (block.blockFormat().hasProperty(QTextFormat::BlockCodeFence)) {
            QTextBlockFormat format;
            format.setBackground(QColor(0xF0, 0xF0, 0xF0));
            format.setLeftMargin(8);
            // Long lines wrap rather than run out of the page.
            format.setNonBreakableLines(false);
            cursor.mergeBlockFormat(format);
            cursor.movePosition(QTextCursor::StartOfBlock);
            cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
            QTextCharFormat code;
            // Only the size is merged, so the font family chosen by the parser stays.
            code.setFontPointSize(kCodePoints);
            cursor.mergeCharFormat(code);
        }
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.charFormat().isImageFormat())
                continue;
            QTextImageFormat picture = fragment.charFormat().toImageFormat();
            const QString name = picture.name();
            // Pictures are read here, so a missing or damaged one stops the load instead of
            // leaving a gap in the output.
            const QImage image(QDir(mFolder).filePath(name));
            if (image.isNull()) {
                *error = QStringLiteral("%1: the picture %2 cannot be read").arg(markdownPath, name);
                return false;
            }
            mPictures << name;
            // Stored under the name used in the text, which is how the layout asks for it.
            mDocument->addResource(QTextDocument::ImageResource, QUrl(name), image);
            // Wide pictures are reduced to the limit and small ones keep their size. The height
            // shrinks by the same factor, so the proportions stay; the division is possible
            // because a null image was refused above.
            const qreal width = qMin<qreal>(image.width(), kPictureWidth);
            picture.setWidth(width);
            picture.setHeight(image.height() * width / image.width());
            QTextCursor on(mDocument.get());
            on.setPosition(fragment.position());
            // The selection covers the whole fragment, so the new size applies to each character
            // that shares this format.
            on.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            on.setCharFormat(picture);
        }
    }
    // A picture used twice is listed, and later copied, once.
    mPictures.removeDuplicates();

    // Tables: thin grey rules, a little room in the cells.
    for (QTextFrame* frame : mDocument->rootFrame()->childFrames()) {
        // Only tables directly in the root frame are reached; the cast gives null for other
        // frames.
        if (auto* table = qobject_cast<QTextTable*>(frame)) {
            // Starts from the table's present format so that settings not named here are kept.
            QTextTableFormat format = table->format();
            format.setBorder(0.5);
            format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
            format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
            format.setBorderBrush(QColor(0xA0, 0xA0, 0xA0));
            format.setBorderCollapse(false);
            format.setCellPadding(3);
            format.setCellSpacing(0);
            format.setBottomMargin(6);
            table->setFormat(format);
        }
    }
    return true;
}

// The document stays owned by this object. The pointer is null before the first load, and the next
// load that gets past opening its file destroys the document it points to.
const QTextDocument* ManualDocument::document() const
{
    return mDocument.get();
}

QList<ManualDocument::Section> ManualDocument::sections() const
{
    return mSections;
}

// Names as written in the manual, in the order of their first use.
QStringList ManualDocument::pictures() const
{
    return mPictures;
}

namespace {

// What is rendered: title page, contents and the manual with numbered
// headings. `pages` gives the page of each anchor for the contents of the
// PDF (empty: none yet); the HTML contents link to the headings instead.
std::unique_ptr<QTextDocument> renderedDocument(const QTextDocument& manual, const QList<ManualDocument::Section>& sections,
                                                const ManualDocument::Cover& cover, bool pdf,
                                                const QHash<QString, int>& pages, qreal textWidth)
{
    auto out = std::make_unique<QTextDocument>();
    // The margins of the PDF come from the page layout of the writer; a margin here would be added
    // to them.
    out->setDocumentMargin(0);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSize(kBodyPoints);
    out->setDefaultFont(font);
    // A word longer than the line (a command, a JSON message) is broken.
    QTextOption wrapping = out->defaultTextOption();
    wrapping.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    out->setDefaultTextOption(wrapping);
    out->setMetaInformation(QTextDocument::DocumentTitle, cover.title + QStringLiteral(" - ") + cover.subtitle);

    QTextCursor cursor(out.get());
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    QTextCharFormat large;
    large.setFontPointSize(26);
    large.setFontWeight(QFont::Bold);
    large.setAnchor(true);
    // Gives links a target for the top of the document.
    large.setAnchorNames({QStringLiteral("_top")});
    QTextCharFormat medium;
    medium.setFontPointSize(16);
    QTextCharFormat plain;

    QTextBlockFormat titleBlock = centred;
    titleBlock.setTopMargin(pdf ? 220 : 12);
    // A new document already has one empty block, so the title formats that one and the later
    // lines insert their own.
    cursor.setBlockFormat(titleBlock);
    cursor.insertText(cover.title, large);
    QTextBlockFormat subtitleBlock = centred;
    subtitleBlock.setTopMargin(24);
    cursor.insertBlock(subtitleBlock, medium);
    cursor.insertText(cover.subtitle, medium);
    cursor.insertBlock(subtitleBlock, plain);
    cursor.insertText(cover.version, plain);

    // Contents: chapters and their sections.
    QTextBlockFormat contentsHeading;
    // Marked as a heading but given no anchor, so writePdf() finds no page entry for it. It also
    // lies before the start of the body, so it gets no number.
    contentsHeading.setHeadingLevel(1);
    contentsHeading.setPageBreakPolicy(pdf ? QTextFormat::PageBreak_AlwaysBefore : QTextFormat::PageBreak_Auto);
    contentsHeading.setTopMargin(pdf ? 0 : 24);
    contentsHeading.setBottomMargin(12);
    QTextCharFormat contentsTitle;
    contentsTitle.setFontPointSize(18);
    contentsTitle.setFontWeight(QFont::Bold);
    cursor.insertBlock(contentsHeading, contentsTitle);
    cursor.insertText(QStringLiteral("Contents"), contentsTitle);
    QList<int> counters;
    for (const ManualDocument::Section& section : sections) {
        // Counts the same headings in the same order as the loop over the body below, so the
        // numbers here match those in the text.
        const QString number = sectionNumber(counters, section.level);
        if (section.level > 2)
            continue;
        // Sections after a tab; in the PDF the page at the right margin.
        QTextBlockFormat entry;
        entry.setTopMargin(section.level == 1 ? 6 : 0);
        // The first stop indents sections by 24; chapters start without a tab.
        QList<QTextOption::Tab> tabs = {QTextOption::Tab(24, QTextOption::LeftTab)};
        if (pdf)
            tabs << QTextOption::Tab(textWidth, QTextOption::RightTab);
        entry.setTabPositions(tabs);
        const QString indent = section.level == 1 ? QString() : QStringLiteral("\t");
        QTextCharFormat text;
        text.setFontWeight(section.level == 1 ? QFont::Bold : QFont::Normal);
        cursor.insertBlock(entry, text);
        if (pdf) {
            // Page 0 stands for not yet known. The three zeros then hold the place, so that the
            // first layout comes close to the final one.
            const int page = pages.value(section.anchor, 0);
            cursor.insertText(indent + number + QStringLiteral("  ") + section.title + QLatin1Char('\t')
                                  + (page > 0 ? QString::number(page) : QStringLiteral("000")),
                              text);
        } else {
            QTextCharFormat link = text;
            link.setAnchor(true);
            // Leads to the anchor that load() put on the heading.
            link.setAnchorHref(QLatin1Char('#') + section.anchor);
            link.setForeground(QColor(0x1A, 0x4F, 0x9C));
            cursor.insertText(indent, text);
            cursor.insertText(number + QStringLiteral("  ") + section.title, link);
        }
    }

    // The first block of the manual takes the place of a new one, and its
    // format is set again after the insertion.
    cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
    // Everything added so far lies before this position, so it still marks the start of the manual
    // after the insertions below.
    const int bodyStart = cursor.position();
    cursor.insertFragment(QTextDocumentFragment(&manual));
    // Brings back the heading level and page break of a manual that opens with a chapter; the
    // numbering below reads the level from here.
    QTextCursor(out->findBlock(bodyStart)).setBlockFormat(manual.firstBlock().blockFormat());
    // The pictures of the manual.
    for (QTextBlock block = manual.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.isImageFormat()) {
                const QUrl name(format.toImageFormat().name());
                // The inserted fragment holds only the names of the pictures, so the image data is
                // handed over separately under the same names.
                out->addResource(QTextDocument::ImageResource, name,
                                 manual.resource(QTextDocument::ImageResource, name));
            }
        }
    }

    // Numbered headings.
    counters.clear();
    // Starts at the body to leave out the heading of the contents. Level 4 and deeper headings
    // come back with an empty number and stay as they are.
    for (QTextBlock block = out->findBlock(bodyStart); block.isValid(); block = block.next()) {
        const int level = block.blockFormat().headingLevel();
        if (level == 0)
            continue;
        const QString number = sectionNumber(counters, level);
        if (number.isEmpty())
            continue;
        // In the format of the heading's text.
        QTextCursor heading(block);
        // A cursor reports the format of the character before it, so it has to stand behind the
        // first letter to get the heading's format. The number then takes over the anchor as well,
        // and links lead to the number.
        heading.movePosition(QTextCursor::NextCharacter);
        const QTextCharFormat format = heading.charFormat();
        heading.movePosition(QTextCursor::StartOfBlock);
        heading.insertText(number + QStringLiteral("  "), format);
    }
    return out;
}

} // namespace

// Lays the document out until the page numbers in the contents are right, then paints it page by
// page as slices of one long document.
bool ManualDocument::writePdf(const QString& path, const Cover& cover, QString* error) const
{
    QPdfWriter writer(path);
    writer.setResolution(kResolution);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm), QPageLayout::Millimeter));
    writer.setTitle(cover.title + QStringLiteral(" - ") + cover.subtitle);
    writer.setCreator(cover.title);
    QPainter painter;
    if (!painter.begin(&writer)) {
        *error = QStringLiteral("%1 cannot be written").arg(path);
        return false;
    }
    const qreal dotsPerMm = kResolution / 25.4;
    // Whole device pixels: the layout breaks the pages there.
    const qreal pageWidth = writer.width();
    // The text area is shortened by the footer strip. A4 leaves 257 mm between the margins, about
    // 3035 dots, of which about 2940 remain.
    const qreal pageHeight = std::floor(writer.height() - kFooterMm * dotsPerMm);
    // Device pixels per document pixel.
    const qreal scale = qreal(kResolution) / 96;

    // Laid out once for the page of each heading, then with those pages in
    // the contents (a few passes until they stay the same).
    QHash<QString, int> pages;
    std::unique_ptr<QTextDocument> out;
    // The first pass has no pages and only finds them; the second shows them and usually finds the
    // same ones, which ends the loop with a document whose contents are right. At most three
    // layouts are made.
    for (int pass = 0; pass < 3; ++pass) {
        // Tab stops are given in document pixels of 1/96 inch, so the width in dots is divided by
        // 3.125.
        out = renderedDocument(*mDocument, mSections, cover, true, pages, pageWidth / scale);
        // Makes the layout measure at the writer's resolution, which is why the page size below is
        // in its dots.
        out->documentLayout()->setPaintDevice(&writer);
        out->setPageSize(QSizeF(pageWidth, pageHeight));
        QHash<QString, int> found;
        for (QTextBlock block = out->begin(); block.isValid(); block = block.next()) {
            if (block.blockFormat().headingLevel() == 0)
                continue;
            // The first line: a page break moves it, not the block's top.
            // (Asking for the block's rectangle lays the document out so far.)
            out->documentLayout()->blockBoundingRect(block);
            const QTextLayout* layout = block.layout();
            // The line's position is relative to the layout, so both are added. The page follows
            // by division: with pages of 2940 dots a line at 6000 is on page 6000 / 2940 = 2.04,
            // cut to 2, plus 1, which is page 3.
            const qreal top = layout->position().y() + (layout->lineCount() > 0 ? layout->lineAt(0).y() : 0);
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                for (const QString& name : it.fragment().charFormat().anchorNames())
                    found.insert(name, int(top / pageHeight) + 1);
            }
        }
        if (found == pages)
            break;
        pages = found;
    }

    const int pageCount = out->pageCount();
    QFont footerFont(QStringLiteral("DejaVu Sans"));
    footerFont.setPointSize(8);
    for (int page = 0; page < pageCount; ++page) {
        // The writer starts with its first page open, so a new one is needed only from the second
        // on.
        if (page > 0)
            writer.newPage();
        painter.save();
        const QRectF clip(0, page * pageHeight, pageWidth, pageHeight);
        // Set before the shift, so it is in page coordinates and keeps lines of the next page out
        // of the footer strip.
        painter.setClipRect(QRectF(0, 0, pageWidth, pageHeight));
        // Moves the slice of this page up to the top. The restore below undoes shift and clip, so
        // the footer can use page coordinates again.
        painter.translate(0, -page * pageHeight);
        QAbstractTextDocumentLayout::PaintContext context;
        // The same slice in document coordinates, which spares the layout from drawing blocks of
        // other pages.
        context.clip = clip;
        out->documentLayout()->draw(&painter, context);
        painter.restore();
        // The title page has no footer but is counted, so the printed numbers agree with the
        // contents.
        if (page > 0) {
            painter.setFont(footerFont);
            painter.setPen(QColor(0x60, 0x60, 0x60));
            painter.drawText(QRectF(0, pageHeight, pageWidth, kFooterMm * dotsPerMm), Qt::AlignCenter,
                             QStringLiteral("%1  -  %2").arg(cover.title).arg(page + 1));
        }
    }
    // Ending the painter completes the file, so success is reported only after it.
    if (!painter.end()) {
        *error = QStringLiteral("%1 cannot be written").arg(path);
        return false;
    }
    return true;
}

// Writes the HTML file and puts the pictures beside it, under the same relative names as in the
// manual, so that its references find them.
bool ManualDocument::writeHtml(const QString& path, const Cover& cover, QString* error) const
{
    // The page table and the text width are read only for the PDF, so they are left empty here.
    std::unique_ptr<QTextDocument> out = renderedDocument(*mDocument, mSections, cover, false, {}, 0);
    const QDir folder = QFileInfo(path).absoluteDir();
    for (const QString& picture : mPictures) {
        const QString target = folder.filePath(picture);
        // A picture name may contain subfolders, which have to exist before the copy.
        QDir().mkpath(QFileInfo(target).absolutePath());
        // QFile::copy() does not overwrite, so a copy from an earlier run has to go first; if
        // there is none, the failed removal does no harm.
        QFile::remove(target);
        if (!QFile::copy(QDir(mFolder).filePath(picture), target)) {
            *error = QStringLiteral("%1 cannot be written").arg(target);
            return false;
        }
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(out->toHtml().toUtf8()) < 0) {
        *error = QStringLiteral("%1 cannot be written: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}
