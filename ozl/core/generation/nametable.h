#pragma once

#include <QStringView>

#include <algorithm>
#include <cstring>
#include <vector>

// Names and a value per name, for the tens of thousands of names of one
// generated file (defines, declarations): the characters of all names are kept in one buffer and
// the entries in one open table, so that neither entering a name nor
// dropping the table touches the heap once per name. A name may be given in
// two parts (a prefix and the rest); it is the same name as the two joined.
//
// References to values stay valid until the next name is entered.
template <typename T>
class NameTable
{
public:
    // Room for about `names` names of `characters` characters in all.
    void reserve(qsizetype names, qsizetype characters)
    {
        mCharacters.reserve(size_t(characters));
        if (names * 4 > qsizetype(mSlots.size()) * 3)
            rehash(roundUp(names * 4 / 3 + 1));
    }

    // The value of `first` + `second`; a name that is not there yet is
    // entered with T(), and `entered` (when given) tells which it was.
    T& get(QStringView first, QStringView second = {}, bool* entered = nullptr)
    {
        // At most three quarters of the slots are taken.
        if ((mCount + 1) * 4 > qsizetype(mSlots.size()) * 3)
            rehash(roundUp((mCount + 1) * 2));
        const quint32 hash = hashOf(first, second);
        const size_t mask = mSlots.size() - 1;
        for (size_t at = hash & mask;; at = (at + 1) & mask) {
            Slot& slot = mSlots[at];
            if (slot.size < 0) {
                slot.hash = hash;
                slot.offset = quint32(mCharacters.size());
                slot.size = qint32(first.size() + second.size());
                mCharacters.insert(mCharacters.end(), first.utf16(), first.utf16() + first.size());
                mCharacters.insert(mCharacters.end(), second.utf16(), second.utf16() + second.size());
                slot.value = T();
                ++mCount;
                if (entered)
                    *entered = true;
                return slot.value;
            }
            if (slot.hash == hash && equals(slot, first, second)) {
                if (entered)
                    *entered = false;
                return slot.value;
            }
        }
    }
    T& get(QStringView name, bool* entered) { return get(name, {}, entered); }

    bool contains(QStringView first, QStringView second = {}) const
    {
        if (mSlots.empty())
            return false;
        const quint32 hash = hashOf(first, second);
        const size_t mask = mSlots.size() - 1;
        for (size_t at = hash & mask;; at = (at + 1) & mask) {
            const Slot& slot = mSlots[at];
            if (slot.size < 0)
                return false;
            if (slot.hash == hash && equals(slot, first, second))
                return true;
        }
    }

    qsizetype size() const { return mCount; }

    // Drops every name and frees the room.
    void clear()
    {
        std::vector<char16_t>().swap(mCharacters);
        std::vector<Slot>().swap(mSlots);
        mCount = 0;
    }

private:
    struct Slot
    {
        quint32 hash = 0;
        quint32 offset = 0;  // in mCharacters
        qint32 size = -1;    // -1: free
        T value = T();
    };

    static size_t roundUp(qsizetype wanted)
    {
        size_t size = 16;
        while (qsizetype(size) < wanted)
            size *= 2;
        return size;
    }

    static quint32 hashOf(QStringView first, QStringView second)
    {
        // FNV-1a over the characters of both parts.
        quint64 hash = 0xcbf29ce484222325ull;
        for (const QStringView part : { first, second }) {
            for (const QChar c : part)
                hash = (hash ^ c.unicode()) * 0x100000001b3ull;
        }
        return quint32(hash ^ (hash >> 32));
    }

    bool equals(const Slot& slot, QStringView first, QStringView second) const
    {
        if (slot.size != first.size() + second.size())
            return false;
        const char16_t* stored = mCharacters.data() + slot.offset;
        const auto same = [](const char16_t* at, QStringView part) {
            return part.isEmpty() || std::memcmp(at, part.utf16(), size_t(part.size()) * sizeof(char16_t)) == 0;
        };
        return same(stored, first) && same(stored + first.size(), second);
    }

    void rehash(size_t size)
    {
        std::vector<Slot> old(size);
        old.swap(mSlots);
        const size_t mask = size - 1;
        for (Slot& slot : old) {
            if (slot.size < 0)
                continue;
            size_t at = slot.hash & mask;
            while (mSlots[at].size >= 0)
                at = (at + 1) & mask;
            mSlots[at] = std::move(slot);
        }
    }

    std::vector<char16_t> mCharacters;
    std::vector<Slot> mSlots;
    qsizetype mCount = 0;
};
