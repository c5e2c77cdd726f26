// Check of a raw CAN line: identifiers, signals (data elements), payload
// sizes and variable names.

#include "modelchecker.h"

#include "cohelper.h"
#include "objectdatabase.h"
#include "projectsnapshot.h"
#include "storednumbers.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>

namespace {

// The lower 29 bits hold the CAN identifier; the bit right above them marks the extended format.
// Messages show the masked number in most places, while the range test needs both parts.
constexpr quint32 kIdentifierMask = 0x1FFFFFFF;
constexpr quint32 kExtendedFlag = 0x20000000;

QString hexText(quint32 value)
{
    return QString::number(value, 16);
}

} // namespace

// Runs in two passes. The first visits each message, checks its signals and collects the
// application variables; the second looks for names used twice, which is possible only when both
// directions have been collected.
void ModelChecker::checkRawCanLineContent()
{
    ObjectDataBase* db = mDatabase.data();
    const quint8 line = mLine;

    const quint32 maxPayload = quint32(options().maxPdoBits());
    const ProjectOptions::Line entry = options().line(line);
    if (!entry.isCANopen() && !entry.isJ1939())
        checkObjectNameExpressions();

    // The rows are read into their records: a stored number their fields
    // cannot hold would be checked, and written, cut.
    for (const QString& misfit : StoredNumbers::misfits(db, line, ProjectSnapshot::RawCan))
        reportError(QStringLiteral("<strong><font color='red'>Error: </font></strong> ") + misfit);

    // Local to this call, yet used through a member while the messages are checked; see the reset
    // of mGroupRows below.
    ProjectSnapshot rows;
    useGroupRows(ProjectSnapshot::RawCan, rows);
    const QList<quint32> transmitIds = db->getCANIDs(line, ObjectDataBase::DirectionTransmit);
    const QList<quint32> receiveIds = db->getCANIDs(line, ObjectDataBase::DirectionReceive);

    // Identifiers used in both directions.
    const QSet<quint32> receiveSet(receiveIds.cbegin(), receiveIds.cend());
    // Compares the identifiers as they are listed and masks them for the message alone.
    for (const quint32 id : transmitIds) {
        if (receiveSet.contains(id))
            reportMessage(tr("<strong>Warning: </strong>CAN-ID 0x%1 appears in both TX and RX \u2014 this is unusual "
                             "and may be a configuration error.")
                              .arg(hexText(id & kIdentifierMask)));
    }

    // Message pass. The application variables are kept for the name pass,
    // which visits them in the same order.
    const struct
    {
        // Receive comes first, so for a name used in both directions the receive signal counts as
        // the first user and the warning falls on the transmit signal.
        quint8 direction;
        const QList<quint32>* ids;
    } passes[] = {{ObjectDataBase::DirectionReceive, &receiveIds}, {ObjectDataBase::DirectionTransmit, &transmitIds}};

    RepeatedNames variables = repeatedNames(0);
    for (const auto& pass : passes) {
        for (const quint32 listedId : *pass.ids) {
            UnitScope unit(*this, ProjectSnapshot::groupKey(listedId, pass.direction), 0);
            // A repeated unit skips the checks, but its variables are still added below, so the
            // name pass sees them either way.
            if (!unit.repeated()) {
                ObjectDataBase::CANID record;
                // A record that cannot be read counts as identifier 0, which passes the range test
                // that follows.
                const quint32 value = db->getCANIDData(line, listedId, pass.direction, record) ? record.id : 0;
                // A standard identifier has 11 bits, so 0x7ff is the highest. The value 0x800 is
                // an error, 0x20000800 with the flag set is not.
                if ((value & kIdentifierMask) > 0x7FF && !(value & kExtendedFlag))
                    reportError(tr("<strong><font color='red'>Error: </font></strong> CAN-ID 0x%1 is higher then 0x7ff, "
                                   "but extended flag is not set.")
                                    .arg(hexText(value)));
                const QString identifier = hexText(value & kIdentifierMask);
                substitutedText(record.name, quint16(listedId & 0xFFFF), 0, line, QStringLiteral("CAN-ID 0x%1").arg(identifier));

                QList<QPair<quint16, quint16>> occupied;
                quint32 highestEnd = 0;
                const QList<quint32> elements = groupElements(listedId, pass.direction);
                for (const quint32 number : elements) {
                    ObjectDataBase::DataElement storage;
                    const ObjectDataBase::DataElement* element = elementRecord(listedId, pass.direction, number, storage);
                    // A signal without a record takes no part in the overlap and length checks
                    // either.
                    if (!element)
                        continue;
                    const ObjectDataBase::DataElement& data = *element;
                    if (!COHelper::isKnownDataType(data.datatype))
                        reportError(tr("<strong><font color='red'>Error: </font></strong> Signal # %1 in CAN-ID 0x%2 has "
                                       "the unknown data type code %3.")
                                        .arg(QString::number(data.pos + 1), identifier, QString::number(data.datatype)));
                    if (data.implementation == 2) {
                        if (data.varname.trimmed().isEmpty())
                            reportError(tr("<strong><font color='red'>Error: </font></strong> Variable name missing for "
                                           "signal # %1 in CAN-ID 0x%2")
                                            .arg(QString::number(data.pos + 1), identifier));
                        else
                            unit.pass().variables.append(CheckMemo::Variable{value, data.pos, data.varname.trimmed()});
                    }
                    // The place text is built only for a name that does not fit, which spares the
                    // work for the usual case.
                    if (data.implementation != 0 && !variableNameFits(data.varname))
                        checkVariableName(data.varname, QStringLiteral("Signal # %1 in CAN-ID 0x%2")
                                                            .arg(QString::number(data.pos + 1), identifier));

                    // An explicit bit size wins; 0 means that the length follows from the data
                    // type.
                    const quint16 size = data.bitsize != 0 ? data.bitsize : COHelper::getDataLengthBits(data.datatype);
                    const quint16 start = data.bitpos;
                    const quint16 end = quint16(start + size);
                    for (const auto& range : std::as_const(occupied)) {
                        // Ranges include their start and exclude their end. A signal at bits 8 to
                        // 16 and one starting at 16 are neighbours without overlap; one starting
                        // at 12 collides.
                        if (range.first < end && range.second > start) {
                            reportError(tr("<strong><font color='red'>Error: </font></strong> Signal '%1' in CAN-ID 0x%2 "
                                           "overlaps with another signal in the same message.")
                                            .arg(data.name, identifier));
                            // One message per signal is enough, even if it covers several others.
                            break;
                        }
                    }
                    // Added after the comparison, so that a signal does not collide with itself,
                    // and also when it overlaps, so that later ones are compared with it.
                    occupied.append(qMakePair(start, end));
                    if (end > highestEnd)
                        highestEnd = end;
                }
                // Measures the furthest end, not the sum of the sizes, so gaps count: a single
                // 16-bit signal at bit 56 needs 72 bits and exceeds a payload of 64.
                if (highestEnd > maxPayload)
                    reportError(tr("<strong><font color='red'>Error: </font></strong> CAN-ID 0x%1: signals require %2 bits "
                                   "but the maximum payload is %3 bits.")
                                    .arg(identifier, QString::number(highestEnd), QString::number(maxPayload)));
            }
            // Has to stay outside the condition above, or the names of repeated units would be
            // missing from the search for duplicates.
            variables.add(unit);
        }
    }

    // The rows end with this function, so the member must not keep pointing to them. A return
    // added further up would have to do the same.
    mGroupRows = nullptr;

    // Variable names used twice on the line (both directions share one map).
    variables.report([this](const CheckMemo::Variable& repeated, const CheckMemo::Variable& first) {
        // Only a warning, since two signals may share a variable. It names both places so that the
        // user can find the earlier one.
        reportMessage(tr("<strong>Warning: </strong>Signal %1 in CAN-ID 0x%2: variable name '%3' is already used "
                         "by signal %4 in CAN-ID 0x%5.")
                          .arg(QString::number(repeated.second + 1), hexText(repeated.first & kIdentifierMask),
                               repeated.name, QString::number(first.second + 1), hexText(first.first & kIdentifierMask)));
    });
}
