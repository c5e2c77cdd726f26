#pragma once

// The update-information service on this computer, for the tests of the
// update checks: nothing is fetched from the internet.

#include <QByteArray>
#include <QDataStream>
#include <QHash>
#include <QIODevice>
#include <QList>
#include <QMap>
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

