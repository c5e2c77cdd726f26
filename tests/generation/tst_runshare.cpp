// The values the jobs of a generation run make once for all of them: made by
// the first job that asks, waited for by the others, each key on its own.

#include "runshare.h"

#include <QSemaphore>
#include <QTest>
#include <QThread>

#include <atomic>
#include <memory>
#include <vector>

class TstRunShare : public QObject
{
    Q_OBJECT

private slots:
    void madeOnceForAllJobs_data();
    void madeOnceForAllJobs();
    void keysMadeSideBySide();
    void missingValueNotMadeAgain();
};

void TstRunShare::madeOnceForAllJobs_data()
{
    QTest::addColumn<int>("jobs");
    QTest::newRow("one job") << 1;
    QTest::newRow("two jobs") << 2;
    QTest::newRow("eight jobs") << 8;
}

void TstRunShare::madeOnceForAllJobs()
{
    QFETCH(int, jobs);
    RunShare share;
    std::atomic<int> made { 0 };
    QSemaphore started;
    std::vector<std::shared_ptr<const QString>> values(static_cast<size_t>(jobs));
    std::vector<std::unique_ptr<QThread>> threads;
    for (int job = 0; job < jobs; ++job) {
        threads.emplace_back(QThread::create([&, job]() {
            started.release();
            values[size_t(job)] = share.get<QString>("names", [&made]() {
                ++made;
                // Long enough for the other jobs to ask meanwhile.
                QThread::msleep(50);
                return std::make_shared<const QString>(QStringLiteral("made"));
            });
        }));
        threads.back()->start();
    }
    started.acquire(jobs);
    for (const auto& thread : threads)
        QVERIFY(thread->wait(10000));
    QCOMPARE(made.load(), 1);
    for (const auto& value : values) {
        QVERIFY(value);
        QCOMPARE(value.get(), values.front().get());
        QCOMPARE(*value, QStringLiteral("made"));
    }
}

void TstRunShare::keysMadeSideBySide()
{
    // A job that waits for one value does not hold back another's.
    RunShare share;
    QSemaphore slowStarted;
    QSemaphore slowMayEnd;
    std::shared_ptr<const int> slow;
    std::unique_ptr<QThread> thread(QThread::create([&]() {
        slow = share.get<int>("slow", [&]() {
            slowStarted.release();
            slowMayEnd.acquire();
            return std::make_shared<const int>(1);
        });
    }));
    thread->start();
    QVERIFY(slowStarted.tryAcquire(1, 10000));
    std::shared_ptr<const int> quick;
    std::unique_ptr<QThread> quickThread(QThread::create([&]() {
        quick = share.get<int>("quick", []() { return std::make_shared<const int>(2); });
    }));
    quickThread->start();
    const bool quickEnded = quickThread->wait(10000);
    slowMayEnd.release();
    QVERIFY(thread->wait(10000));
    QVERIFY(quickThread->wait(10000));
    QVERIFY(quickEnded);
    QVERIFY(quick);
    QCOMPARE(*quick, 2);
    QVERIFY(slow);
    QCOMPARE(*slow, 1);
    // Asked again, each key answers what was made.
    QCOMPARE(share.get<int>("slow", []() { return std::make_shared<const int>(3); }).get(), slow.get());
}

void TstRunShare::missingValueNotMadeAgain()
{
    // A value that cannot be made (a table that cannot be read) is null for
    // every job; the later ones do not try again.
    RunShare share;
    int tries = 0;
    auto make = [&tries]() -> std::shared_ptr<const QString> {
        ++tries;
        return nullptr;
    };
    QVERIFY(!share.get<QString>("model", make));
    QVERIFY(!share.get<QString>("model", make));
    QCOMPARE(tries, 1);
}

QTEST_GUILESS_MAIN(TstRunShare)
#include "tst_runshare.moc"
