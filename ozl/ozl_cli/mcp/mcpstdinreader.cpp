/*
 * Blocks in getline() on its own thread and emits lineReceived for each line until the input ends
 * or fails, passing the gate guarded by mMutex before each read.
 */
#include "mcpstdinreader.h"

#include <QMutexLocker>

#include <cstdlib>

MCPStdinReader::MCPStdinReader(QObject* parent)
    : QThread(parent)
{
}

MCPStdinReader::~MCPStdinReader() = default;

void MCPStdinReader::setInput(FILE* input)
{
    mInput = input;
}

void MCPStdinReader::setReady(bool ready)
{
    QMutexLocker locker(&mMutex);
    mReady = ready;
    if (ready)
        mCondition.wakeAll();
}

void MCPStdinReader::run()
{
    char* buffer = nullptr;
    size_t capacity = 0;
    for (;;) {
        {
            QMutexLocker locker(&mMutex);
            // Tested in a loop because a wait can also end without a wake-up call.
            while (!mReady)
                mCondition.wait(&mMutex);
        }
        const ssize_t length = ::getline(&buffer, &capacity, mInput);
        if (length < 0)
            break;
        emit lineReceived(QByteArray(buffer, int(length)).trimmed());
    }
    std::free(buffer);
}
