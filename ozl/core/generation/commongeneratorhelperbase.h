#pragma once

#include "projectoptions.h"
#include "udssiddefinitions.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class ObjectDataBase;

// What the C-text emitters of the classic and the V4 stack share: reading
// the project's lines, settings and UDS services, and the UDS table layout.
// The stack-specific helpers (CommonGeneratorHelperV4 and its classic twin)
// derive from it and differ only in the texts they pass in.
class CommonGeneratorHelperBase : public QObject
{
    Q_OBJECT

public:
    CommonGeneratorHelperBase(ObjectDataBase* database, const ProjectOptions& options, QObject* parent = nullptr);
    ~CommonGeneratorHelperBase() override;

    // C name of a UDS session number.
    static QString sessionTypeName(quint8 session);
    // "sessionTbl_<line>".
    static QString sessionTableName(quint8 line);
    // "securityLvlTbl_<line>", or "NULL" when the line has no row for it.
    QString securityLevelTableName(quint8 line);
    // Rows of the line's security-level table, as decimal text.
    QString serviceEntryCount(quint8 line);
    // Rows of the line's session table when ECU Reset has `resetRows` rows.
    int sessionEntryCount(quint8 line, int resetRows);
    // SIDs 0..127 with an authentication text on the line (UDS server only).
    QList<uint> authenticationEntries(quint8 line);

protected:
    // One active service of a line, with its texts.
    struct UdsService
    {
        quint8 sid = 0;
        QString sessions;
        QString userLevels;
    };

    // How a stack lays out one UDS service table.
    struct ServiceTableForm
    {
        QString heading;        // text before the declaration (a comment or empty)
        QString declaration;    // up to and including "[] = {\n"
        QString indent;         // put before every row line
        QStringList resetRows;  // sub-functions of ECU Reset (0x11)
        bool userLevels = false; // security table: services with user levels, listing them
        QString closing;        // after the last row ("\n};\n\n")
    };

    // Node ids below 32, in the order of the database.
    QList<quint8> lines();
    bool udsOn() const;
    ProjectOptions::LineType lineType(quint8 line) const;
    // "udsserver_version" (low 8 bits), 1 when that gives 0.
    quint8 udsVersion();
    // The comma-separated values of a per-line item, empty parts kept.
    static QStringList perLineValues(const ProjectOptions::Value& setting);
    // Pads `values` with its first element so that every line has one.
    void extendToLines(QStringList& values);
    static QString valueAt(const QStringList& values, int position);
    static quint32 toUInt32(const QString& text);

    // Active services of the line with SIDs 0x10..0xFE, ascending.
    const QList<UdsService>& activeServices(quint8 line);
    // The session names of a service's sessions text ("1" when empty).
    static QStringList sessionNames(const QString& sessionsText);
    // The user levels of a service as C constants.
    static QStringList userLevelValues(const QString& userLevelsText);
    QString serviceName(quint8 sid) const;

    // A UDS service table of one line in the given layout; empty when the
    // table has no row.
    QString serviceTable(quint8 line, const ServiceTableForm& form);

    QPointer<ObjectDataBase> mDatabase;
    const ProjectOptions mOptions;
    QMap<UDS::SID, QString> mSidNames;

private:
    QHash<quint8, QList<UdsService>> mServiceCache;
    bool mLinesRead = false;
    QList<quint8> mLines;
};
