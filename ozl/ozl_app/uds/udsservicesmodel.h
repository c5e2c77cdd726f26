#pragma once

#include "udssiddefinitions.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QMap>
#include <QPointer>

class ObjectDataBase;

// The UDS services of one CAN line as a table: one row per known service
// identifier (ascending), with its active flag, the four standard sessions,
// the manufacturer sessions (0x40 and up), the security levels and the
// authentication. Every edit is written to the project at once. A line's
// values are read once and kept until a write, a change notice of the
// database, or a change of line or database (the last two reset the model).
class UDSServicesModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column {
        ActiveColumn = 0,
        SidColumn,
        NameColumn,
        DefaultSessionColumn,
        ProgrammingSessionColumn,
        ExtendedSessionColumn,
        SafetySessionColumn,
        ManufacturerColumn,
        SecurityColumn,
        AuthenticationColumn,
        ColumnCount
    };
    static constexpr quint8 FirstManufacturerSession = 0x40;

    explicit UDSServicesModel(QObject* parent = nullptr);

    void setDatabase(ObjectDataBase* database);
    void setLine(quint8 line);
    quint8 line() const { return mLine; }
    UDS::SID sidOfRow(int row) const { return mSids.value(row); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                       int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The session numbers of a sessions text in their order: entries read
    // in C notation; entries that are no number read as 0. `ok` is false
    // when an entry is no number or above 0xFF.
    static QList<uint> sessionNumbers(const QString& text, bool* ok = nullptr);
    // "0x1,0x3,0x40": the numbers sorted, without blanks.
    static QString sessionsText(QList<uint> sessions);

private:
    struct Service
    {
        bool active = false;
        QString sessions;
        QString userLevels;
        QString authentication;
    };
    const Service& service(UDS::SID sid) const;
    bool isSessionSet(UDS::SID sid, uint session) const;
    bool setSession(UDS::SID sid, uint session, bool on);
    bool setManufacturerSessions(UDS::SID sid, const QString& text);
    void writeSessions(UDS::SID sid, const QList<uint>& sessions);
    void forget(UDS::SID sid);
    void forgetAll();

    QPointer<ObjectDataBase> mDatabase;
    QMap<UDS::SID, QString> mNames;
    QList<UDS::SID> mSids;
    quint8 mRows = 0;
    quint8 mLine = 0;
    mutable QHash<quint8, Service> mServices;
};
