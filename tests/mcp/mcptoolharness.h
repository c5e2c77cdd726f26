#ifndef MCPTOOLHARNESS_H
#define MCPTOOLHARNESS_H

// Drives an in-process MCPMainApp with tools/call requests and reads back the
// one response line each request must produce.

#include "mcpmainapp.h"
#include "objectdatabase.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QTemporaryDir>

#include <memory>

class McpToolHarness
{
public:
    McpToolHarness()
        : mApp(QStringList{QStringLiteral("ozl_cli"), QStringLiteral("--mcp")})
    {
        mBuffer.open(QIODevice::ReadWrite);
        mApp.setOutputDevice(&mBuffer);
    }

    MCPMainApp& app() { return mApp; }
    ObjectDataBase* db() { return mApp.database(); }

    // Writes a project whose lines have the given types (node 0 always
    // exists) and returns its path, empty on failure.
    static QString makeProject(const QString& path, const QList<QPair<quint8, int>>& lines)
    {
        ObjectDataBase db;
        if (!db.createNewDataBase())
            return QString();
        for (const auto& line : lines) {
            if (!db.existsNode(line.first) && !db.addNode(line.first, ObjectDataBase::NODE_DATA_T()))
                return QString();
            db.setGeneralSetting(QStringLiteral("line%1type").arg(line.first), QString::number(line.second));
        }
        return db.saveDatabase(path) ? path : QString();
    }

    // A server with a new project of these lines opened; null on failure.
    static std::unique_ptr<McpToolHarness> openNew(const QString& path, const QList<QPair<quint8, int>>& lines)
    {
        auto harness = std::make_unique<McpToolHarness>();
        const QString project = makeProject(path, lines);
        if (project.isEmpty() || !harness->open(project) || !harness->db())
            return nullptr;
        return harness;
    }

    bool open(const QString& path)
    {
        const QJsonObject response = call(QStringLiteral("open_project"), {{QStringLiteral("path"), path}});
        return !isToolError(response) && !response.contains(QStringLiteral("error"));
    }

    // One tools/call; the response, or an empty object when the server did
    // not answer with exactly one line.
    QJsonObject call(const QString& tool, const QJsonObject& arguments)
    {
        const QJsonObject params{{QStringLiteral("name"), tool}, {QStringLiteral("arguments"), arguments}};
        return request(QStringLiteral("tools/call"), params);
    }

    QJsonObject request(const QString& method, const QJsonObject& params = {})
    {
        const int id = ++mNextId;
        const qint64 start = mBuffer.pos();
        mApp.handleRequest(QJsonObject{{QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
                                       {QStringLiteral("id"), id},
                                       {QStringLiteral("method"), method},
                                       {QStringLiteral("params"), params}});
        mBuffer.seek(start);
        const QList<QByteArray> lines = mBuffer.readAll().split('\n');
        // A complete answer is one line followed by its line end.
        if (lines.size() != 2 || !lines.at(1).isEmpty())
            return {};
        const QJsonObject response = QJsonDocument::fromJson(lines.at(0)).object();
        return response.value(QStringLiteral("id")).toInt() == id ? response : QJsonObject();
    }

    static bool isToolError(const QJsonObject& response)
    {
        return response.value(QStringLiteral("result")).toObject().value(QStringLiteral("isError")).toBool();
    }
    static QString text(const QJsonObject& response)
    {
        return response.value(QStringLiteral("result"))
            .toObject()
            .value(QStringLiteral("content"))
            .toArray()
            .at(0)
            .toObject()
            .value(QStringLiteral("text"))
            .toString();
    }
    static int errorCode(const QJsonObject& response)
    {
        return response.value(QStringLiteral("error")).toObject().value(QStringLiteral("code")).toInt();
    }
    static QString errorMessage(const QJsonObject& response)
    {
        return response.value(QStringLiteral("error")).toObject().value(QStringLiteral("message")).toString();
    }
    // The text of a successful tool result parsed as JSON.
    static QJsonDocument json(const QJsonObject& response) { return QJsonDocument::fromJson(text(response).toUtf8()); }

private:
    MCPMainApp mApp;
    QBuffer mBuffer;
    int mNextId = 0;
};

// `object` with `key` set to `value`, or removed for an undefined value.
inline QJsonObject with(QJsonObject object, const QString& key, const QJsonValue& value)
{
    if (value.isUndefined())
        object.remove(key);
    else
        object.insert(key, value);
    return object;
}

// Switches the edition (application name) for the lifetime of the object.
class EditionScope
{
public:
    explicit EditionScope(const QString& name)
        : mPrevious(QCoreApplication::applicationName())
    {
        QCoreApplication::setApplicationName(name);
    }
    ~EditionScope() { QCoreApplication::setApplicationName(mPrevious); }

private:
    QString mPrevious;
};

#endif // MCPTOOLHARNESS_H
