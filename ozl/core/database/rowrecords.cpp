#include "rowrecords.h"

namespace {

thread_local RowRecords::TextPool* tl_rowTextPool = nullptr;

} // namespace

namespace RowRecords {

TextPool::TextPool()
    : mOuter(tl_rowTextPool)
{
    tl_rowTextPool = this;
}

TextPool::~TextPool()
{
    tl_rowTextPool = mOuter;
}

TextPool* TextPool::current()
{
    return tl_rowTextPool;
}

QString TextPool::text(QByteArrayView utf8)
{
    // An empty text keeps the form QString::fromUtf8 gives it.
    if (utf8.isEmpty() || utf8.size() > LongestPooled)
        return QString::fromUtf8(utf8);
    const QByteArray key = QByteArray::fromRawData(utf8.data(), utf8.size());
    const auto found = mTexts.constFind(key);
    if (found != mTexts.cend())
        return *found;
    QString text = QString::fromUtf8(utf8);
    if (mTexts.size() < MostEntries)
        mTexts.insert(utf8.toByteArray(), text);
    return text;
}

} // namespace RowRecords
