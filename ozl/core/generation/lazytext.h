#pragma once

// A text made by the first call that needs it, then kept: the names that
// check messages put together are made for the rows that give a message
// only, and most rows give none.
//
//   LazyText hex([value] { return hex4(value); });
//   if (bad) report(tr("... 0x%1 ...").arg(hex()));

#include <QString>

#include <utility>

template <typename Make>
class LazyText
{
public:
    explicit LazyText(Make make)
        : mMake(std::move(make))
    {
    }

    const QString& operator()()
    {
        if (!mMade) {
            mText = mMake();
            mMade = true;
        }
        return mText;
    }

private:
    Make mMake;
    QString mText;
    bool mMade = false;
};
