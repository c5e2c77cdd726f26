#include "runshare.h"

std::shared_ptr<const void> RunShare::value(const char* key,
                                            const std::function<std::shared_ptr<const void>()>& make)
{
    std::shared_ptr<Entry> entry;
    {
        QMutexLocker locker(&mMutex);
        std::shared_ptr<Entry>& slot = mEntries[QByteArray(key)];
        if (!slot)
            slot = std::make_shared<Entry>();
        entry = slot;
    }
    // Only the entry is held while it is made: other values can be made
    // and read meanwhile.
    QMutexLocker locker(&entry->mutex);
    if (!entry->made) {
        entry->value = make();
        entry->made = true;
    }
    return entry->value;
}
