// Times replayed receptions over 2,000 cycle testers: 1/4, 1/2 and all of the
// largest count of receptions (default 1,000,000), each fed to its tester with
// setNewMsgReference and handleItemTimeStamp, then once more in live mode.
// Every tester has its own cycle (100 to 1,000 ms, some jitter, a few
// irregular extra frames) and every tenth one falls silent halfway, so the
// run covers learning, irregularity and loss. The cost per reception should
// stay constant.
//
//   bench_cyclic_tester [largest count] [testers]     (default: 1000000 2000)

#include "canrxmessage.h"
#include "cyclicoccurrencetester.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

struct Item
{
    qint64 cycleMs = 100;
    qint64 nextMs = 0;
    bool silentLater = false;
};

bool run(qint64 receptions, int testerCount, bool live)
{
    CAN::CanRxMessage::setLiveMode(live);
    std::vector<std::unique_ptr<CyclicOccurrenceTester>> testers;
    std::vector<Item> items(static_cast<size_t>(testerCount));
    int lost = 0;
    int cyclic = 0;
    for (int t = 0; t < testerCount; ++t) {
        testers.push_back(std::make_unique<CyclicOccurrenceTester>());
        items[size_t(t)].cycleMs = 100 + (t % 10) * 100;
        items[size_t(t)].nextMs = t % 97;
        items[size_t(t)].silentLater = t % 10 == 3;
        QObject::connect(testers.back().get(), &CyclicOccurrenceTester::sigItemLost, [&lost] { ++lost; });
        QObject::connect(testers.back().get(), &CyclicOccurrenceTester::sigNewItemState,
                         [&cyclic](CAN::CyclicState state) {
                             if (state == CAN::CS_Cyclic)
                                 ++cyclic;
                         });
    }

    QElapsedTimer timer;
    timer.start();
    const qint64 perTester = receptions / testerCount;
    for (qint64 round = 0; round < perTester; ++round) {
        for (int t = 0; t < testerCount; ++t) {
            Item& item = items[size_t(t)];
            const qint64 jitter = (round * 7 + t) % 11 - 5;
            qint64 ms = item.nextMs + jitter;
            if (round % 50 == 49)
                ms = item.nextMs - item.cycleMs / 2; // an extra frame between two cycles
            else
                item.nextMs += item.cycleMs;
            if (item.silentLater && round > perTester / 2)
                ms += 20000; // gone quiet: only the bus time moves on
            const CanTimeStamp stamp(int(ms / 1000), int(ms % 1000) * 1000);
            CyclicOccurrenceTester& tester = *testers[size_t(t)];
            tester.setNewMsgReference(stamp, uint(round));
            if (!(item.silentLater && round > perTester / 2))
                tester.handleItemTimeStamp(stamp, uint(round));
        }
    }
    const qint64 ns = timer.nsecsElapsed();
    const qint64 done = perTester * testerCount;
    std::printf("%-6s %9lld receptions over %d testers  %8.1f ms  %6.1f ns/reception  (%d cyclic reports, %d lost)\n",
                live ? "live" : "replay", qlonglong(done), testerCount, ns / 1e6, double(ns) / double(done), cyclic,
                lost);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const qint64 largest = argc > 1 ? std::atoll(argv[1]) : 1000000;
    const int testerCount = argc > 2 ? std::atoi(argv[2]) : 2000;
    if (testerCount < 1 || largest < 4 * qint64(testerCount)) {
        std::fprintf(stderr, "usage: bench_cyclic_tester [largest count >= 4 x testers] [testers >= 1]\n");
        return 2;
    }
    for (qint64 count : {largest / 4, largest / 2, largest})
        run(count, testerCount, false);
    run(largest, testerCount, true);
    return 0;
}
