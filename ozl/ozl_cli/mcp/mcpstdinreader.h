#ifndef MCPSTDINREADER_H
#define MCPSTDINREADER_H

#include <QByteArray>
#include <QMutex>
#include <QThread>
#include <QWaitCondition>

#include <cstdio>

// Reads standard input line by line in its own thread and hands each line,
// trimmed, to the main thread. While not ready (during a generation) it
// reads no further line; a read already waiting still delivers its line.
class MCPStdinReader : public QThread
{
    Q_OBJECT

public:
    explicit MCPStdinReader(QObject* parent = nullptr);
    ~MCPStdinReader() override;

    // Reads from `input` instead of stdin; call before start().
    void setInput(FILE* input);
    // Called from the main thread.
    void setReady(bool ready);

signals:
    void lineReceived(QByteArray line);

protected:
    void run() override;

private:
    QMutex mMutex;
    QWaitCondition mCondition;
    bool mReady = true;
    FILE* mInput = stdin;
};

#endif // MCPSTDINREADER_H
