// Content hash of a project and the record of changes made outside the tool.

#include "objectdatabase.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QSqlRecord>

QString ObjectDataBase::computeFileHash() const
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const QSqlDatabase db = connection();

    QStringList tables;
    {
        QSqlQuery query(db);
        if (query.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' ORDER BY name"))) {
            while (query.next())
                tables.append(query.value(0).toString());
        }
    }

    for (const QString& table : qAsConst(tables)) {
        hash.addData(table.toUtf8());
        hash.addData(QByteArrayView("\n"));

        QString quoted = table;
        quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
        const QString statement = table == QLatin1String("MiscSettings")
            ? QStringLiteral("SELECT * FROM \"%1\" WHERE item NOT IN ('FileHash','TamperLog') ORDER BY rowid").arg(quoted)
            : QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(quoted);
        QSqlQuery query(db);
        query.setForwardOnly(true);
        if (!query.exec(statement))
            continue;
        const int columns = query.record().count();
        while (query.next()) {
            for (int column = 0; column < columns; ++column) {
                const QVariant value = query.value(column);
                if (!value.isNull()) {
                    if (value.metaType().id() == QMetaType::QByteArray)
                        hash.addData(QString::fromUtf8(value.toByteArray()).toUtf8());
                    else
                        hash.addData(value.toString().toUtf8());
                }
                hash.addData(QByteArrayView("|"));
            }
            hash.addData(QByteArrayView("\n"));
        }
    }
    return QString::fromLatin1(hash.result().toHex());
}

QString ObjectDataBase::storedFileHash()
{
    if (!existsMiscSetting(QStringLiteral("FileHash")))
        return QString();
    return getMiscSetting(QStringLiteral("FileHash"));
}

void ObjectDataBase::checkFileHash()
{
    const QString stored = storedFileHash();
    recordFileHashCheck(stored.isEmpty() || computeFileHash() == stored);
}

void ObjectDataBase::recordFileHashCheck(bool matches)
{
    mFileHashMismatch = !matches;
    if (matches)
        return;
    const QString stamp = QDateTime::currentDateTime().toString(Qt::ISODate);
    const QString log = getMiscSetting(QStringLiteral("TamperLog"));
    setMiscSetting(QStringLiteral("TamperLog"), log.isEmpty() ? stamp : log + QLatin1Char(';') + stamp);
}
