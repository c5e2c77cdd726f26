// Checks of every object and sub-object of a CANopen line and of the COB-IDs
// of the first four RPDOs and TPDOs against the pre-defined connection set.

#include "modelchecker.h"

#include "cohelper.h"
#include "datatyperange.h"
#include "lazytext.h"
#include "objdictstorage.h"
#include "objectdatabase.h"
#include "projectsnapshot.h"

#include <QCoreApplication>
#include <QStringBuilder>

namespace {

// Both ranges include their ends: 0x1600 to 0x17FF for receive PDOs and 0x1A00 to 0x1BFF for
// transmit PDOs. hasStaticEntryCount() treats sub-index 0 of these objects differently from that
// of other objects.
bool isPdoMappingObject(quint16 index)
{
    return (index >= 0x1600 && index <= 0x17FF) || (index >= 0x1A00 && index <= 0x1BFF);
}

// A number in C notation as a 128-bit value, so that the full ranges of the
// signed and the unsigned 64-bit types compare correctly.
bool toWideInteger(const QString& text, __int128* value)
{
    // Base 0 lets the text choose its own base: "0x10" gives 16, "010" gives 8 and "10" gives 10.
    bool ok = false;
    const qint64 signedValue = text.toLongLong(&ok, 0);
    if (ok) {
        *value = signedValue;
        return true;
    }
    // Reached when the text exceeds the signed range or is no number. 0xFFFFFFFFFFFFFFFF fails
    // above and becomes 18446744073709551615 here, while -5 has already been returned as -5. Text
    // that fails twice leaves 0 in value and returns false.
    const quint64 unsignedValue = text.toULongLong(&ok, 0);
    *value = ok ? __int128(unsignedValue) : 0;
    return ok;
}

} // namespace

// Hands the indices from 0x1000 upwards to checkIndex() one by one. The list is read once before
// the loop, so an object added while events run is not visited.
void ModelChecker::checkCANopenObjects(bool* corrected)
{
    const QList<quint16> indices = mDatabase->getIndices(mLine, 0x1000, 0xFFFF);
    bool first = true;
    for (const quint16 index : indices) {
        // The scope object lives until the end of the loop body and so spans checkIndex() as well;
        // it must stay a named variable.
        UnitScope unit(*this, index, 1);
        if (unit.repeated())
            continue;
        letEventsRun(first);
        first = false;
        // The database may have gone away while events ran. Without this test checkIndex() would
        // work on a null pointer; the messages given so far remain.
        if (!mDatabase)
            return;
        checkIndex(index, corrected);
    }
}

// Tells whether sub-index 0 is a fixed count of the entries. checkIndex() asks this before it
// corrects the value or insists on the flags of sub-index 0.
bool ModelChecker::hasStaticEntryCount(quint16 index)
{
    // In CANopen, sub-index 0 of 0x1003 counts the recorded errors and changes at run time, so it
    // need not match the highest sub-index.
    if (index == 0x1003)
        return false;
    if (!isPdoMappingObject(index))
        return true;
    bool dynamic = false;
    // If rows are loaded, the access type comes from them, otherwise isDynamicMapping() decides. A
    // mapping object whose rows have no sub-index 0 counts as not dynamic.
    if (mObjectRows) {
        const ObjectDataBase::SUBINDEX_DATA_T* zero = mObjectRows->sub(index, 0);
        dynamic = zero && zero->accesstype == QLatin1String("rw");
    } else {
        dynamic = isDynamicMapping(mLine, index);
    }
    if (dynamic)
        return false;
    // The value is cut to 8 bits before the comparison. A static mapping with the value 8 has a
    // fixed count; one with 254 has not, so checkIndex() does not replace 254 by the highest
    // sub-index.
    return quint8(toUnsigned(objectSubValue(index, 0))) < 253;
}

// Checks the object as a whole, may correct its sub-index 0 and then passes each sub-index to
// checkSubIndex(). An error does not end the method: an object with an unsupported code and no
// name gets both messages. The database must exist on entry.
void ModelChecker::checkIndex(quint16 index, bool* corrected)
{
    ObjectDataBase* db = mDatabase.data();
    const QString indexText = hex4(index);

    const ObjectDataBase::INDEX_DATA_T object = objectRecord(index);
    const QList<quint8> subIndices = objectSubIndices(index);

    // The object dictionary tables describe DOMAIN, VAR, ARRAY and RECORD only.
    const int code = int(object.objecttype);
    if (code != 2 && code != 7 && code != 8 && code != 9)
        reportError(tr("<strong>Error: </strong>Object 0x%1: The object code %2 is not supported. Use VAR (7), "
                       "ARRAY (8), RECORD (9) or DOMAIN (2).")
                        .arg(indexText)
                        .arg(code));

    // Every code but VAR takes this branch, so a DOMAIN and an object with an unsupported code
    // need sub-indices too.
    if (object.objecttype != 7) {
        if (subIndices.isEmpty()) {
            reportError(tr("<strong>Error: </strong>Object 0x%1: This array does not contain any sub-indices")
                            .arg(indexText));
        } else {
            // Sub-index 0 holds the highest sub-index.
            const quint8 highest = subIndices.last();
            bool ok = false;
            // Text that is no number counts as 0. The comparison needs the sub-indices in
            // ascending order, because the last one is taken as the highest.
            const quint8 entryCount = quint8(objectSubValue(index, 0).toLongLong(&ok, 0));
            // The write stands last in the condition: it is tried just for a static count with
            // corrections permitted, and the message follows a successful write. With the
            // sub-indices 0, 1, 2 and 5 and the value 3, the value becomes 5.
            if (highest != entryCount && hasStaticEntryCount(index) && autoCorrectionAllowed() && mayCorrect()
                && db->setSubIndexValue(mLine, index, 0, QString::number(highest)))
                reportCorrection(tr("<i>Corrected: Object 0x%1</i>: The value of subindex 0 does not fit to the "
                                    "highest subindex.")
                                     .arg(indexText),
                                 corrected);

            // Must outlive the pointer and the reference below, which may refer to it. Without a
            // sub-index 0 the flag and implementation tests are skipped, but the EDS test after
            // them still reads this storage.
            ObjectDataBase::SUBINDEX_DATA_T zeroStorage;
            const ObjectDataBase::SUBINDEX_DATA_T* found = objectSub(index, 0, zeroStorage);
            const ObjectDataBase::SUBINDEX_DATA_T& subZero = found ? *found : zeroStorage;
            if (found) {
                if (!subZero.defaultineds && hasStaticEntryCount(index))
                    reportError(tr("<strong>Error: </strong>Object 0x%1-0:The 'default value' flag must be set for this "
                                   "subindex.")
                                    .arg(indexText));
                // Implementation 1 is Managed Const and 3 is Virtual Object; both are accepted. A
                // constant static sub-index 0 with the implementation 2, an application variable,
                // is changed to 1.
                if (subZero.implementation != 1 && subZero.implementation != 3 && hasStaticEntryCount(index)
                    && autoCorrectionAllowed() && subZero.accesstype == QLatin1String("const") && mayCorrect()) {
                    ObjectDataBase::SUBINDEX_DATA_T current = subZero;
                    // The whole record goes back through addSubIndex(), so it is read from the
                    // database again and differs from it just in the implementation.
                    db->getSubIndexData(mLine, index, 0, current);
                    current.implementation = 1;
                    if (db->addSubIndex(mLine, index, 0, current))
                        reportCorrection(tr("<i>Corrected: Object 0x%1-0</i>:'Managed Const' is used as implementation "
                                            "type for this subindex.")
                                             .arg(indexText),
                                         corrected);
                }
            }
            // The setting 2 is enough by itself, while 1 also needs the 'default value' flag. So 1
            // without the flag gives the warning, and so does 0.
            if (!(subZero.writedefaulttoeds == 2 || (subZero.writedefaulttoeds == 1 && subZero.defaultineds)))
                reportMessage(tr("Warning: Object 0x%1-0:The defaultvalue of this subindex should be written into the "
                                 "EDS/XDD file.")
                                  .arg(indexText));
        }
    }

    if (object.name.isEmpty())
        reportError(tr("<strong>Error: </strong>Object 0x%1: The object does not have a name. (Required for EDS)")
                        .arg(indexText));
    // The substituted text is not used here; the call is made for the messages about an expression
    // that fails.
    if (mayHoldExpression(object.name))
        substitutedText(object.name, index, 0, mLine, QStringLiteral("Object 0x%1").arg(indexText));
    // A single sub-index is the normal case for a VAR. A VAR without sub-indices gets no message
    // from this test.
    if (object.objecttype == 7 && subIndices.size() >= 2)
        reportError(tr("<strong>Error: </strong>Object 0x%1: The object is a VARIABLE but has multiple subindices.")
                        .arg(indexText));

    for (const quint8 subIndex : subIndices)
        checkSubIndex(index, subIndex, object.objecttype);
}

// Looks just at the expressions in names and variable names and leaves out the other object
// checks. The rows of the line are fetched in one call instead of object by object; if that fails,
// the method ends without a message.
void ModelChecker::checkObjectNameExpressions()
{
    // Both braces must occur, in whatever order. Plain names are thereby kept away from
    // substitutedText().
    const auto hasExpression = [](const QString& text) {
        return text.contains(QLatin1Char('{')) && text.contains(QLatin1Char('}'));
    };
    ProjectSnapshot rows;
    if (!mDatabase->getLineRows(mLine, ProjectSnapshot::Objects, rows))
        return;
    const ProjectSnapshot::Line& records = rows.line(mLine);
    for (auto it = records.objects.cbegin(); it != records.objects.cend(); ++it) {
        const quint16 index = it.key();
        const QString indexText = hex4(index);
        if (hasExpression(it->data.name))
            substitutedText(it->data.name, index, 0, mLine, QStringLiteral("Object 0x%1").arg(indexText));
        for (const auto sub : records.subsOf(index)) {
            const ObjectDataBase::SUBINDEX_DATA_T& data = *sub;
            const quint8 subIndex = ProjectSnapshot::subIndexOf(sub.key());
            const QString what = QLatin1String("Object 0x") % indexText % QLatin1String("-0x") % hex2(subIndex);
            if (hasExpression(data.name))
                substitutedText(data.name, index, subIndex, mLine, what);
            // The variable name matters for implementation 2, the application variable; with
            // another implementation an expression left in this field is not evaluated.
            if (data.implementation == 2 && hasExpression(data.varname))
                substitutedText(data.varname, index, subIndex, mLine, what);
        }
    }
}

// The checks of names, access type and implementation come first and apply to all data types.
// Those of storage, number range and limits follow the early return and do not concern the types
// 9, 10 and 15. The object code must be that of the object holding this sub-index.
void ModelChecker::checkSubIndex(quint16 index, quint8 subIndex, int objectCode)
{
    // These texts are formatted when a message asks for them, so an entry without findings needs
    // no formatting. The third one captures the first two by reference and must be declared after
    // them.
    LazyText indexText([index] { return hex4(index); });
    LazyText subText([subIndex] { return hex2(subIndex); });
    LazyText what([&indexText, &subText] {
        return QString(QLatin1String("Object 0x") % indexText() % QLatin1String("-0x") % subText());
    });

    ObjectDataBase::SUBINDEX_DATA_T storage;
    const ObjectDataBase::SUBINDEX_DATA_T* found = objectSub(index, subIndex, storage);
    const ObjectDataBase::SUBINDEX_DATA_T& data = found ? *found : storage;

    if (!mLimitCheck && data.limitineds && index >= 0x1000)
        reportMessage(tr("Warning: Object 0x%1-0x%2: Limit Check is activated, but it is deactivated in the global "
                         "settings.")
                          .arg(indexText(), subText()));

    // Entries of an ARRAY or a RECORD need names of their own; for a VAR, checkIndex() asks for
    // the name of the object.
    if ((objectCode == 8 || objectCode == 9) && data.name.isEmpty())
        reportError(tr("<strong>Error: </strong>Object 0x%1-0x%2: The object does not have a name. (Required for EDS)")
                        .arg(indexText(), subText()));
    // Only an expression in the name can fail.
    if (mayHoldExpression(data.name))
        substitutedText(data.name, index, subIndex, mLine, what());

    if (data.implementation == 2) {
        // The separators are searched in the raw text before the substitution, so a space inside
        // an expression is refused as well.
        if (data.varname.isEmpty())
            reportError(tr("<strong>Error: </strong>Object 0x%1-0x%2: The variable name is missing.")
                            .arg(indexText(), subText()));
        else if (data.varname.contains(QLatin1Char(' ')) || data.varname.contains(QLatin1Char(','))
                 || data.varname.contains(QLatin1Char(';')))
            reportError(tr("<strong>Error: </strong>Object 0x%1-0x%2: The variable name contains invalid characters "
                           "like spaces or commas.")
                            .arg(indexText(), subText()));
        else {
            // The UNSIGNED24 pointer table takes the address of the name
            // whatever it is: there a call is no variable.
            const bool allowCall = data.datatype != CAN::TYPE_UNSIGNED24;
            const QString name = substitutedText(data.varname, index, subIndex, mLine,
                                                 mayHoldExpression(data.varname) ? what() : QString());
            // The quick test comes first; the full check, which needs the description of the
            // object, runs just for a name that fails it.
            if (!variableNameFits(name, allowCall))
                checkVariableName(name, what(), allowCall);
        }
        if (data.size == 0 && (data.datatype == 9 || data.datatype == 10 || data.datatype == 124))
            reportMessage(tr("Warning: Object 0x%1-0x%2: The string variable has the size 0: the stack can keep no "
                             "character of it. Set the size of the sub-object to the length of its variable.")
                              .arg(indexText(), subText()));
    }

    static const QStringList accessTypes = {QStringLiteral("ro"),  QStringLiteral("const"), QStringLiteral("rw"),
                                            QStringLiteral("rwr"), QStringLiteral("rww"),   QStringLiteral("wo")};
    // The comparison is case-sensitive: "RW" is refused, and so is an empty access type.
    if (!accessTypes.contains(data.accesstype))
        reportError(tr("<strong>Error: </strong>Object 0x%1-0x%2: The access type '%3' is invalid. Use ro, rw, const, "
                       "wo, rww or rwr instead.")
                        .arg(indexText(), subText(), data.accesstype));

    // The letter w occurs in rw, rwr, rww and wo but not in ro or const, so one search finds all
    // writable access types.
    if (data.implementation == 1 && data.accesstype.contains(QLatin1Char('w')))
        reportError(tr("<strong>Error: </strong>Object 0x%1-0x%2: The implementation type is Managed Const, but the "
                       "access type allows write access.")
                        .arg(indexText(), subText()));

    if (data.implementation == 0) {
        if (data.datatype == 10)
            reportError(tr("<strong>Error: </strong>Object 0x%1-0x%2: The implementation type 'Managed Variable' is not "
                           "possible for octet strings.")
                            .arg(indexText(), subText()));
        else if (data.datatype == 9)
            reportError(tr("<strong>Error: </strong>Object 0x%1-0x%2: The implementation type 'Managed Variable' is not "
                           "possible for visible strings. Use 'Managed Const' or 'Variable' instead.")
                            .arg(indexText(), subText()));
        else if (data.datatype == 124)
            reportError(tr("<strong>Error: </strong>Object 0x%1-0x%2: The implementation type 'Managed Variable' is not "
                           "possible for UTF8 strings. Use 'Managed Const' or 'Variable' instead.")
                            .arg(indexText(), subText()));
    }
    // The number checks below do not apply to these types. UTF8 strings (124) are not in the list
    // and go on.
    if (data.datatype == 9 || data.datatype == 10 || data.datatype == 15)
        return;

    // An unknown type gets just the first message. Virtual Objects (3) are exempt from the storage
    // test, because their values are not kept in the object dictionary.
    if (!COHelper::isKnownDataType(data.datatype))
        reportError(tr("<strong>Error: </strong>Object 0x%1-0x%2: Unknown or unsupported datatype.")
                        .arg(indexText(), subText()));
    else if (data.implementation != 3 && !ObjDictStorage::hasStorage(data.datatype))
        reportError(tr("<strong>Error: </strong>Object 0x%1-0x%2: The data type %3 cannot be stored in the object "
                       "dictionary. Use the implementation type 'Virtual Object' instead (gen_vobjdict.c serves it).")
                        .arg(indexText(), subText(), COHelper::index2DataTypeString(data.datatype)));

    // A number the data type cannot hold would be cut in the generated C.
    // The high limit 0x7FFFFF stands for no limit.
    const struct
    {
        QString what;
        // Refers to the strings of the record instead of copying them, so the array must not
        // outlive the record.
        const QString& text;
        bool used;
    } numbers[] = {{QStringLiteral("default value"), data.defaultvalue, true},
                   {QStringLiteral("low limit"), data.lowlimit, data.limitineds},
                   {QStringLiteral("high limit"), data.uplimit, data.limitineds && toUnsigned(data.uplimit) != 0x7FFFFF}};
    // An empty result means that the number fits. The default value is examined every time, the
    // limits just when they are switched on.
    for (const auto& number : numbers) {
        const QString misfit = number.used ? DataTypeRange::misfit(data.datatype, number.what, number.text) : QString();
        if (!misfit.isEmpty())
            reportError(tr("<strong>Error: </strong>Object 0x%1-0x%2: %3.").arg(indexText(), subText(), misfit));
    }

    if (data.limitineds) {
        __int128 low = 0;
        __int128 value = 0;
        __int128 high = 0;
        toWideInteger(data.lowlimit, &low);
        const bool valueOk = toWideInteger(data.defaultvalue, &value);
        toWideInteger(data.uplimit, &high);
        // With the limits 0 and 255 a default value of 300 is reported, as 300 <= 255 fails. A
        // default value that is no number is passed over here, while a limit that is no number
        // counts as 0.
        if (!(low <= value && value <= high) && valueOk && high != 0x7FFFFF)
            reportError(tr("<strong>Error: </strong>Object 0x%1-0x%2: The defaultvalue is not in the range of the "
                           "limits.")
                            .arg(indexText(), subText()));
    }
}

// Gives warnings and no errors, and returns 0 on both paths. The options must hold an entry for
// the given line.
int ModelChecker::checkPredefinedCobIds(quint8 line)
{
    ObjectDataBase* db = mDatabase.data();
    if (options().overwritePredefinedConnectionSet.at(line) != 0)
        return 0;

    QList<quint16> deviating;
    for (const PredefinedCobIdEntry& entry : std::as_const(mPredefinedCobIds)) {
        if (!db->existsIndex(line, entry.index))
            continue;
        // The comparison is one of text, not of numbers. Lower case makes "0X180" equal to
        // "0x180", but "384" matches just if the list holds that spelling.
        const QString value = db->getSubIndexValue(line, entry.index, entry.subIndex).toLower();
        if (!entry.cobIds.contains(value))
            deviating << entry.index;
    }
    for (const quint16 index : std::as_const(deviating))
        reportMessage(tr("Warning: Object 0x%1-0x01: The COB-ID for this PDO does not follow the pre-defined "
                         "connection set.")
                          .arg(hex4(index)));
    // The advice on the setting is given once, after the warnings for the single objects.
    if (!deviating.isEmpty())
        reportMessage(tr("Enable CANopen Stack Settings -> Overwrite pre-defined connection set and call "
                         "userOverwriteCobIdSettings() to use these COB-ID settings.\n\n"));
    return 0;
}
