#pragma once

#include <QByteArray>
#include <QHash>
#include <QMutex>

#include <functional>
#include <memory>

// What several jobs of one generation run derive alike from the run's
// snapshot, made once: by whichever job asks for it first, while the others
// that ask for it meanwhile wait. A value is not changed once made (the jobs
// read it side by side) and stays until the last holder of the share lets
// it go.
class RunShare
{
public:
    template <typename T>
    std::shared_ptr<const T> get(const char* key, const std::function<std::shared_ptr<const T>()>& make)
    {
        return std::static_pointer_cast<const T>(
                value(key, [&make]() -> std::shared_ptr<const void> { return make(); }));
    }

private:
    struct Entry
    {
        QMutex mutex;
        bool made = false;
        std::shared_ptr<const void> value;
    };
    std::shared_ptr<const void> value(const char* key, const std::function<std::shared_ptr<const void>()>& make);

    QMutex mMutex;
    QHash<QByteArray, std::shared_ptr<Entry>> mEntries;
};
