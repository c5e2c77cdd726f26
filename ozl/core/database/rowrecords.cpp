#include "rowrecords.h"

#include <algorithm>
#include <cstring>

namespace {

thread_local RowRecords::TextPool* tl_rowTextPool = nullptr;

} // namespace

namespace RowRecords {

TextPool::TextPool()
    : mSlots(new Slot[Slots])
    , mOuter(tl_rowTextPool)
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
    const qsizetype size = utf8.size();
    if (size == 0 || size > LongestPooled)
        return QString::fromUtf8(utf8);
    // Eight bytes at a time: the hash, and whether any byte is beyond ASCII
    // (such texts are not pooled).
    const char* bytes = utf8.data();
    quint64 hash = quint64(size);
    quint64 high = 0;
    for (qsizetype at = 0; at < size; at += 8) {
        quint64 word = 0;
        std::memcpy(&word, bytes + at, std::size_t(std::min<qsizetype>(8, size - at)));
        high |= word;
        hash = (hash ^ word) * 0x9E3779B97F4A7C15ull;
        hash ^= hash >> 29;
    }
    if (high & 0x8080808080808080ull)
        return QString::fromUtf8(utf8);
    Slot& slot = mSlots[(hash >> 20) % Slots];
    if (slot.hash == hash && slot.text.size() == size && QStringView(slot.text) == QLatin1StringView(bytes, size))
        return slot.text;
    slot.text = QString::fromLatin1(bytes, size);
    slot.hash = hash;
    return slot.text;
}

} // namespace RowRecords
