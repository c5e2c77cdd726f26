/*
 * Turns the rows of a project into the define lines of gen_indices.h. For every line of the list,
 * doJob() takes the objects, then the raw CAN rows, then the J1939 rows. A row's name is made in
 * the shared buffer mName, gets a suffix if mNameCounts has seen it on this line, and goes to
 * defineOnce() or defineClaimed(), which settle clashes across the whole file through mNames
 * before defineRow() writes the text. As mName is shared, a method must write its own defines
 * before it calls another that makes a name.
 */
#include "indicesgenerator.h"

#include "codewriter.h"
#include "ctext.h"
#include "helper.h"
#include "objectdatabase.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QRegularExpression>

#include <algorithm>
#include <charconv>

namespace {

constexpr quint8 kIndicesTransmit = 0x55;
constexpr quint8 kIndicesReceive = 0x77;
// The J1939 address-claimed parameter group, 0xEE00 in hexadecimal.
constexpr quint32 kIndicesAddressClaimPgn = 60928;

// Appends at least four lower-case hexadecimal digits; returns `text`.
QString& appendHex4(QString& text, quint32 value)
{
    // Eight digits are the most a quint32 needs, so to_chars() can't run out of room. 0x181 gives
    // "181" and is padded to "0181"; 0x18feca00 is written in full.
    char digits[16];
    const qsizetype length = std::to_chars(digits, digits + sizeof digits, value, 16).ptr - digits;
    for (qsizetype pad = length; pad < 4; ++pad)
        text.append(QLatin1Char('0'));
    return text.append(QLatin1String(digits, length));
}

// Appends the decimal digits of `value`.
void appendNumber(QString& text, quint64 value)
{
    // The largest quint64 has 20 decimal digits, so 24 characters are enough.
    char digits[24];
    text.append(QLatin1String(digits, std::to_chars(digits, digits + sizeof digits, value).ptr - digits));
}

struct ClaimSpn
{
    const char* name;
    quint32 spn;
};

// Rows are written in this order, which isn't the order of the numbers. The names lack the "SPN_"
// that writeAddressClaimBlock() puts in front.
const ClaimSpn kAddressClaimSpns[] = {
    {"NAME_OF_CONTROLLER_APPLICATION", 2848},
    {"IDENTITY_NUMBER", 2837},
    {"MANUFACTURER_CODE", 2838},
    {"ECU_INSTANCE", 2840},
    {"FUNCTION_INSTANCE", 2839},
    {"FUNCTION", 2841},
    {"VEHICLE_SYSTEM", 2842},
    {"VEHICLE_SYSTEM_INSTANCE", 2843},
    {"INDUSTRY_GROUP", 2846},
    {"ARBITRARY_ADDRESS_CAPABLE", 2844},
};

} // namespace

IndicesGenerator::IndicesGenerator() = default;

IndicesGenerator::~IndicesGenerator() = default;

void IndicesGenerator::setLineList(QList<quint8> lines)
{
    mLineList = lines;
}

void IndicesGenerator::setClaimlessLines(QList<quint8> lines)
{
    mClaimlessLines = lines;
}

bool IndicesGenerator::checkOutputWritable()
{
    return isFileWritable(QStringLiteral("%1/gen_indices.h").arg(mOutputDirectory));
}

int IndicesGenerator::start()
{
    return startJob(QStringLiteral("gen_indices.h generator"));
}

// Both branches give the same kind of result: "_a--b_" becomes "_a_b_" in the ASCII pass and "a_b"
// after the trimming, and "Größe" becomes "Gr_e" through the expressions. The result can be empty
// or start with a digit, so callers that need a valid C name put a letter in front, as buildName()
// does with its prefix.
QString IndicesGenerator::toIdentifier(QString text)
{
    // ASCII text takes one pass; other text the expressions (which see
    // surrogate pairs as one character).
    bool ascii = true;
    for (const QChar c : std::as_const(text)) {
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii) {
        QString result;
        result.reserve(text.size());
        for (const QChar c : std::as_const(text)) {
            const char16_t u = c.unicode();
            const bool valid = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_';
            if (valid && u != '_')
                result.append(c);
            else if (!result.endsWith(QLatin1Char('_')))
                result.append(QLatin1Char('_'));
        }
        text = result;
    } else {
        static const QRegularExpression invalid(QStringLiteral("[^A-Za-z0-9_]"));
        static const QRegularExpression underscores(QStringLiteral("_{2,}"));
        text.replace(invalid, QStringLiteral("_"));
        text.replace(underscores, QStringLiteral("_"));
    }
    // Runs are down to a single '_' by now, so removing one character at each end is enough.
    if (text.startsWith(QLatin1Char('_')))
        text.remove(0, 1);
    if (text.endsWith(QLatin1Char('_')))
        text.chop(1);
    return text;
}

// `text` must not be the buffer `name`, which is resized and overwritten while `text` is read.
// "Device  type-2" with "I_" gives "I_DEVICE_TYPE_2"; an empty text leaves just "I", because the
// prefix's own '_' is held back like any other.
void IndicesGenerator::buildName(QString& name, const QString& text, QLatin1String kindPrefix)
{
    for (const QChar c : text) {
        // Upper-casing beyond ASCII can change the length or yield ASCII letters, as "ß" becomes
        // "SS", so such text is converted as a whole string before it is cleaned.
        if (c.unicode() >= 0x80) {
            QString upper = text.toUpper();
            upper.replace(QLatin1Char(' '), QLatin1Char('_'));
            name = toIdentifier(kindPrefix + upper);
            return;
        }
    }
    // ASCII text in one pass, as toIdentifier() cleans it: upper case, and
    // every other character than A-Z and 0-9 (blanks, '_') one '_' per run.
    // The buffer keeps its room; a leading '_' is dropped as it comes.
    name.resize(kindPrefix.size() + text.size());
    // Taken after the resize, which may move the buffer. The output can't outgrow it: a '_' is
    // written only in place of at least one character that was swallowed before.
    char16_t* const start = reinterpret_cast<char16_t*>(name.data());
    char16_t* out = start;
    bool pendingBlank = false;
    const auto add = [start, &out, &pendingBlank](char16_t u) {
        if (u >= 'a' && u <= 'z')
            u = char16_t(u - ('a' - 'A'));
        if ((u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9')) {
            // The '_' waits for the next valid character. That merges a run into one and drops a
            // trailing run, since nothing follows to release it.
            if (pendingBlank && out != start)
                *out++ = '_';
            pendingBlank = false;
            *out++ = u;
        } else {
            pendingBlank = true;
        }
    };
    for (const char c : kindPrefix)
        add(char16_t(c));
    for (const QChar c : text)
        add(c.unicode());
    name.truncate(out - start);
}

bool IndicesGenerator::outputOpen() const
{
    return mWriter && mWriter->isOpen();
}

// `width` must not exceed kNameWidth, because the padding is cut from a constant of that many
// blanks. A name as long as `width` or longer, or a negative width left by a long prefix, gets no
// padding, only the tab. "I_DEVICE_TYPE" has 13 characters and so gets 12 blanks. A negative
// `hexComment` means no comment.
void IndicesGenerator::defineRow(const char* lead, const QString& prefix, QStringView name, Value value,
                                 qint64 hexComment, int width)
{
    static const char kBlanks[kNameWidth + 1] = "                         ";
    CodeWriter& out = *mWriter;
    out << lead << prefix << name;
    if (name.size() < width)
        out << QLatin1String(kBlanks, width - name.size());
    out << '\t';
    if (value.form == Value::Hex) {
        out << "0x";
        out.hex(value.number);
    } else {
        out << value.number;
    }
    if (value.form != Value::Plain)
        out << 'u';
    if (hexComment >= 0) {
        out << " /* 0x";
        out.hex(quint64(hexComment), 4);
        out << " */";
    }
    out << '\n';
}

// The returned reference is to the cached string, so its text changes with the next call for
// another line. The start value -1 equals no quint8, which forces the first call to build the
// prefix.
const QString& IndicesGenerator::linePrefix(quint8 line)
{
    // Made once per line: every define of the line asks for it.
    if (line != mPrefixLine) {
        mPrefixLine = line;
        mLinePrefix = (mMultiLine || mGenerateML) ? QStringLiteral("L%1_").arg(line) : QString();
    }
    return mLinePrefix;
}

// If X is taken with 5u, a request for X with 7u moves on to X_2, claims it if it is new, and
// otherwise tries X_3. The form counts as well as the number, so 0x5u and 5u are treated as
// different values. Suffixed names are entered in mNames too, so later rows can't take them with
// another value.
void IndicesGenerator::defineClaimed(const char* lead, const QString& prefix, QStringView name, Value value,
                                     qint64 hexComment, NameEntry* entry, int width)
{
    // One lookup: a new name is entered with its value at once.
    NameEntry* defined = entry ? entry : &mNames.get(prefix, name);
    QString candidate;
    for (int n = 2;; ++n) {
        // Form None marks an entry that no define has claimed yet.
        if (defined->form == Value::None) {
            defined->number = value.number;
            defined->form = value.form;
        }
        // The same value again is a harmless redefinition.
        if (defined->number == value.number && defined->form == value.form)
            break;
        candidate = name.toString();
        appendNumber(candidate.append(QLatin1Char('_')), quint64(n));
        defined = &mNames.get(prefix, candidate);
    }
    // `candidate` stays null as long as the plain name was accepted.
    defineRow(lead, prefix, candidate.isNull() ? name : QStringView(candidate), value, hexComment, width);
}

// A second call for the same prefix and name writes nothing, even if its value differs; only the
// first row counts. An entry merely reserved by doJob() has `written` false and still goes through
// the clash check. The narrower width makes up for the prefix: with "L0_" the name is padded to
// 22, so the tab falls in the same column as without one.
void IndicesGenerator::defineOnce(const char* lead, const QString& prefix, QStringView name, Value value)
{
    NameEntry& entry = mNames.get(prefix, name);
    if (entry.written)
        return;
    entry.written = true;
    defineClaimed(lead, prefix, name, value, -1, &entry, kNameWidth - int(prefix.size()));
}

bool IndicesGenerator::writeFileHeader()
{
    if (!mWriter->open())
        return false;
    mWriter->print("/*\n"
                   " *  CO index/J1939 PGN/raw CAN-ID  defines for $base$ - generated by $application$ $version$\n"
                   " * $date$\n"
                   " */\n"
                   "\n"
                   "/* protect against multiple inclusion of the file */\n"
                   "#ifndef GEN_INDICES_H\n"
                   "#define GEN_INDICES_H 1\n"
                   "\n",
                   { { "base", CText::comment(mBaseName) },
                     { "application", CText::comment(QCoreApplication::applicationName()) },
                     { "version", CText::comment(mAppVersion) },
                     { "date", QDateTime::currentDateTime().toString(Qt::TextDate) } });
    return true;
}

// Runs the whole generation and calls finishJob() on each way out, also when beginJob() refuses
// the job.
void IndicesGenerator::doJob()
{
    if (!beginJob()) {
        finishJob();
        return;
    }
    readGenerateML();
    // Drops the prefix cached by an earlier run, as the setting just read decides whether there is
    // one.
    mPrefixLine = -1;
    mNames.clear();
    qsizetype rows = 0;
    for (const quint8 line : std::as_const(mLineList))
        rows += mDatabase->snapshotRowCount(line);
    // About one define per row, of some 24 characters.
    mNames.reserve(rows + 16, rows * 24);
    // Two names the file defines itself are reserved before the project's rows can claim them.
    // Without a line prefix, a sub-object called "Number of entries" at sub-index 1 would clash
    // with the value 0 and is therefore written as S_NUMBER_OF_ENTRIES_2.
    mNames.get(QStringLiteral("GEN_INDICES_H")) = NameEntry{1, Value::Plain, false};
    mNames.get(QStringLiteral("S_NUMBER_OF_ENTRIES")) = NameEntry{0, Value::Hex, false};

    mWriter = std::make_unique<CodeWriter>(mOutputDirectory, QStringLiteral("gen_indices.h"));
    mWriter->setNotWritableText(QStringLiteral("The file in gen_indices.h in %1 is not writable").arg(mOutputDirectory));
    // About one define per row.
    mWriter->reserve(rows * 64);
    // The result isn't needed here: if the file could not be opened, the write methods return at
    // their outputOpen() check and the error is reported at the end.
    writeFileHeader();

    for (const quint8 line : std::as_const(mLineList)) {
        const ProjectSnapshot objects = lineRows(line, ProjectSnapshot::Objects);
        const ProjectSnapshot rawCan = lineRows(line, ProjectSnapshot::RawCan);
        const ProjectSnapshot j1939 = lineRows(line, ProjectSnapshot::J1939);
        const ProjectSnapshot::Line& objectRows = objects.line(line);
        // Suffix counts start afresh for each line, while mNames keeps its entries so that names
        // stay unique across lines.
        mNameCounts.clear();
        mNameCounts.reserve(mDatabase->snapshotRowCount(line) + 16, mDatabase->snapshotRowCount(line) * 20);
        // Entries below 0x1000 get no define.
        for (auto object = objectRows.objects.lowerBound(0x1000); object != objectRows.objects.cend(); ++object) {
            if (mAbort) {
                qDebug() << "Generation aborted";
                break;
            }
            writeIndexDefines(line, object.key(), object->data, objectRows);
            yieldNowAndThen();
        }

        const ProjectSnapshot::Line& canIdRows = rawCan.line(line);
        int position = 0;
        const QList<quint32> receiveIds = canIdRows.canIdNumbers(kIndicesReceive);
        for (const quint32 id : receiveIds)
            writeCanIdDefines(line, id, kIndicesReceive, position++, canIdRows);
        // Positions restart for each direction, so the first receive and the first transmit
        // identifier both get the value 1u.
        position = 0;
        const QList<quint32> transmitIds = canIdRows.canIdNumbers(kIndicesTransmit);
        for (const quint32 id : transmitIds)
            writeCanIdDefines(line, id, kIndicesTransmit, position++, canIdRows);
        yieldNowAndThen();

        const ProjectSnapshot::Line& pgnRows = j1939.line(line);
        const QList<quint32> receivePgns = pgnRows.pgnNumbers(kIndicesReceive, false);
        for (const quint32 pgn : receivePgns)
            writePgnDefines(line, pgn, kIndicesReceive, pgnRows);
        yieldNowAndThen();
        QList<quint32> transmitPgns = pgnRows.pgnNumbers(kIndicesTransmit, false);
        // Taking the group out also makes the check below see it as missing, so a J1939 line
        // without raw CAN gets the fixed address-claim defines instead.
        if (mClaimlessLines.contains(line))
            transmitPgns.removeOne(kIndicesAddressClaimPgn);
        for (const quint32 pgn : transmitPgns)
            writePgnDefines(line, pgn, kIndicesTransmit, pgnRows);

        // Lines that carry raw CAN as well claim their address elsewhere.
        const ProjectOptions::Line entry = options().line(line);
        if (entry.isJ1939() && !entry.isRawCan() && !transmitPgns.contains(kIndicesAddressClaimPgn))
            writeAddressClaimBlock(line);
        yieldNowAndThen();
    }
    if (outputOpen()) {
        // Written directly, since the name was reserved above with this very value; asking for a
        // claim again would change nothing.
        defineRow("#define  ", QString(), QStringLiteral("S_NUMBER_OF_ENTRIES"), Value{0, Value::Hex});
        mWriter->print("\n#endif /* GEN_INDICES_H */\n");
    }
    // The previous file is replaced only by a complete new one.
    if (!outputOpen() || !mWriter->commit())
        setGeneratorError(mWriter->errorText());
    mWriter.reset();
    // Freed here, in the worker, rather than by whoever deletes the generator.
    mNameCounts.clear();
    mNames.clear();
    mName = QString();
    finishJob();
}

// Writes the object's define, a PDO define where the name calls for one, and the sub-object
// defines of arrays and records. An "objectdefine" entry that isn't blank replaces the whole name,
// so it gets no "I_"; otherwise the name comes from the object's text.
bool IndicesGenerator::writeIndexDefines(quint8 line, quint16 index, const ObjectDataBase::INDEX_DATA_T& data,
                                         const ProjectSnapshot::Line& rows)
{
    if (!outputOpen())
        return false;

    const QString& prefix = linePrefix(line);
    QString& name = mName;
    const auto objectDefine = data.metadata.constFind(QStringLiteral("objectdefine"));
    if (objectDefine != data.metadata.cend() && !objectDefine->trimmed().isEmpty()) {
        name = objectDefine->toUpper();
        name.replace(QLatin1Char(' '), QLatin1Char('_'));
        // Typed as a define name; made one when it is none.
        name = CText::identifier(name);
    } else {
        buildName(name, Helper::substituteVariables(data.name, index, 0, line), QLatin1String("I_"));
    }
    // The count is kept under the name without suffix. Three objects called "Gain" give I_GAIN,
    // I_GAIN1 and I_GAIN2.
    int& seen = mNameCounts.get(name);
    if (seen++ > 0)
        appendNumber(name, quint64(seen - 1));

    defineOnce("#define ", prefix, name, Value{index, Value::Hex});
    writePdoCommDefine(line, index, name);

    // Object types 8 and 9 are CANopen's ARRAY and RECORD. This call comes last because it
    // overwrites mName, which `name` refers to.
    if (data.objecttype == 8 || data.objecttype == 9)
        writeSubIndexDefines(line, index, rows);
    return true;
}

void IndicesGenerator::writeSubIndexDefines(quint8 line, quint16 index, const ProjectSnapshot::Line& rows)
{
    const QString& prefix = linePrefix(line);
    QString& name = mName;
    for (const auto it : rows.subsOf(index, 1)) {
        const quint8 sub = ProjectSnapshot::subIndexOf(it.key());
        const ObjectDataBase::SUBINDEX_DATA_T& subData = *it;
        QString text = subData.name;
        // Unlike "objectdefine", this entry replaces only the text: it still passes through
        // buildName() and gets "S_".
        const auto subDefine = subData.metadata.constFind(QStringLiteral("subdefine"));
        if (subDefine != subData.metadata.cend()) {
            text = subDefine->toUpper();
            text.replace(QLatin1Char(' '), QLatin1Char('_'));
        }
        buildName(name, Helper::substituteVariables(text, index, sub, line), QLatin1String("S_"));
        int& subSeen = mNameCounts.get(name);
        if (subSeen > 0) {
            // Communication objects repeat their sub-object names: the first
            // one's defines serve all of them.
            if (index < 0x2000)
                continue;
            // From 0x2000 on, repeats are numbered: S_GAIN, then S_GAIN1, S_GAIN2. The count
            // covers the whole line, so a name first used below 0x2000 counts too.
            appendNumber(name, quint64(subSeen++));
        } else {
            subSeen = 1;
        }
        defineOnce("#define  ", prefix, name, Value{sub, Value::Hex});
    }
}

// Adds a define with the PDO's number for communication objects whose name follows the pattern.
// I_RPDO_COMM_PAR_3_FOR_NODE_5_ABC at 0x1402 has offset 2 from 0x1400 and gives RPDO_5_ABC_3 with
// the value 3u. The number comes from the index, not from the name.
bool IndicesGenerator::writePdoCommDefine(quint8 line, quint16 index, const QString& name)
{
    if (!outputOpen())
        return false;
    // What the pattern below needs, found without it in the names of all
    // other objects.
    if (!name.contains(QLatin1String("PDO_COMM_PAR_")))
        return false;
    static const QRegularExpression pdoPattern(
            QStringLiteral("^I_([RT]PDO)_COMM_PAR_([0-9]+)_FOR_NODE_([0-9]+)_([A-Za-z0-9_]+)$"));
    const QRegularExpressionMatch match = pdoPattern.match(name);
    if (!match.hasMatch())
        return false;
    const int base = match.captured(1) == QLatin1String("RPDO") ? 0x1400 : 0x1800;
    const int offset = int(index) - base;
    // Each direction has 0x200 communication objects: 0x1400 to 0x15ff for receive, 0x1800 to
    // 0x19ff for transmit.
    if (offset < 0 || offset >= 0x200)
        return false;
    const QString pdoName =
            QStringLiteral("%1_%2_%3_%4").arg(match.captured(1), match.captured(3), match.captured(4), match.captured(2));
    defineOnce("#define ", linePrefix(line), pdoName, Value{quint64(offset + 1), Value::Unsigned});
    return true;
}

// Writes two defines with the same value, the one-based position: one by name, one by identifier.
// Identifier 0x181 in first place gives ID_0181 with 1u. A name already used on the line gets the
// identifier as suffix, as in ID_STATUS_0181.
bool IndicesGenerator::writeCanIdDefines(quint8 line, quint32 canId, quint8 direction, int position,
                                         const ProjectSnapshot::Line& rows)
{
    if (!outputOpen())
        return false;
    const ObjectDataBase::CANID* data = rows.canId(canId, direction);
    if (!data)
        return false;
    const QString& prefix = linePrefix(line);
    QString& name = mName;
    buildName(name, Helper::substituteVariables(data->name, quint16(canId & 0xFFFF), 0, line), QLatin1String("ID_"));
    if (mNameCounts.get(name)++ > 0)
        appendHex4(name.append(QLatin1Char('_')), canId);
    const Value value{quint64(position + 1), Value::Unsigned};
    defineClaimed("#define ", prefix, name, value);
    // The named define is out by now, so the buffer can be used again for the second one.
    name.truncate(0);
    appendHex4(name.append(QLatin1String("ID_")), canId);
    defineClaimed("#define ", prefix, name, value);
    const QList<quint32> elements = rows.elementNumbers(canId, direction);
    for (const quint32 number : elements)
        writeDataElementDefine(line, canId, direction, number, rows);
    mWriter->line();
    return true;
}

// The value is the element number plus one. Repeated names get the identifier of their message,
// and any clash left after that is settled by defineClaimed().
bool IndicesGenerator::writeDataElementDefine(quint8 line, quint32 canId, quint8 direction, quint32 number,
                                              const ProjectSnapshot::Line& rows)
{
    if (!outputOpen())
        return false;
    const ObjectDataBase::DataElement* element = rows.element(canId, direction, number);
    if (!element)
        return false;
    QString& name = mName;
    buildName(name, element->name, QLatin1String("S_"));
    if (mNameCounts.get(name)++ > 0)
        appendHex4(name.append(QLatin1Char('_')), canId);
    defineClaimed("#define ", linePrefix(line), name, Value{quint64(number) + 1, Value::Unsigned});
    return true;
}

// Here the value is the group number itself, in decimal with the hexadecimal form as a comment:
// 65226u with 0xfeca. Receive groups are written first, so a transmit group of the same name gets
// the numbered suffix.
bool IndicesGenerator::writePgnDefines(quint8 line, quint32 pgn, quint8 direction, const ProjectSnapshot::Line& rows)
{
    if (!outputOpen())
        return false;
    const ObjectDataBase::PGN* data = rows.pgn(pgn, direction);
    if (!data)
        return false;
    QString& name = mName;
    buildName(name, Helper::substituteVariables(data->name, quint16(pgn & 0xFFFF), 0, line), QLatin1String("PGN_"));
    int& seen = mNameCounts.get(name);
    if (seen++ > 0)
        appendNumber(name, quint64(seen - 1));
    defineClaimed("#define ", linePrefix(line), name, Value{pgn, Value::Unsigned}, pgn);
    const QList<quint32> spns = rows.spnNumbers(pgn, direction);
    for (const quint32 spn : spns)
        writeSpnDefine(line, pgn, direction, spn, rows);
    mWriter->line();
    return true;
}

bool IndicesGenerator::writeSpnDefine(quint8 line, quint32 pgn, quint8 direction, quint32 spn,
                                      const ProjectSnapshot::Line& rows)
{
    if (!outputOpen())
        return false;
    const ObjectDataBase::SPN* record = rows.spn(pgn, direction, spn);
    if (!record)
        return false;
    QString& name = mName;
    buildName(name, record->name, QLatin1String("SPN_"));
    // The suffix grows only as far as needed. "Speed" gives SPN_SPEED, a repeat in group 0xfeca
    // gives SPN_SPEED_feca, and another one there, for SPN 190, SPN_SPEED_feca_190. The lookup
    // uses contains() because get() would enter the name.
    if (mNameCounts.get(name)++ > 0) {
        appendHex4(name.append(QLatin1Char('_')), pgn);
        if (mNameCounts.contains(name))
            appendNumber(name.append(QLatin1Char('_')), spn);
        // Counted anew from here.
        mNameCounts.get(name) = 1;
    }
    defineClaimed("#define ", linePrefix(line), name, Value{spn, Value::Unsigned});
    return true;
}

// Bypasses mNameCounts and relies on defineClaimed() alone: a name the project already defined
// with the same value is repeated unchanged, one with a different value makes this row take "_2".
void IndicesGenerator::writeAddressClaimBlock(quint8 line)
{
    if (!outputOpen())
        return;
    const QString& prefix = linePrefix(line);
    defineClaimed("#define ", prefix, u"PGN_ADDRESS_CLAIM", Value{kIndicesAddressClaimPgn, Value::Unsigned},
                  kIndicesAddressClaimPgn);
    for (const ClaimSpn& row : kAddressClaimSpns) {
        const QString name = QStringLiteral("SPN_") + QLatin1String(row.name);
        defineClaimed("#define ", prefix, name, Value{row.spn, Value::Unsigned});
    }
    mWriter->line();
}
