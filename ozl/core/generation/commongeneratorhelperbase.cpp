/*
 * Turns a project's UDS services, CAN-IDs and line settings into C source text for the
 * stack-specific subclasses. Node ids and active services are read from the database on first use
 * and cached, so later changes to them are not seen by the same object. udsInitText drives the
 * main path: it writes the common structure, asks the subclass for the tables of each line with
 * services, then writes the udsLine structures from udsLineIds and udsLineFields. Row counts are
 * computed apart from the tables, so the counting methods and serviceTable must stay in step.
 */
#include "commongeneratorhelperbase.h"

#include "codewriter.h"
#include "ctext.h"
#include "objectdatabase.h"

CommonGeneratorHelperBase::CommonGeneratorHelperBase(ObjectDataBase* database, const ProjectOptions& options,
                                                     QObject* parent)
    : QObject(parent)
    , mDatabase(database)
    , mOptions(options)
    , mSidNames(UDSSIDDefinitions::getSIDNames())
{
}

CommonGeneratorHelperBase::~CommonGeneratorHelperBase() = default;

QString CommonGeneratorHelperBase::sessionTypeName(quint8 session)
{
    switch (session) {
    case 1: return QStringLiteral("UDS_SUB_SESSION_DS");
    case 2: return QStringLiteral("UDS_SUB_SESSION_PRGS");
    case 3: return QStringLiteral("UDS_SUB_SESSION_EXTDS");
    case 4: return QStringLiteral("UDS_SUB_SESSION_SSDS");
    case 0x40: return QStringLiteral("UDS_SUB_SESSION_MANU_40");
    default:
        break;
    }
    // The offset counts from 0x40: session 0x43 becomes UDS_SUB_SESSION_MANU_40 + 0x03.
    if (session > 0x40)
        return QStringLiteral("UDS_SUB_SESSION_MANU_40 + 0x%1").arg(session - 0x40, 2, 16, QLatin1Char('0'));
    // Reached by 0 and by 5 to 0x3f, which have no name here; 5 becomes 0x05.
    return QStringLiteral("0x%1").arg(session, 2, 16, QLatin1Char('0'));
}

QString CommonGeneratorHelperBase::sessionTableName(quint8 line)
{
    return QStringLiteral("sessionTbl_%1").arg(line);
}

QString CommonGeneratorHelperBase::securityLevelTableName(quint8 line)
{
    // The count is text, hence the comparison with a string. NULL ends up as the table pointer in
    // udsLine<n>, next to a row count of 0.
    if (serviceEntryCount(line) == QLatin1String("0"))
        return QStringLiteral("NULL");
    return QStringLiteral("securityLvlTbl_%1").arg(line);
}

QString CommonGeneratorHelperBase::serviceEntryCount(quint8 line)
{
    int count = 0;
    for (const UdsService& service : activeServices(line)) {
        // The security table leaves out services without user levels, so they must not be counted
        // either.
        if (service.userLevels.isEmpty())
            continue;
        count += 1;
        // These two SIDs take one row per sub-function, three instead of one. Services 0x10, 0x11
        // and 0x27 with user levels give 1 + 3 + 1 = 5. The number is fixed here, so a change to
        // ecuResetRows or to routineRows in serviceTable needs a change here too.
        if (service.sid == 0x11 || service.sid == 0x31)
            count += 2;
    }
    return QString::number(count);
}

int CommonGeneratorHelperBase::sessionEntryCount(quint8 line, int resetRows)
{
    // Services without user levels count as well, since the session table lists every active
    // service. With resetRows 3, the services 0x10, 0x11 and 0x31 give 1 + 3 + 3 = 7. resetRows
    // must equal the size of ServiceTableForm::resetRows, or the C structure would state a wrong
    // number of rows.
    int count = 0;
    for (const UdsService& service : activeServices(line)) {
        if (service.sid == 0x11)
            count += resetRows;
        else if (service.sid == 0x31)
            count += 3;
        else
            count += 1;
    }
    return count;
}

QList<uint> CommonGeneratorHelperBase::authenticationEntries(quint8 line)
{
    QList<uint> entries;
    // The empty list makes udsLineFields write NULL and 0 in place of a table.
    if (!mDatabase || mOptions.udsServerSupported < 1)
        return entries;
    for (uint sid = 0; sid <= 127; ++sid) {
        if (!mDatabase->getUDSAuthentication(line, static_cast<UDS::SID>(sid)).isEmpty())
            entries << sid;
    }
    return entries;
}

QList<quint8> CommonGeneratorHelperBase::lines()
{
    // A flag marks the read as done, not a filled list, so a project without nodes is not queried
    // again on every call.
    if (!mLinesRead && mDatabase) {
        for (quint8 node : mDatabase->getNodes()) {
            // Methods that loop over lines() therefore see only ids 0 to 31, which they also use
            // as index into the per-line settings.
            if (node < 32)
                mLines << node;
        }
        mLinesRead = true;
    }
    return mLines;
}

bool CommonGeneratorHelperBase::udsOn() const
{
    return mOptions.uds();
}

ProjectOptions::LineType CommonGeneratorHelperBase::lineType(quint8 line) const
{
    return mOptions.lineType(line);
}

quint8 CommonGeneratorHelperBase::udsServerVersion()
{
    // Higher bits are cut off: 0x104 gives 4, and 0x100 gives 0.
    return static_cast<quint8>(mOptions.udsTexts.serverVersion & 0xffu);
}

quint8 CommonGeneratorHelperBase::udsVersion()
{
    const quint8 version = udsServerVersion();
    // The structure layouts begin with version 1, so the generated text never carries version 0.
    return version == 0 ? 1 : version;
}

const QList<CommonGeneratorHelperBase::UdsService>& CommonGeneratorHelperBase::activeServices(quint8 line)
{
    // The returned reference points into this cache. Asking for another line can insert an entry
    // and move the stored lists, so a caller must be done with one line's reference before it
    // requests the next.
    auto it = mServiceCache.find(line);
    if (it != mServiceCache.end())
        return it.value();

    QList<UdsService> services;
    if (mDatabase) {
        for (int sid = 0x10; sid <= 0xFE; ++sid) {
            const auto s = static_cast<UDS::SID>(sid);
            if (!mDatabase->isUDSServiceActive(line, s))
                continue;
            UdsService service;
            service.sid = s;
            service.sessions = mDatabase->getUDSServiceSessions(line, s);
            service.userLevels = mDatabase->getUDSServiceUserLevels(line, s);
            services << service;
        }
    }
    // A line without services is stored as an empty list, so its SIDs are not scanned a second
    // time.
    return mServiceCache.insert(line, services).value();
}

const QStringList& CommonGeneratorHelperBase::ecuResetRows()
{
    static const QStringList rows {
        QStringLiteral("UDS_SUB_RESET_HR"),
        QStringLiteral("UDS_SUB_RESET_KOFFONR"),
        QStringLiteral("UDS_SUB_RESET_SR"),
    };
    return rows;
}

QStringList CommonGeneratorHelperBase::sessionNames(const QString& sessionsText)
{
    // Without a sessions text a service gets UDS_SUB_SESSION_DS alone. The text "1,3" gives
    // UDS_SUB_SESSION_DS and UDS_SUB_SESSION_EXTDS.
    const QString text = sessionsText.isEmpty() ? QStringLiteral("1") : sessionsText;
    QStringList names;
    // Each part yields exactly one name, reduced to 8 bits first. serviceTable writes the length
    // of this list as the C count, so no part may be skipped.
    for (const QString& part : text.split(QLatin1Char(','), Qt::KeepEmptyParts))
        names << sessionTypeName(static_cast<quint8>(CText::toUnsigned(part) & 0xffu));
    return names;
}

QStringList CommonGeneratorHelperBase::userLevelValues(const QString& userLevelsText)
{
    // A part that is no number would make the braced list invalid C.
    QStringList values;
    for (const QString& part : userLevelsText.split(QLatin1Char(','), Qt::KeepEmptyParts)) {
        const QString trimmed = part.trimmed();
        // An unusable part is replaced, not dropped, so the list keeps one value per part: "1,x,3"
        // gives 1, 0, 3.
        values << (CText::isUnsignedLiteral(trimmed) ? trimmed : QStringLiteral("0"));
    }
    return values;
}

QString CommonGeneratorHelperBase::serviceName(quint8 sid) const
{
    // An SID that is not in the map gives an empty string.
    return mSidNames.value(static_cast<UDS::SID>(sid));
}

QString CommonGeneratorHelperBase::serviceTable(quint8 line, const ServiceTableForm& form)
{
    static const QStringList routineRows {
        QStringLiteral("UDS_ROUTINE_CTRL_START"),
        QStringLiteral("UDS_ROUTINE_CTRL_STOP"),
        QStringLiteral("UDS_ROUTINE_CTRL_REQ_RESULT"),
    };
    static const QStringList noSubFunction { QStringLiteral("0u") };

    // These pointers lead into the service cache. They stay valid because nothing below looks up
    // the services of another line.
    QList<const UdsService*> services;
    for (const UdsService& service : activeServices(line)) {
        if (!form.userLevels || !service.userLevels.isEmpty())
            services << &service;
    }
    // An array declared with [] and no initialisers is not valid C, so the declaration is left out
    // along with the rows.
    if (services.isEmpty())
        return QString();

    CodeWriter out;
    out.raw(form.heading);
    CodeWriter::Indent table(out, form.indent);
    out.line(form.declaration);
    {
        CodeWriter::Indent rows(out);
        for (const UdsService* service : std::as_const(services)) {
            const QStringList list = form.userLevels ? userLevelValues(service->userLevels) : sessionNames(service->sessions);
            // The chosen list decides how many rows the service gets, and serviceEntryCount and
            // sessionEntryCount rely on the same split by SID.
            const QStringList& subFunctions = service->sid == 0x11 ? form.resetRows
                                            : service->sid == 0x31 ? routineRows
                                                                   : noSubFunction;
            const QString sid = QStringLiteral("0x%1").arg(service->sid, 2, 16, QLatin1Char('0'));
            const QString names = list.join(QStringLiteral(", "));
            const QString count = QString::number(list.size());
            out.print("/* $name$ */\n", { { "name", CText::comment(serviceName(service->sid)) } });
            for (const QString& subFunction : subFunctions) {
                // Addresses are compared, not texts, so only the last sub-function of the last
                // service goes without a comma.
                const bool last = service == services.constLast() && &subFunction == &subFunctions.constLast();
                // For 0x11 with the sessions "1,3" the first row holds 0x11, UDS_SUB_RESET_HR, the
                // two session names in braces and the count 2u. The rows for the other reset types
                // repeat the same list.
                out.print("{ $sid$, $subFunction$,\n"
                          "\t{$list$}, $count$u}$comma$\n",
                          { { "sid", sid },
                            { "subFunction", subFunction },
                            { "list", names },
                            { "count", count },
                            { "comma", last ? QString() : QStringLiteral(",") } });
            }
        }
    }
    out.line("};");
    out.line();
    return out.text();
}

QHash<quint8, CommonGeneratorHelperBase::UdsLineIds> CommonGeneratorHelperBase::udsLineIds(quint8 version)
{
    const ProjectOptions::Uds& uds = mOptions.udsTexts;
    QHash<quint8, UdsLineIds> result;
    for (quint8 line : lines()) {
        UdsLineIds ids;
        ids.physicalRequest = quint32(uds.physicalRequestId.at(line));
        ids.physicalResponse = quint32(uds.physicalResponseId.at(line));
        ids.functionalRequest = quint32(uds.functionalRequestId.at(line));
        // In version 1 the extensions stay 0 and the format stays empty; udsLineFields does not
        // use them there.
        if (version >= 2) {
            ids.physicalRequestExt = quint32(uds.physicalRequestExtAddress.at(line));
            ids.physicalResponseExt = quint32(uds.physicalResponseExtAddress.at(line));
            ids.functionalRequestExt = quint32(uds.functionalRequestExtAddress.at(line));
            switch (uds.extendedAddressing.at(line)) {
            case 0: ids.addressingFormat = QStringLiteral("ISOTP_FORMAT_NORMAL"); break;
            case 1: ids.addressingFormat = QStringLiteral("ISOTP_FORMAT_NORMAL_FIXED"); break;
            case 2: ids.addressingFormat = QStringLiteral("ISOTP_FORMAT_EXTENDED"); break;
            default: break;
            }
        }
        result.insert(line, ids);
    }
    return result;
}

QStringList CommonGeneratorHelperBase::udsClientCounts()
{
    QStringList counts;
    for (quint8 line : lines()) {
        quint16 count = 0;
        // Without a client each line still gets a 0, because the counts are matched to lines by
        // position.
        if (mOptions.udsClient())
            count = static_cast<quint16>(mOptions.udsTexts.clientCount.at(line));
        counts << QString::number(count);
    }
    return counts;
}

QStringList CommonGeneratorHelperBase::udsTableFields(quint8 line, int sessionResetRows)
{
    // A line that has services but no user levels passes this check and gets its session table
    // followed by NULL and 0 for the security table.
    if (activeServices(line).isEmpty())
        return { QStringLiteral("NULL"), QStringLiteral("0"), QStringLiteral("NULL"), QStringLiteral("0") };
    return { sessionTableName(line), QString::number(sessionEntryCount(line, sessionResetRows)),
             securityLevelTableName(line), serviceEntryCount(line) };
}

QString CommonGeneratorHelperBase::udsCommonInitCallText(const QString& indent)
{
    if (!udsOn())
        return QString();
    CodeWriter out;
    CodeWriter::Indent call(out, indent);
    // The emitted code needs a variable retVal in the C function around it, and it leaves that
    // function with the error code when the call fails.
    out.print("/* UDS common initialization */ \n"
              "retVal = udsStackInit_common(&udsServiceInitVars);\n"
              "if (retVal != RET_OK) {\n"
              "\treturn(retVal);\n"
              "}\n");
    return out.text();
}

QString CommonGeneratorHelperBase::udsLineInitCallText(quint8 line, bool multiLine, const QString& indent)
{
    if (!udsOn())
        return QString();
    CodeWriter out;
    CodeWriter::Indent call(out, indent);
    out.print("/* UDS line initialization */ \n"
              "retVal = udsStackInit_line($lineArgument$&udsLine$line$);\n"
              "if (retVal != RET_OK) {\n"
              "\treturn(retVal);\n"
              "}\n\n",
              { { "lineArgument", multiLine ? QStringLiteral("%1, ").arg(line) : QString() },
                { "line", QString::number(line) } });
    return out.text();
}

QStringList CommonGeneratorHelperBase::protocolEntries(QString (*protocolName)(ProjectOptions::LineType), const QString& udsSuffix)
{
    const bool uds = udsOn();
    QStringList entries;
    for (quint8 line : lines())
        entries << protocolName(lineType(line)) + (uds ? udsSuffix : QString());
    return entries;
}

QString CommonGeneratorHelperBase::fdModes()
{
    QStringList modes;
    // Only the number of lines matters here, not their ids or types.
    for (int i = 0; i < lines().size(); ++i)
        modes << QStringLiteral("CO_TRUE");
    return modes.join(QStringLiteral(", "));
}

QString CommonGeneratorHelperBase::udsInitText(const UdsInitForm& form)
{
    if (!udsOn())
        return QString();

    const QList<quint8> projectLines = lines();
    const quint8 version = udsVersion();

    CodeWriter out;
    CodeWriter::Indent structures(out, form.indent);
    out.raw(form.commonLead);
    out.print("/* UDS common initialization structure */ \n"
              "$qualifier$UDS_SERVICE_INIT_VAL_T udsServiceInitVars = {\n"
              "\t$version$u,\n"
              "\t{$counts$}\n"
              "};\n\n",
              { { "qualifier", form.commonQualifier },
                { "version", QString::number(version) },
                { "counts", udsClientCounts().join(QLatin1Char(',')) } });

    // Structures before version 3 do not point at the tables: none is
    // written that nothing would use.
    for (const quint8 line : projectLines) {
        // The tables must come before the udsLine structures that name them, as C needs a
        // declaration before use. They are added raw because ServiceTableForm already gives them
        // their own indent.
        if (version >= 3 && !activeServices(line).isEmpty())
            out.raw(udsLineTables(line));
    }

    const QHash<quint8, UdsLineIds> lineIds = udsLineIds(version);
    // With closedFromVersion 4, versions 1, 4 and above end without a comma, while 2 and 3 keep
    // one, which C allows in an initialiser. With 0 only version 1 is closed.
    const bool closed = version == 1 || (form.closedFromVersion > 0 && version >= form.closedFromVersion);
    for (const quint8 line : projectLines) {
        out.print("/* UDS CAN-IDs for line $line$ */\n"
                  "$qualifier$UDS_CONFIG_INIT_VAL_T\tudsLine$line$ = {\n",
                  { { "line", QString::number(line) }, { "qualifier", form.lineQualifier } });
        const QStringList fields = udsLineFields(line, version, lineIds.value(line), form);
        {
            CodeWriter::Indent inside(out);
            for (qsizetype i = 0; i < fields.size(); ++i)
                out.line(closed && i + 1 == fields.size() ? fields.at(i) : fields.at(i) + QLatin1Char(','));
        }
        out.line("};");
        out.line();
    }
    return out.text();
}

QStringList CommonGeneratorHelperBase::udsLineFields(quint8 line, quint8 version, const UdsLineIds& ids,
                                                     const UdsInitForm& form)
{
    auto number = [](quint64 value) { return QString::number(value) + QLatin1Char('u'); };
    // A threshold of 0 turns a field off in every version.
    auto from = [version](int first) { return first > 0 && version >= first; };

    // The C initialiser is positional, so the order here must follow the structure. With physical
    // request 1, physical response 2 and functional request 3 the fields are 1u, 2u, 2u, 1u, 3u,
    // 2u.
    QStringList fields { number(ids.physicalRequest), number(ids.physicalResponse), number(ids.physicalResponse),
                         number(ids.physicalRequest), number(ids.functionalRequest), number(ids.physicalResponse) };
    if (from(form.rdbipFromVersion))
        fields << number(mOptions.udsTexts.rdbipCanId.at(line));
    if (version >= 2) {
        // Three extensions fill four fields, with the response extension used twice.
        fields << number(ids.physicalRequestExt) << number(ids.physicalResponseExt)
               << number(ids.functionalRequestExt) << number(ids.physicalResponseExt);
        if (!ids.addressingFormat.isEmpty())
            fields << ids.addressingFormat;
    }
    // With both optional thresholds at 0 and a known addressing format, version 1 has 6 fields,
    // version 2 has 11, version 3 has 15 and version 4 has 16.
    if (version >= 3)
        fields << udsTableFields(line, form.sessionResetRows);
    if (version >= 4)
        fields << (mOptions.udsTexts.serverActive.at(line) ? QStringLiteral("CO_TRUE") : QStringLiteral("CO_FALSE"));
    if (from(form.authenticationFromVersion)) {
        const QList<uint> entries = authenticationEntries(line);
        // Pointer and size are written as a pair in both cases, so the number of fields does not
        // depend on whether the line has entries.
        if (entries.isEmpty())
            fields << QStringLiteral("NULL") << QStringLiteral("0");
        else
            fields << QStringLiteral("authenticationTable_%1").arg(line) << QString::number(entries.size());
    }
    return fields;
}
