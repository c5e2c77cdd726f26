#pragma once

// The update-information service on this computer, for the tests of the
// update checks: nothing is fetched from the internet.

#include <QByteArray>
#include <QDataStream>
#include <QHash>
#include <QIODevice>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <functional>

// A tiny HTTP server on 127.0.0.1 that records each request and answers
// with the body it was given.
class StubServer : public QObject
{
public:
    struct Request
    {
        QByteArray method;
        QByteArray path;
        QByteArray contentType;
        QByteArray body;
    };

    StubServer()
    {
        connect(&mServer, &QTcpServer::newConnection, this, &StubServer::accept);
        mServer.listen(QHostAddress::LocalHost);
    }

    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(mServer.serverPort()); }
    void setReply(const QByteArray& body) { mReply = body; }
    // False: requests are recorded and never answered.
    bool replies = true;

    QList<Request> requests;
    int answered = 0;

private:
    void accept()
    {
        while (QTcpSocket* socket = mServer.nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    }

    void read(QTcpSocket* socket)
    {
        QByteArray& buffer = mBuffers[socket];
        buffer += socket->readAll();
        const int end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        Request request;
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.path = first.value(1);
        qsizetype length = 0;
        for (const QByteArray& line : lines.mid(1)) {
            const int colon = line.indexOf(':');
            const QByteArray name = line.left(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            if (name == "content-length")
                length = value.toLongLong();
            if (name == "content-type")
                request.contentType = value;
        }
        if (buffer.size() < end + 4 + length)
            return;
        request.body = buffer.mid(end + 4, length);
        mBuffers.remove(socket);
        requests.append(request);
        if (!replies)
            return;
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nConnection: close\r\nContent-Length: "
                      + QByteArray::number(mReply.size()) + "\r\n\r\n" + mReply);
        socket->flush();
        socket->disconnectFromHost();
        ++answered;
    }

    QTcpServer mServer;
    QByteArray mReply;
    QHash<QTcpSocket*, QByteArray> mBuffers;
};

// An update service that misbehaves, for the bounds of the checks. Every
// request gets one of these answers:
//   Huge, HugeWithoutLength, HugeChunked: a body of `size` bytes, sent as
//     fast as the client takes it (with a Content-Length, without one, or in
//     chunks of 64 KB);
//   Redirect: a redirect to `redirectTo` (in every mode for the first
//     `redirectFirst` requests);
//   Drip: a body announced as `size` bytes of which one byte goes out every
//     `dripMs` ms;
//   GzipBomb: a gzip body of a few KB that unpacks to `size` bytes;
//   ContinueFlood: "100 Continue" heads, `size` bytes of them.
// The long answers stop once the client has gone, so no test waits for them.
class HostileServer : public QObject
{
public:
    enum class Mode { Huge, HugeWithoutLength, HugeChunked, Redirect, Drip, GzipBomb, ContinueFlood };

    explicit HostileServer(const QHostAddress& address = QHostAddress(QHostAddress::LocalHost))
    {
        connect(&mServer, &QTcpServer::newConnection, this, &HostileServer::accept);
        mServer.listen(address);
    }

    bool isListening() const { return mServer.isListening(); }
    QString url() const
    {
        return QStringLiteral("http://%1:%2").arg(mServer.serverAddress().toString()).arg(mServer.serverPort());
    }

    Mode mode = Mode::Huge;
    qint64 size = 100 * 1024 * 1024;
    int dripMs = 200;
    QString redirectTo;
    // The first so many requests are redirected to `redirectTo` in every mode.
    int redirectFirst = 0;
    int connections = 0;
    // Requests answered and bytes of the long answers sent, over all connections.
    int requests = 0;
    qint64 sent = 0;

private:
    void accept()
    {
        while (QTcpSocket* socket = mServer.nextPendingConnection()) {
            ++connections;
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
            connect(socket, &QTcpSocket::bytesWritten, this, [this, socket] { pump(socket); });
            // A later socket may get the same address.
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                mBuffers.remove(socket);
                mLeft.remove(socket);
                mAnswered.remove(socket);
                socket->deleteLater();
            });
        }
    }

    void read(QTcpSocket* socket)
    {
        if (mAnswered.contains(socket)) {
            socket->readAll();
            return;
        }
        QByteArray& buffer = mBuffers[socket];
        buffer += socket->readAll();
        if (!buffer.contains("\r\n\r\n"))
            return;
        mBuffers.remove(socket);
        mAnswered.insert(socket);
        ++requests;
        if (mode == Mode::Redirect || requests <= redirectFirst) {
            socket->write("HTTP/1.1 302 Found\r\nLocation: " + redirectTo.toUtf8()
                          + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            socket->disconnectFromHost();
            return;
        }
        socket->write(head());
        mLeft[socket] = mode == Mode::GzipBomb ? 0 : size;
        if (mode == Mode::GzipBomb)
            socket->write(gzipOfZeros(size));
        if (mode == Mode::Drip)
            drip(socket);
        else
            pump(socket);
    }

    QByteArray head() const
    {
        if (mode == Mode::ContinueFlood)
            return QByteArray();
        QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n";
        if (mode == Mode::Huge || mode == Mode::Drip)
            head += "Content-Length: " + QByteArray::number(size) + "\r\n";
        if (mode == Mode::HugeChunked)
            head += "Transfer-Encoding: chunked\r\n";
        if (mode == Mode::GzipBomb)
            head += "Content-Encoding: gzip\r\nContent-Length: " + QByteArray::number(gzipOfZeros(size).size())
                    + "\r\n";
        return head + "\r\n";
    }

    // The next piece of a long answer, of at most `left` bytes counted.
    QByteArray piece(qint64 left) const
    {
        static const QByteArray chunk(64 * 1024, 'x');
        if (mode == Mode::ContinueFlood) {
            static const QByteArray heads = QByteArray("HTTP/1.1 100 Continue\r\n\r\n").repeated(2048);
            return heads.left(int(qMin<qint64>(left, heads.size())));
        }
        const QByteArray part = chunk.left(int(qMin<qint64>(left, chunk.size())));
        if (mode != Mode::HugeChunked)
            return part;
        QByteArray framed = QByteArray::number(part.size(), 16) + "\r\n" + part + "\r\n";
        if (left == part.size())
            framed += "0\r\n\r\n";
        return framed;
    }

    // Keeps a little in the socket's buffer until the whole size is out.
    void pump(QTcpSocket* socket)
    {
        if (mode == Mode::Drip || !mLeft.contains(socket))
            return;
        qint64& left = mLeft[socket];
        while (left > 0 && socket->bytesToWrite() < 256 * 1024) {
            const QByteArray part = piece(left);
            const qint64 counted = mode == Mode::HugeChunked ? qMin<qint64>(left, 64 * 1024) : part.size();
            socket->write(part);
            left -= counted;
            sent += counted;
        }
        if (left == 0 && socket->bytesToWrite() == 0)
            socket->disconnectFromHost();
    }

    void drip(QTcpSocket* socket)
    {
        auto* timer = new QTimer(socket);
        connect(timer, &QTimer::timeout, socket, [this, socket, timer] {
            qint64& left = mLeft[socket];
            if (left == 0 || socket->state() != QAbstractSocket::ConnectedState) {
                timer->stop();
                return;
            }
            socket->write("x", 1);
            --left;
            ++sent;
        });
        timer->start(dripMs);
    }

    // A gzip member whose deflate data qCompress makes.
    static QByteArray gzipOfZeros(qint64 size)
    {
        static QHash<qint64, QByteArray> made;
        if (made.contains(size))
            return made.value(size);
        const QByteArray zeros(int(size), '\0');
        const QByteArray zlib = qCompress(zeros, 9);
        // qCompress: 4 bytes of length, 2 of zlib head, the deflate data, 4 of Adler-32.
        QByteArray gzip = QByteArray::fromHex("1f8b0800000000000203") + zlib.mid(6, zlib.size() - 10);
        const quint32 crc = crc32(zeros);
        const quint32 length = quint32(size);
        for (quint32 value : {crc, length}) {
            for (int shift = 0; shift < 32; shift += 8)
                gzip += char((value >> shift) & 0xFF);
        }
        made.insert(size, gzip);
        return gzip;
    }

    static quint32 crc32(const QByteArray& data)
    {
        quint32 table[256];
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[n] = c;
        }
        quint32 crc = 0xFFFFFFFFu;
        for (const char byte : data)
            crc = table[(crc ^ quint8(byte)) & 0xFF] ^ (crc >> 8);
        return crc ^ 0xFFFFFFFFu;
    }

    QHash<QTcpSocket*, QByteArray> mBuffers;
    QHash<QTcpSocket*, qint64> mLeft;
    QSet<QTcpSocket*> mAnswered;
    // Last, so that it and its sockets go first.
    QTcpServer mServer;
};

inline QByteArray streamed(const std::function<void(QDataStream&)>& write)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_5_1);
    write(out);
    return bytes;
}

// A reply frame as the service sends it.
inline QByteArray replyFrame(qint16 command, qint8 status, const QMap<QString, QString>& versions)
{
    const QByteArray map = streamed([&](QDataStream& out) { out << versions; });
    const QByteArray record = streamed([&](QDataStream& out) { out << status << map; });
    const QByteArray middle = streamed([&](QDataStream& out) { out << command << record; });
    return streamed([&](QDataStream& out) { out << qint64(middle.size() + 4) << middle; });
}

inline QByteArray versionReply(const QString& key, const QString& value)
{
    return replyFrame(0x200A, 1, {{key, value}});
}

