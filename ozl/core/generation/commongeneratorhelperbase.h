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
    // "udsserver_version" in C notation, its low 8 bits (0 stays 0).
    quint8 udsServerVersion();
    // The sub-functions of ECU Reset (0x11) that both stacks' tables list.
    static const QStringList& ecuResetRows();
    // SIDs 0..127 with an authentication text on the line (UDS server only).
    QList<uint> authenticationEntries(quint8 line);

    // The texts each stack writes in its own form: the common (classic) or
    // core (V4) initialisation values, the structure versions, the UDS
    // values and calls.
    virtual QString commonInitBlock() = 0;
    virtual quint8 initStructVersion(int structKind) = 0;
    virtual QString udsInitValues() = 0;
    virtual QString udsCommonInitCall() = 0;
    virtual QString udsLineInitCall(quint8 line, bool multiLine) = 0;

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
        QString declaration;    // up to and including "[] = {"
        QString indent;         // before every line of the table; its rows have one tab more
        QStringList resetRows;  // sub-functions of ECU Reset (0x11)
        bool userLevels = false; // security table: services with user levels, listing them
    };

    // Node ids below 32, in the order of the database.
    QList<quint8> lines();
    bool udsOn() const;
    ProjectOptions::LineType lineType(quint8 line) const;
    // "udsserver_version" (low 8 bits), 1 when that gives 0.
    quint8 udsVersion();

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

    // The CAN-IDs and ISO-TP addressing of a line's UDS configuration,
    // from the per-line lists (a short list repeats its first entry).
    struct UdsLineIds
    {
        quint32 physicalRequest = 0;
        quint32 physicalResponse = 0;
        quint32 functionalRequest = 0;
        quint32 physicalRequestExt = 0;
        quint32 physicalResponseExt = 0;
        quint32 functionalRequestExt = 0;
        QString addressingFormat;   // "ISOTP_FORMAT_..."; empty for an unknown format
    };
    // By line; the address extensions and the format only from `version` 2.
    QHash<quint8, UdsLineIds> udsLineIds(quint8 version);
    // The UDS client count of every line in line order (all 0 without a client).
    QStringList udsClientCounts();
    // The table fields of a line's UDS configuration: session table, its
    // rows, security-level table, its rows ("NULL", "0" without services).
    QStringList udsTableFields(quint8 line, int sessionResetRows);
    // How a stack lays out udsServiceInitVars and the udsLine<n> structures.
    struct UdsInitForm
    {
        QString indent;           // before every line of the structures
        QString commonLead;       // before the comment of udsServiceInitVars
        QString commonQualifier;  // before "UDS_SERVICE_INIT_VAL_T udsServiceInitVars"
        QString lineQualifier;    // before "UDS_CONFIG_INIT_VAL_T\tudsLine<n>"
        int sessionResetRows = 0; // ECU Reset rows of the session table
        // The structure versions from which a line's structure holds the
        // RDBI CAN-ID and the authentication table with its size (0: never),
        // and from which its last field has no comma (as in version 1).
        int rdbipFromVersion = 0;
        int authenticationFromVersion = 0;
        int closedFromVersion = 0;
    };
    // udsServiceInitVars, the tables of every line with services
    // (udsLineTables, from structure version 3) and one udsLine<n> per
    // line; empty when UDS is not in use.
    QString udsInitText(const UdsInitForm& form);
    // The service tables of a line as udsInitText places them.
    virtual QString udsLineTables(quint8 line) = 0;
    // The fields of a line's udsLine<n> structure in the form.
    QStringList udsLineFields(quint8 line, quint8 version, const UdsLineIds& ids, const UdsInitForm& form);
    // The calls of udsStackInit_common and udsStackInit_line with their
    // return checks, each line starting with `indent`; empty without UDS.
    QString udsCommonInitCallText(const QString& indent);
    QString udsLineInitCallText(quint8 line, bool multiLine, const QString& indent);
    // The protocol entry of every line of the project, in line order, with
    // `udsSuffix` appended when UDS is in use.
    QStringList protocolEntries(QString (*protocolName)(ProjectOptions::LineType), const QString& udsSuffix);
    // "CO_TRUE" once per line, separated by ", ".
    QString fdModes();

    QPointer<ObjectDataBase> mDatabase;
    const ProjectOptions mOptions;
    QMap<UDS::SID, QString> mSidNames;

private:
    QHash<quint8, QList<UdsService>> mServiceCache;
    bool mLinesRead = false;
    QList<quint8> mLines;
};
