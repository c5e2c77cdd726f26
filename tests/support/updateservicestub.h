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

// An update service that misbehaves, for the bounds of the checks: it
// answers every request with a reply of `size` bytes, sent as fast as the
// client takes them (with or without a Content-Length), or with a redirect
// to `redirectTo`.
class HostileServer : public QObject
{
public:
    enum class Mode { Huge, HugeWithoutLength, Redirect };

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
    QString redirectTo;
    int connections = 0;
    qint64 sent = 0;

private:
    void accept()
    {
        while (QTcpSocket* socket = mServer.nextPendingConnection()) {
            ++connections;
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
            connect(socket, &QTcpSocket::bytesWritten, this, [this, socket] { pump(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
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
        if (mode == Mode::Redirect) {
            socket->write("HTTP/1.1 302 Found\r\nLocation: " + redirectTo.toUtf8()
                          + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            socket->disconnectFromHost();
            return;
        }
        QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n";
        if (mode == Mode::Huge)
            head += "Content-Length: " + QByteArray::number(size) + "\r\n";
        socket->write(head + "\r\n");
        mLeft[socket] = size;
        pump(socket);
    }

    // Keeps a little in the socket's buffer until the whole size is out.
    void pump(QTcpSocket* socket)
    {
        static const QByteArray chunk(64 * 1024, 'x');
        qint64& left = mLeft[socket];
        while (left > 0 && socket->bytesToWrite() < 4 * chunk.size()) {
            const qint64 part = qMin<qint64>(left, chunk.size());
            socket->write(chunk.constData(), part);
            left -= part;
            sent += part;
        }
        if (left == 0 && mode != Mode::Redirect && socket->bytesToWrite() == 0)
            socket->disconnectFromHost();
    }

    QTcpServer mServer;
    QHash<QTcpSocket*, QByteArray> mBuffers;
    QHash<QTcpSocket*, qint64> mLeft;
    QSet<QTcpSocket*> mAnswered;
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

