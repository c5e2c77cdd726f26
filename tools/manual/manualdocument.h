#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QTextDocument>

#include <memory>

// The user manual: a Markdown file with pictures beside it, read into a
// QTextDocument and written as PDF (title page, contents with page numbers,
// numbered chapters, page numbers) and as HTML for the help viewer.
//
// Beyond Qt's GitHub Markdown, a heading may end in "{#Name}": the anchor
// the help viewer scrolls to. Every other heading gets an anchor made of its
// text. Pictures are named relative to the Markdown file and shown at most
// as wide as the text of a page.
class ManualDocument
{
public:
    struct Section
    {
        int level = 0;
        QString title;
        QString anchor;
    };

    // The title page: the program's names and version.
    struct Cover
    {
        QString title;
        QString subtitle;
        QString version;
    };

    ManualDocument();
    ~ManualDocument();

    // False, with the reason in `error`, when the file cannot be read, a
    // picture it names is missing or two headings share an anchor.
    bool load(const QString& markdownPath, QString* error);

    // The document as read, before anything is added for rendering.
    const QTextDocument* document() const;
    QList<Section> sections() const;
    // The picture files the manual shows, relative to its folder.
    QStringList pictures() const;

    // Writes the PDF; false with the reason when the file cannot be written.
    bool writePdf(const QString& path, const Cover& cover, QString* error) const;
    // Writes the HTML (contents with links, numbered chapters) and copies
    // the pictures into the folder of `path` under their relative names.
    bool writeHtml(const QString& path, const Cover& cover, QString* error) const;

    // Text width of a PDF page in the pixels of the document (96 per inch):
    // no picture is shown wider.
    static constexpr int kPictureWidth = 640;

private:
    std::unique_ptr<QTextDocument> mDocument;
    QString mFolder;
    QList<Section> mSections;
    QStringList mPictures;
};
