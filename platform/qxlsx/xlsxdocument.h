#pragma once

#include "qxlsx_global.h"
#include "xlsxcell.h"
#include "xlsxcellrange.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QuaZip;
class QXmlStreamReader;

namespace QXlsx {

// Reads an XLSX workbook (read only): its sheet names, the shared strings
// and the cells of the selected worksheet.
//
// The constructor opens the package; load() tells whether that worked and
// errorString() why not. selectSheet() reads one worksheet, after which
// dimension() and cellAt() describe it. A damaged or hostile file (not a zip
// archive, missing or malformed parts, cells outside the sheet limits,
// parts or a whole workbook that expand beyond the read limits) gives an
// error, never a hang: everything read is bounded by limits(), each part and
// the workbook as a whole, and so is the memory a document takes.
class QXLSX_EXPORT Document : public QObject
{
    Q_OBJECT

public:
    // The defaults hold the largest tables the importers read (some ten
    // megabytes of XML, a million cells) several times over; reading up to
    // them takes a few hundred megabytes of memory at most.
    struct Limits
    {
        // Uncompressed bytes read from one part of the package.
        qint64 partBytes = qint64(128) * 1024 * 1024;
        // Uncompressed bytes read from all parts together, over the life
        // of the document (every sheet selected counts).
        qint64 workbookBytes = qint64(128) * 1024 * 1024;
        // Cells of one worksheet, and entries of the shared strings.
        qint64 cells = 2 * 1024 * 1024;
        // Shared strings and the cells of every sheet read, together.
        qint64 workbookCells = 2 * 1024 * 1024;
    };

    // The largest sheet a workbook can hold.
    static constexpr int MaxRows = 1048576;
    static constexpr int MaxColumns = 16384;

    explicit Document(const QString& xlsxName, QObject* parent = nullptr);
    // Opens the package with other read limits.
    Document(const QString& xlsxName, const Limits& limits, QObject* parent = nullptr);
    ~Document() override;

    // Whether the package was opened and its workbook read.
    bool load() const;
    QString errorString() const { return mError; }
    Limits limits() const { return mLimits; }

    QStringList sheetNames() const;
    // Makes the named worksheet current. False when the workbook has no sheet
    // of that name (errorString() stays empty) or when the sheet cannot be
    // read (errorString() says why; the sheet then has no cells).
    bool selectSheet(const QString& name);
    QString currentSheetName() const { return mCurrentSheet; }

    // The used range of the current sheet: from its first to its last cell.
    CellRange dimension() const;
    // The cell at a 1-based row and column; null when it does not exist.
    const Cell* cellAt(int row, int column) const;

private:
    struct Sheet
    {
        QString name;
        QString part;
    };

    void open(const QString& xlsxName);
    bool readPart(const QString& part, const std::function<bool(QXmlStreamReader&)>& parse,
                  bool optional = false);
    bool readRelationships(const QString& part, QHash<QString, QString>& targets,
                           QHash<QString, QString>* typedTargets, bool optional);
    bool readWorkbook(const QString& part, const QHash<QString, QString>& relationships);
    bool readSharedStrings(QXmlStreamReader& xml);
    bool readSheet(QXmlStreamReader& xml);
    bool fail(const QString& message);
    // Counts one more shared string or cell against the workbook's limit;
    // false, with the reader stopped, beyond it.
    bool countCell(QXmlStreamReader& xml);

    static quint64 key(int row, int column) { return (quint64(row) << 16) | quint64(column); }

    QString mPath;
    Limits mLimits;
    std::unique_ptr<QuaZip> mZip;
    bool mLoaded = false;
    QString mError;
    QList<Sheet> mSheets;
    QStringList mSharedStrings;
    QString mCurrentSheet;
    QHash<quint64, Cell> mCells;
    CellRange mDimension;
    // What the document has read so far, against the workbook limits.
    qint64 mBytesRead = 0;
    qint64 mCellsRead = 0;
    // Set when a workbook limit stopped the reading of a part.
    QString mLimitError;
};

} // namespace QXlsx
