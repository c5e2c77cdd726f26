#ifndef OBJECTDATABASECONNECTIONS_H
#define OBJECTDATABASECONNECTIONS_H

#include <QMutex>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <memory>

class ConnectionState;

// The working file of one ObjectDataBase as seen by threads other than its
// owner. Each such thread opens a connection of its own to the file (SQL
// connections must not cross threads); the connection is closed when the
// thread ends, when the database switches to another working file, or on
// ObjectDataBase::releaseThreadConnection().
class ObjectDataBaseConnections : public std::enable_shared_from_this<ObjectDataBaseConnections>
{
public:
    // `pragmas` run on each connection after threadPragmas().
    explicit ObjectDataBaseConnections(const QString& baseName, const QStringList& pragmas = {});

    // Called by the owner whenever its connection points at a new file
    // (an empty path: closed, other threads get no connection).
    void setFile(const QString& filePath);

    // The calling thread's connection to the current file, opened on first use.
    QSqlDatabase threadConnection();
    void releaseThreadConnection();
    // The prepared statements and read-transaction state of the calling
    // thread's connection, which `open` opens when the thread has none (null
    // without a connection); they end with it.
    ConnectionState* threadState(bool open = true);
    // The same state, made without opening the connection: that waits for
    // the thread's first statement (a read scope without one costs none).
    ConnectionState* deferredThreadState();

    static QStringList threadPragmas();

private:
    // The current file and its generation.
    quint64 currentFile(QString& path) const;

    QString mBaseName;
    QStringList mPragmas;
    mutable QMutex mMutex;
    QString mFilePath;
    quint64 mGeneration = 0;
};

#endif // OBJECTDATABASECONNECTIONS_H
