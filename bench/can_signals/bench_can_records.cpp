// Times writing and reading received-frame records (version 2 layout) through
// a QBuffer for 1/8, 1/4, 1/2 and all of the largest count, so that the cost
// per record shows whether it stays constant.
//
//   bench_can_records [largest count]     (default: 1000000)

#include "canrxmessage.h"

#include <QBuffer>
#include <QDataStream>
#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>

namespace {

// Each run streams frames made by frame() into one byte array, then reads the same bytes back and
// fails if the number of records differs; main stops at the first failing count. A frame depends
// on its index alone, so runs of the same count write equal data. The lengths below are used in
// turn, and 19 frames in a row carry 276 payload bytes.
const quint8 lengths[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 8, 8, 8, 12, 16, 20, 24, 32, 48, 64};

CAN::CanRxMessage frame(qint64 i)
{
    CAN::CanRxMessage rx;
    rx.msgNumber = qint32(i);
    // The index counts milliseconds: 1234567 becomes 1234 and 567000.
    rx.timeStamp = CanTimeStamp(int(i / 1000), int(i % 1000) * 1000);
    rx.message.id = quint32(0x100 + i % 2000);
    rx.message.length = lengths[i % (sizeof(lengths) / sizeof(lengths[0]))];
    for (int b = 0; b < rx.message.length; ++b)
        rx.message.data[b] = uchar(i + b);
    return rx;
}

bool run(qint64 count)
{
    QByteArray bytes;
    QElapsedTimer timer;
    timer.start();
    {
        // The buffer and stream end with this block, before the write time is taken and the bytes
        // are opened for reading.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QDataStream out(&buffer);
        for (qint64 i = 0; i < count; ++i)
            out << frame(i);
    }
    const qint64 writeNs = timer.nsecsElapsed();

    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QDataStream in(&buffer);
    qint64 read = 0;
    qint64 payloadSum = 0;
    timer.restart();
    CAN::CanRxMessage rx;
    while (!in.atEnd()) {
        in >> rx;
        // A record cut short sets the status, so it is not counted and the comparison below fails.
        if (in.status() != QDataStream::Ok)
            break;
        payloadSum += rx.message.length;
        ++read;
    }
    const qint64 readNs = timer.nsecsElapsed();
    if (read != count) {
        std::fprintf(stderr, "read %lld of %lld records\n", qlonglong(read), qlonglong(count));
        return false;
    }
    std::printf("%9lld records  %10lld bytes  write %8.1f ms (%6.1f ns/record)  read %8.1f ms (%6.1f ns/record)"
                "  payload %lld\n",
                qlonglong(count), qlonglong(bytes.size()), writeNs / 1e6, double(writeNs) / double(count),
                readNs / 1e6, double(readNs) / double(count), qlonglong(payloadSum));
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // Text that is no number gives 0 and ends in the usage message. From 8 on, the smallest count
    // is at least 1, so the divisions per record hold.
    const qint64 largest = argc > 1 ? std::atoll(argv[1]) : 1000000;
    if (largest < 8) {
        std::fprintf(stderr, "usage: bench_can_records [largest count >= 8]\n");
        return 2;
    }
    for (qint64 count : {largest / 8, largest / 4, largest / 2, largest}) {
        if (!run(count))
            return 1;
    }
    return 0;
}
