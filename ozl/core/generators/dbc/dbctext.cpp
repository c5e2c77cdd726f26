#include "dbctext.h"

#include <QStringDecoder>

namespace {

// The characters of the bytes 0x80 to 0x9F in Windows-1252. The five bytes
// without a character there read as the C1 controls of the same number, as
// Windows reads them, so that they are written back as they came.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// The Windows-1252 byte of a character; -1 when it has none.
int windows1252Byte(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    for (int i = 0; i < 32; ++i) {
        if (kHighControls[i] == c)
            return 0x80 + i;
    }
    return -1;
}

} // namespace

namespace DbcText {

QString decode(const QByteArray& bytes)
{
    QByteArray data = bytes;
    if (data.startsWith("\xEF\xBB\xBF"))
        data.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    const QString text = utf8.decode(data);
    if (!utf8.hasError())
        return text;
    QString latin;
    latin.resize(data.size());
    QChar* out = latin.data();
    for (const char byte : qAsConst(data)) {
        const uchar b = uchar(byte);
        *out++ = QChar(b >= 0x80 && b < 0xA0 ? kHighControls[b - 0x80] : char16_t(b));
    }
    return latin;
}

bool fitsWindows1252(QStringView text)
{
    for (const QChar c : text) {
        if (windows1252Byte(c.unicode()) < 0)
            return false;
    }
    return true;
}

QByteArray encode(const QString& text)
{
    if (!fitsWindows1252(text))
        return text.toUtf8();
    QByteArray bytes;
    bytes.resize(text.size());
    char* out = bytes.data();
    for (const QChar c : text)
        *out++ = char(windows1252Byte(c.unicode()));
    return bytes;
}

bool isFillerName(const QString& name)
{
    // An ASCII name is matched without Qt's case folding.
    const auto lower = [](char16_t c) { return c >= 'A' && c <= 'Z' ? char16_t(c + ('a' - 'A')) : c; };
    const auto at = [&](qsizetype from, const char* word, qsizetype length) {
        for (qsizetype k = 0; k < length; ++k) {
            if (lower(name.at(from + k).unicode()) != char16_t(word[k]))
                return false;
        }
        return true;
    };
    bool ascii = true;
    for (const QChar c : name)
        ascii = ascii && c.unicode() < 0x80;
    if (ascii) {
        if (name.size() == 7 && at(0, "padding", 7))
            return true;
        for (qsizetype i = 0; i + 5 <= name.size(); ++i) {
            if (at(i, "dummy", 5))
                return true;
        }
        return false;
    }
    return name.compare(QLatin1String("padding"), Qt::CaseInsensitive) == 0
        || name.contains(QLatin1String("dummy"), Qt::CaseInsensitive);
}

} // namespace DbcText
