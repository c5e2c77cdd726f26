// SHA-256 of the file hash: every engine gives QCryptographicHash's digest,
// whatever the lengths and however the data comes in pieces.

#include "sha256.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QTest>

class TstSha256 : public QObject
{
    Q_OBJECT

private slots:
    void digest_data();
    void digest();
    void bestEngineIsAvailable();

private:
    static QByteArray sample(int size, quint32 seed);
};

QByteArray TstSha256::sample(int size, quint32 seed)
{
    QRandomGenerator random{seed};
    QByteArray data(size, Qt::Uninitialized);
    for (char& byte : data)
        byte = char(random.bounded(256));
    return data;
}

void TstSha256::digest_data()
{
    QTest::addColumn<int>("engine");
    QTest::addColumn<int>("size");
    // Pieces of at most this many bytes, of random lengths; 0: all at once.
    QTest::addColumn<int>("piece");
    const QList<QPair<const char*, Sha256::Engine>> engines = {{"best", Sha256::Engine::Best},
                                                               {"processor", Sha256::Engine::Processor},
                                                               {"crypto", Sha256::Engine::Crypto},
                                                               {"portable", Sha256::Engine::Portable}};
    // Around the block of 64 bytes and the 56 bytes after which the length
    // no longer fits into the last block; empty data; a large file.
    const int sizes[] = {0, 1, 3, 55, 56, 57, 63, 64, 65, 119, 120, 127, 128, 129, 1000, 4096, 3 * 1024 * 1024 + 17};
    for (const auto& engine : engines) {
        for (const int size : sizes) {
            for (const int piece : {0, 1, 7, 64, 200}) {
                if (piece == 1 && size > 4096)
                    continue;
                QTest::addRow("%s %d in %d", engine.first, size, piece) << int(engine.second) << size << piece;
            }
        }
    }
}

void TstSha256::digest()
{
    QFETCH(int, engine);
    QFETCH(int, size);
    QFETCH(int, piece);
    const auto chosen = Sha256::Engine(engine);
    if (!Sha256::available(chosen))
        QSKIP("this engine cannot run here");
    const QByteArray data = sample(size, quint32(size) * 31u + quint32(piece));
    Sha256 hash(chosen);
    if (piece == 0) {
        hash.addData(data);
    } else {
        QRandomGenerator random{quint32(size)};
        for (int at = 0; at < data.size();) {
            const int length = std::min(int(data.size()) - at, 1 + int(random.bounded(quint32(piece))));
            hash.addData(QByteArrayView(data.constData() + at, length));
            // An empty view without data between the pieces changes nothing.
            hash.addData(QByteArrayView());
            at += length;
        }
    }
    const QString expected = QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
    QCOMPARE(hash.hexResult(), expected);
}

void TstSha256::bestEngineIsAvailable()
{
    QVERIFY(Sha256::available(Sha256::Engine::Best));
    QVERIFY(Sha256::available(Sha256::Engine::Portable));
    // A known digest, so that a wrong engine cannot agree with a wrong reference.
    Sha256 hash;
    hash.addData(QByteArrayView("abc"));
    QCOMPARE(hash.hexResult(), QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
}

QTEST_GUILESS_MAIN(TstSha256)
#include "tst_sha256.moc"
