/*
 * Writes a CAN database as DBC text. write() opens the file, lets one function per section append
 * to a shared CodeWriter in file order, and puts the collected text into the file in one go at the
 * end. The section functions only read the records and keep no state, but message ids and signal
 * names must come out the same in each section, because comments, attributes and value types refer
 * back to the BO_ and SG_ lines by them.
 */
#include "candbdbc.h"

#include "candbdatabase.h"
#include "codewriter.h"
#include "dbctext.h"

#include <QHash>

namespace {

// The fixed start of the file. The node list after BU_ is empty, which is why the messages and
// signals name Vector__XXX, the format's placeholder for no node, as sender and receiver.
const char kHeader[] =
    "VERSION \"HIPBNYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYY/4/%%%/4/'%**4YYY///\"\n"
    "\n\nNS_ : \n"
    "\tNS_DESC_\n\tCM_\n\tBA_DEF_\n\tBA_\n\tVAL_\n\tCAT_DEF_\n\tCAT_\n\tFILTER\n\tBA_DEF_DEF_\n"
    "\tEV_DATA_\n\tENVVAR_DATA_\n\tSGTYPE_\n\tSGTYPE_VAL_\n\tBA_DEF_SGTYPE_\n\tBA_SGTYPE_\n"
    "\tSIG_TYPE_REF_\n\tVAL_TABLE_\n\tSIG_GROUP_\n\tSIG_VALTYPE_\n\tSIGTYPE_VALTYPE_\n\tBO_TX_BU_\n"
    "\tBA_DEF_REL_\n\tBA_REL_\n\tBA_DEF_DEF_REL_\n\tBU_SG_REL_\n\tBU_EV_REL_\n\tBU_BO_REL_\n"
    "\tSG_MUL_VAL_\n\n"
    "BS_:\n\n"
    "BU_:\n\n\n";

QByteArray num(qint64 value)
{
    return QByteArray::number(value);
}

QByteArray quotedStd(const std::string& text)
{
    return CANdbDBC::quoted(&text);
}

// A missing text and an empty one both come out as a pair of quotes, so callers that must tell
// them apart check the optional first, as writeComments() does.
QByteArray quotedOpt(const std::optional<std::string>& text)
{
    return CANdbDBC::quoted(text ? &*text : nullptr);
}

// The database's texts are UTF-8.
QString text(const QByteArray& utf8)
{
    return QString::fromUtf8(utf8);
}

// Passing c_str() ends the text at the first NUL byte, whatever the length of the string.
QString text(const std::string& utf8)
{
    return QString::fromUtf8(utf8.c_str());
}

} // namespace

CANdbDBC::CANdbDBC(const char* fileName)
    : CANdbFileIo(fileName)
{
}

CANdbDBC::~CANdbDBC()
{
    if (mFile.isOpen())
        mFile.close();
}

// A null pointer gives just the two quotes. A line feed stays a real line break inside the quotes,
// so one text can span several lines of the file. A byte 0x01 becomes the four characters \x01.
QByteArray CANdbDBC::quoted(const std::string* text)
{
    QByteArray out("\"");
    if (text) {
        for (const char ch : *text) {
            // Where char is signed, UTF-8 bytes from 0x80 up are negative and would pass the "<
            // 0x20" test below; the cast lets them through unchanged.
            const auto byte = static_cast<unsigned char>(ch);
            if (byte == '\n')
                out += '\n';
            else if (byte == '\t')
                out += "\\t";
            else if (byte == '\r')
                out += "\\r";
            else if (byte == '"')
                out += "\\\"";
            else if (byte == '\\')
                out += '/';   // readers take a backslash for an escape, also before the closing quote
            else if (byte < 0x20)
                out += "\\x" + QByteArray::number(byte, 16).rightJustified(2, '0');
            else
                out += ch;
        }
    }
    out += '"';
    return out;
}

// Eleven significant digits, without trailing zeros: 1.0 gives 1, and 123456789012 is rounded to
// 1.2345678901e+11.
QByteArray CANdbDBC::number(double value)
{
    return QByteArray::number(value, 'g', 11);
}

QByteArray CANdbDBC::attributeValue(const CANdbAttribute& attr)
{
    switch (attr.type) {
    case CANdbAttributeDefinition::TypeInt:
    case CANdbAttributeDefinition::TypeHex:
    case CANdbAttributeDefinition::TypeEnum:
        return num(attr.intValue);
    case CANdbAttributeDefinition::TypeFloat:
        return number(attr.floatValue);
    case CANdbAttributeDefinition::TypeString:
        return quotedOpt(attr.stringValue);
    default:
        return QByteArray();
    }
}

// Returns 0 on success, 1 when the file has no name or does not open, 2 when a definition has an
// owner outside the known range and 3 when fewer bytes were taken than given. Opening truncates,
// so the old content is gone from then on, even if a later step fails.
int CANdbDBC::write(const CANdbDatabase& database)
{
    mFile.setFileName(QString::fromLocal8Bit(mFileName.c_str()));
    if (mFileName.empty() || !mFile.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return 1;

    CodeWriter out;
    out.raw(kHeader);
    writeMessages(out, database);
    writeComments(out, database);
    // On a refused definition the file still receives what was collected so far, that is the
    // messages, the comments and the definitions before the refused one. This partial text is
    // written as UTF-8, not through DbcText::encode().
    if (!writeDefinitions(out, database)) {
        mFile.write(out.text().toUtf8());
        mFile.close();
        return 2;
    }
    writeDefaults(out, database);
    writeAttributes(out, database);
    writeValueTypes(out, database);

    // The file is Windows-1252 where it can be; ASCII is the same in both.
    const QByteArray ascii = out.asciiText();
    const QByteArray bytes = ascii.isNull() ? DbcText::encode(out.text()) : ascii;
    const bool written = mFile.write(bytes) == bytes.size();
    mFile.close();
    return written ? 0 : 3;
}

void CANdbDBC::writeMessages(CodeWriter& out, const CANdbDatabase& database)
{
    // Every signal has the same factor, offset, range and unit.
    const QString scale = CodeWriter::substitute(QStringLiteral(" ($one$,$zero$) [$zero$|$zero$] $unit$ Vector__XXX"),
                                                 { { "one", text(number(1.0)) },
                                                   { "zero", text(number(0.0)) },
                                                   { "unit", text(quotedStd(std::string())) } });
    // The rows are streamed: the writer is not indented, so this is what
    // print() would write.
    for (const CANdbMessage* msg : database.messages) {
        // An extended message with id 0x18FECAFE, name Lamps and 8 bytes gives "BO_ 2566834942
        // Lamps: 8 Vector__XXX", since dbcId() adds bit 31 to the decimal number.
        out << "BO_ " << msg->dbcId() << ' ';
        out.raw(msg->name.c_str());
        out << ": " << msg->dlc << " Vector__XXX\n";
        for (const CANdbSignal* sig : msg->signalList) {
            out << " SG_ ";
            out.raw(sig->name.c_str());
            // "@1" stands for little-endian bit order. Just representation 2 is marked "+";
            // signed, float, double and unset signals get "-". An unsigned signal SPN at bit 8
            // with 19 bits reads " SG_ SPN : 8|19@1+" followed by the common scale.
            out << " : " << sig->startBit << '|' << sig->length << "@1" << (sig->representation == 2 ? '+' : '-')
                << scale << '\n';
        }
        out.line();
    }
    out.line();
}

// A missing comment writes no line, while one that is set but empty writes a line with empty
// quotes. A signal's line carries the id of its message, as signal names need only be unique
// within a message.
void CANdbDBC::writeComments(CodeWriter& out, const CANdbDatabase& database)
{
    for (const CANdbMessage* msg : database.messages) {
        const quint32 id = msg->dbcId();
        if (msg->comment)
            out << "CM_ BO_ " << id << ' ' << quotedOpt(msg->comment) << ";\n";
        for (const CANdbSignal* sig : msg->signalList) {
            if (sig->comment) {
                out << "CM_ SG_ " << id << ' ';
                out.raw(sig->name.c_str());
                out << ' ' << quotedOpt(sig->comment) << ";\n";
            }
        }
    }
}

bool CANdbDBC::writeDefinitions(CodeWriter& out, const CANdbDatabase& database)
{
    // Indexed by owner. Attributes of the database itself (1) have no keyword in the format, so
    // their entry is empty like that of 0, which the check below turns away.
    static const char* const kOwnerKeyword[] = { "", "", "BO_ ", "BU_ ", "SG_ ", "EV_ " };
    for (const CANdbAttributeDefinition* def : database.definitions) {
        // This check also keeps the index into kOwnerKeyword within its six entries.
        if (def->owner < CANdbAttributeDefinition::OwnerDatabase || def->owner > CANdbAttributeDefinition::OwnerEnvVar)
            return false;
        QString range;
        switch (def->type) {
        case CANdbAttributeDefinition::TypeInt:
            range = QStringLiteral("INT %1 %2").arg(def->intMin).arg(def->intMax);
            break;
        case CANdbAttributeDefinition::TypeHex:
            range = QStringLiteral("HEX %1 %2").arg(def->intMin).arg(def->intMax);
            break;
        case CANdbAttributeDefinition::TypeFloat:
            range = QStringLiteral("FLOAT %1 %2").arg(text(number(def->floatMin)), text(number(def->floatMax)));
            break;
        case CANdbAttributeDefinition::TypeString:
            range = QStringLiteral("STRING ");
            break;
        case CANdbAttributeDefinition::TypeEnum: {
            // Entries are kept contiguous from 0, so their order is value order.
            QStringList entries;
            for (const CANdbEnumValue& entry : def->enumValues)
                entries.append(text(quotedStd(entry.text)));
            range = QStringLiteral("ENUM  ") + entries.join(QLatin1Char(','));
            break;
        }
        default:
            break;
        }
        // A SPN definition for signals comes out as BA_DEF_ SG_  "SPN" INT 0 524287; with two
        // spaces, one from the keyword and one from the pattern. A type without a case above
        // leaves the range empty.
        out.print("BA_DEF_ $owner$ $name$ $range$;\n",
                  { { "owner", QLatin1String(kOwnerKeyword[def->owner]) }, { "name", text(quotedStd(def->name)) }, { "range", range } });
    }
    return true;
}

void CANdbDBC::writeDefaults(CodeWriter& out, const CANdbDatabase& database)
{
    for (const CANdbAttributeDefinition* def : database.definitions) {
        QString value;
        switch (def->type) {
        case CANdbAttributeDefinition::TypeInt:
        case CANdbAttributeDefinition::TypeHex:
            value = QString::number(def->intDefault);
            break;
        case CANdbAttributeDefinition::TypeFloat:
            value = text(number(def->floatDefault));
            break;
        // The default of an enum is written as the text of its entry, not as its number. If
        // several entries had the default value, the last would win; if none has it, entryText
        // stays null and empty quotes are written.
        case CANdbAttributeDefinition::TypeEnum: {
            const std::string* entryText = nullptr;
            for (const CANdbEnumValue& entry : def->enumValues) {
                if (entry.value == def->enumDefault)
                    entryText = &entry.text;
            }
            value = text(quoted(entryText));
            break;
        }
        case CANdbAttributeDefinition::TypeString:
            value = text(quotedOpt(def->stringDefault));
            break;
        default:
            break;
        }
        out.print("BA_DEF_DEF_  $name$ $value$;\n", { { "name", text(quotedStd(def->name)) }, { "value", value } });
    }
}

// Writes the values set on single objects: message by message, its own attributes before those of
// its signals, and last the attributes of the database. Unlike in writeDefaults(), an enum value
// appears here as its number. Objects without an attribute get no line, so a reader applies the
// default to them.
void CANdbDBC::writeAttributes(CodeWriter& out, const CANdbDatabase& database)
{
    // The quoted names of the few definitions, once.
    QHash<const CANdbAttributeDefinition*, QByteArray> names;
    for (const CANdbAttributeDefinition* def : database.definitions)
        names.insert(def, quotedStd(def->name));
    auto name = [&](const CANdbAttribute* attr) {
        // A definition that is not in the database's list is quoted on the spot, so the attribute
        // must have a definition in either case.
        const auto known = names.constFind(attr->definition);
        return known != names.cend() ? *known : quotedStd(attr->definition->name);
    };
    // An attribute's value as attributeValue() gives it, integers without
    // a text of their own.
    auto value = [&out](const CANdbAttribute& attr) {
        switch (attr.type) {
        case CANdbAttributeDefinition::TypeInt:
        case CANdbAttributeDefinition::TypeHex:
        case CANdbAttributeDefinition::TypeEnum:
            out << qint64(attr.intValue);
            break;
        default:
            out << attributeValue(attr);
            break;
        }
    };
    for (const CANdbMessage* msg : database.messages) {
        const quint32 id = msg->dbcId();
        for (const CANdbAttribute* attr : msg->attributes) {
            out << "BA_ " << name(attr) << " BO_ " << id << ' ';
            value(*attr);
            out << ";\n";
        }
        for (const CANdbSignal* sig : msg->signalList) {
            for (const CANdbAttribute* attr : sig->attributes) {
                out << "BA_ " << name(attr) << " SG_ " << id << ' ';
                out.raw(sig->name.c_str());
                out << ' ';
                value(*attr);
                out << ";\n";
            }
        }
    }
    for (const CANdbAttribute* attr : database.attributes) {
        out << "BA_ " << name(attr) << ' ';
        value(*attr);
        out << ";\n";
    }
}

// The floating-point signals: 1 IEEE float, 2 IEEE double.
void CANdbDBC::writeValueTypes(CodeWriter& out, const CANdbDatabase& database)
{
    for (const CANdbMessage* msg : database.messages) {
        for (const CANdbSignal* sig : msg->signalList) {
            // The SG_ line can only tell signed from unsigned, so without this line a reader would
            // take the bits of a float for an integer. Integer signals need none.
            if (sig->representation == 3 || sig->representation == 4)
                out.print("SIG_VALTYPE_ $id$ $name$ : $type$;\n",
                          { { "id", QString::number(msg->dbcId()) },
                            { "name", text(sig->name) },
                            { "type", sig->representation == 3 ? QStringLiteral("1") : QStringLiteral("2") } });
        }
    }
}
