/*
 * Presents the UDS services of one line as an editable table on top of the project database. Reads
 * go through a per-service cache that is filled on first use; an edit goes to the database first
 * and then drops the cached entry, so the next read shows what was really stored. The standard
 * session check boxes and the manufacturer session text are two views of the same stored sessions
 * text, so an edit of one has to carry the other along. Reading or writing a service needs a
 * database, which data() and setData() check before they call the helpers.
 */
#include "uds/udsservicesmodel.h"

#include "ctext.h"
#include "objectdatabase.h"

#include <algorithm>

// The rows come from the keys of the name map, which a QMap returns in ascending order, so row
// numbers stay fixed for the model's lifetime. The members are initialised in the order of their
// declaration: mSids and mRows both need mNames to be filled first.
UDSServicesModel::UDSServicesModel(QObject* parent)
    : QAbstractTableModel(parent), mNames(UDSSIDDefinitions::getSIDNames()), mSids(mNames.keys()),
      mRows(quint8(mNames.size()))
{
}

void UDSServicesModel::setDatabase(ObjectDataBase* database)
{
    beginResetModel();
    // Without the disconnect, notices of the previous database would go on clearing the cache that
    // now belongs to the new one.
    if (mDatabase)
        disconnect(mDatabase, nullptr, this, nullptr);
    mDatabase = database;
    mServices.clear();
    if (mDatabase) {
        // Other writers of the project may have changed the services.
        connect(mDatabase, &ObjectDataBase::updateNotify, this, [this] { forgetAll(); });
    }
    endResetModel();
}

void UDSServicesModel::setLine(quint8 line)
{
    beginResetModel();
    mLine = line;
    // The cache is keyed by service only, not by line, so values of the old line would otherwise
    // show up under the new one.
    mServices.clear();
    endResetModel();
}

int UDSServicesModel::rowCount(const QModelIndex&) const
{
    return mRows;
}

int UDSServicesModel::columnCount(const QModelIndex&) const
{
    return ColumnCount;
}

// ---- sessions ------------------------------------------------------------------

QList<uint> UDSServicesModel::sessionNumbers(const QString& text, bool* ok)
{
    QList<uint> numbers;
    bool all = true;
    const QStringList entries = text.split(QLatin1Char(','));
    for (const QString& entry : entries) {
        // An empty text means no sessions: the list stays empty and ok is true. Without this check
        // the single empty piece that split() returns would be read as an entry.
        if (entry.trimmed().isEmpty() && entries.size() == 1)
            break;
        bool number = false;
        const quint64 value = CText::toUnsigned(entry.trimmed(), &number);
        if (!number || value > 0xFF)
            all = false;
        // An unusable entry still takes its place as 0, so the result has one number per entry.
        // "0x1,abc,0x40" gives 1, 0, 64 and "0x1,0x100" gives 1, 0; both set ok to false.
        numbers << (number && value <= 0xFF ? uint(value) : 0);
    }
    if (ok)
        *ok = all;
    return numbers;
}

QString UDSServicesModel::sessionsText(QList<uint> sessions)
{
    // The list is passed by value, so sorting leaves the caller's list alone. 0x40, 0x1, 0x3
    // becomes "0x1,0x3,0x40"; duplicates are not removed here.
    std::sort(sessions.begin(), sessions.end());
    QStringList texts;
    for (uint session : qAsConst(sessions))
        texts << QStringLiteral("0x%1").arg(session, 0, 16);
    return texts.join(QLatin1Char(','));
}

// Returns a reference into the cache. Use it at once and don't hold it over a write, a forget() or
// the read of another service, since these change the hash. The database must not be null.
const UDSServicesModel::Service& UDSServicesModel::service(UDS::SID sid) const
{
    auto it = mServices.find(quint8(sid));
    if (it == mServices.end()) {
        Service read;
        read.active = mDatabase->isUDSServiceActive(mLine, sid);
        read.sessions = mDatabase->getUDSServiceSessions(mLine, sid);
        read.userLevels = mDatabase->getUDSServiceUserLevels(mLine, sid);
        read.authentication = mDatabase->getUDSAuthentication(mLine, sid);
        it = mServices.insert(quint8(sid), read);
    }
    return *it;
}

bool UDSServicesModel::isSessionSet(UDS::SID sid, uint session) const
{
    return sessionNumbers(service(sid).sessions).contains(session);
}

// Writing comes before forgetting: forget() emits dataChanged, and a view that reads in response
// must already find the new text in the database.
void UDSServicesModel::writeSessions(UDS::SID sid, const QList<uint>& sessions)
{
    mDatabase->setUDSServiceSessions(mLine, sid, sessionsText(sessions));
    forget(sid);
}

bool UDSServicesModel::setSession(UDS::SID sid, uint session, bool on)
{
    QList<uint> sessions = sessionNumbers(service(sid).sessions);
    // Zeros stand for entries that could not be read and are dropped with the first toggle. With
    // "0x1,abc" stored, switching session 3 on gives 1, 0, then 1, then 1, 3, and "0x1,0x3" is
    // written. Manufacturer sessions are in the same list and stay.
    sessions.removeAll(0u);
    if (on && !sessions.contains(session))
        sessions << session;
    else if (!on)
        sessions.removeAll(session);
    writeSessions(sid, sessions);
    return true;
}

// Replaces the manufacturer part of the stored sessions and keeps the standard part. With
// "0x1,0x3,0x41" stored, entering "0x40,0x2,0x40" writes "0x1,0x3,0x40": 0x41 is replaced, 0x2
// lies below the manufacturer range and the second 0x40 is a duplicate. An empty text removes all
// manufacturer sessions.
bool UDSServicesModel::setManufacturerSessions(UDS::SID sid, const QString& text)
{
    const QList<uint> entered = sessionNumbers(text);
    // A number above 0xFF is no session; the edit is refused as a whole.
    for (const QString& entry : text.split(QLatin1Char(','))) {
        bool number = false;
        // The raw text is checked again because sessionNumbers() has already turned such a number
        // into 0. The flag is tested last, after the call has set it.
        if (CText::toUnsigned(entry.trimmed(), &number) > 0xFF && number)
            return false;
    }
    QList<uint> sessions;
    for (uint session : sessionNumbers(service(sid).sessions)) {
        if (session != 0 && session < FirstManufacturerSession)
            sessions << session;
    }
    for (uint session : entered) {
        if (session >= FirstManufacturerSession && !sessions.contains(session))
            sessions << session;
    }
    writeSessions(sid, sessions);
    return true;
}

void UDSServicesModel::forget(UDS::SID sid)
{
    mServices.remove(quint8(sid));
    const int row = int(mSids.indexOf(sid));
    // The whole row is reported, because one sessions text feeds both the check boxes and the
    // manufacturer column.
    if (row >= 0)
        emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

void UDSServicesModel::forgetAll()
{
    // With an empty cache nothing has been read since the last clearing, so there is nothing
    // outdated to announce. A filled cache also implies at least one row, which keeps the last
    // index below valid.
    if (mServices.isEmpty())
        return;
    mServices.clear();
    emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
}

// ---- item model ----------------------------------------------------------------

QVariant UDSServicesModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !mDatabase || index.row() >= mSids.size() || index.row() >= mRows)
        return QVariant();
    const UDS::SID sid = mSids.at(index.row());
    const int column = index.column();
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        switch (column) {
        case SidColumn:
            // Hexadecimal and decimal side by side: service 0x22 shows as "0x22/34".
            return QStringLiteral("0x%1/%2").arg(uint(sid), 2, 16, QLatin1Char('0')).arg(uint(sid));
        case NameColumn:
            return mNames.value(sid);
        case ManufacturerColumn: {
            QStringList manufacturer;
            for (const QString& entry : service(sid).sessions.split(QLatin1Char(','))) {
                bool ok = false;
                // Entries are shown as they are stored, not reformatted: "0x1,0x3,0x40,0x41" shows
                // "0x40,0x41". Text that is no number is left out.
                if (CText::toUnsigned(entry.trimmed(), &ok) >= FirstManufacturerSession && ok)
                    manufacturer << entry;
            }
            return manufacturer.join(QLatin1Char(','));
        }
        case SecurityColumn:
            return service(sid).userLevels;
        case AuthenticationColumn:
            return service(sid).authentication;
        default:
            return QVariant();
        }
    }
    if (role == Qt::CheckStateRole) {
        bool checked = false;
        if (column == ActiveColumn)
            checked = service(sid).active;
        else if (column >= DefaultSessionColumn && column <= SafetySessionColumn)
            checked = isSessionSet(sid, uint(column - DefaultSessionColumn + 1));
        else
            return QVariant();
        return checked ? Qt::Checked : Qt::Unchecked;
    }
    return QVariant();
}

bool UDSServicesModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || !mDatabase || index.row() >= mSids.size() || index.row() >= mRows)
        return false;
    const int column = index.column();
    if (column == SidColumn || column == NameColumn || column < 0 || column >= ColumnCount)
        return false;
    // An unchanged value is turned away before the write, so closing an editor without a change
    // does not touch the project. Check states are compared as numbers, the rest as text.
    const QVariant current = data(index, role);
    if (role == Qt::CheckStateRole ? current.isValid() && current.toInt() == value.toInt()
                                   : current.isValid() && current.toString() == value.toString())
        return false;
    const UDS::SID sid = mSids.at(index.row());
    const bool checkable = column == ActiveColumn || (column >= DefaultSessionColumn && column <= SafetySessionColumn);
    if (checkable) {
        if (role != Qt::CheckStateRole)
            return true;
        const bool on = value.toInt() == Qt::Checked;
        if (column == ActiveColumn) {
            mDatabase->setUDSServiceActive(mLine, sid, on);
            forget(sid);
            return true;
        }
        return setSession(sid, uint(column - DefaultSessionColumn + 1), on);
    }
    if (role != Qt::EditRole && role != Qt::DisplayRole)
        return false;
    switch (column) {
    case ManufacturerColumn:
        return setManufacturerSessions(sid, value.toString());
    case SecurityColumn:
        mDatabase->setUDSServiceUserLevels(mLine, sid, value.toString());
        break;
    // Only the authentication column is left here; the others were refused, handled as check boxes
    // or have their own case.
    default:
        mDatabase->setUDSAuthentication(mLine, sid, value.toString());
        break;
    }
    forget(sid);
    return true;
}

QVariant UDSServicesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return QVariant();
    if (role == Qt::DisplayRole) {
        // Indexed by section, so the order must follow the Column enum. The texts are only marked
        // here and translated by tr() on each call.
        static const char* const headers[] = {
            QT_TR_NOOP("active"), QT_TR_NOOP("SID"),  QT_TR_NOOP("Name"),
            QT_TR_NOOP("DS"),     QT_TR_NOOP("PRGS"), QT_TR_NOOP("EXTDS"),
            QT_TR_NOOP("SSDS"),   QT_TR_NOOP("Manufacturer Sessions"),
            QT_TR_NOOP("Security Levels"), QT_TR_NOOP("Authentication")};
        return tr(headers[section]);
    }
    if (role == Qt::ToolTipRole) {
        switch (section) {
        case DefaultSessionColumn:
            return tr("DefaultSession");
        case ProgrammingSessionColumn:
            return tr("ProgrammingSession");
        case ExtendedSessionColumn:
            return tr("ExtendedDiagnosticDession");
        case SafetySessionColumn:
            return tr("SafetySystemDiagnosticSession");
        case ManufacturerColumn:
            return tr("e.g 0x40, 0x41, 0x5e");
        case SecurityColumn:
            return tr("e.g. 2,4,6, .... ");
        default:
            return QVariant();
        }
    }
    return QVariant();
}

bool UDSServicesModel::setHeaderData(int, Qt::Orientation, const QVariant&, int)
{
    return false;
}

Qt::ItemFlags UDSServicesModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    switch (index.column()) {
    case ActiveColumn:
    case DefaultSessionColumn:
    case ProgrammingSessionColumn:
    case ExtendedSessionColumn:
    case SafetySessionColumn:
        // Checkable but not editable: a click toggles the box through Qt::CheckStateRole and no
        // text editor opens.
        return Qt::ItemIsUserCheckable | Qt::ItemIsEnabled;
    case SidColumn:
    case NameColumn:
        return Qt::ItemIsEnabled;
    case ManufacturerColumn:
    case SecurityColumn:
    case AuthenticationColumn:
        return Qt::ItemIsEditable | Qt::ItemIsEnabled;
    default:
        return Qt::NoItemFlags;
    }
}
