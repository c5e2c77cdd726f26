#include "candbdbc.h"

#include "candbdatabase.h"
#include "dbctext.h"

namespace {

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

QByteArray quotedOpt(const std::optional<std::string>& text)
{
    return CANdbDBC::quoted(text ? &*text : nullptr);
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

QByteArray CANdbDBC::quoted(const std::string* text)
{
    QByteArray out("\"");
    if (text) {
        for (const char ch : *text) {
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

int CANdbDBC::write(const CANdbDatabase& database)
{
    mFile.setFileName(QString::fromLocal8Bit(mFileName.c_str()));
    if (mFileName.empty() || !mFile.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return 1;

    QByteArray out(kHeader);
    // Every signal has the same factor, offset, range and unit.
    const QByteArray signalScale = " (" + number(1.0) + ',' + number(0.0) + ") [" + number(0.0) + '|' + number(0.0)
                                 + "] " + quotedStd(std::string()) + " Vector__XXX\n";

    for (const CANdbMessage* msg : database.messages) {
        out.append("BO_ ").append(num(msg->dbcId())).append(' ').append(msg->name.c_str()).append(": ")
            .append(num(msg->dlc)).append(" Vector__XXX\n");
        for (const CANdbSignal* sig : msg->signalList) {
            out.append(" SG_ ").append(sig->name.c_str()).append(" : ").append(num(sig->startBit)).append('|')
                .append(num(sig->length)).append("@1").append(sig->representation == 2 ? '+' : '-')
                .append(signalScale);
        }
        out += '\n';
    }
    out += '\n';

    for (const CANdbMessage* msg : database.messages) {
        if (msg->comment)
            out += "CM_ BO_ " + num(msg->dbcId()) + ' ' + quotedOpt(msg->comment) + ";\n";
        for (const CANdbSignal* sig : msg->signalList) {
            if (sig->comment) {
                out.append("CM_ SG_ ").append(num(msg->dbcId())).append(' ').append(sig->name.c_str()).append(' ')
                    .append(quotedOpt(sig->comment)).append(";\n");
            }
        }
    }

    static const char* const kOwnerKeyword[] = { "", "", "BO_ ", "BU_ ", "SG_ ", "EV_ " };
    for (const CANdbAttributeDefinition* def : database.definitions) {
        if (def->owner < CANdbAttributeDefinition::OwnerDatabase || def->owner > CANdbAttributeDefinition::OwnerEnvVar) {
            mFile.write(out);
            mFile.close();
            return 2;
        }
        out += QByteArray("BA_DEF_ ") + kOwnerKeyword[def->owner] + ' ' + quotedStd(def->name) + ' ';
        switch (def->type) {
        case CANdbAttributeDefinition::TypeInt:
            out += "INT " + num(def->intMin) + ' ' + num(def->intMax);
            break;
        case CANdbAttributeDefinition::TypeHex:
            out += "HEX " + num(def->intMin) + ' ' + num(def->intMax);
            break;
        case CANdbAttributeDefinition::TypeFloat:
            out += "FLOAT " + number(def->floatMin) + ' ' + number(def->floatMax);
            break;
        case CANdbAttributeDefinition::TypeString:
            out += "STRING ";
            break;
        case CANdbAttributeDefinition::TypeEnum: {
            out += "ENUM  ";
            // Entries are kept contiguous from 0, so their order is value order.
            for (size_t i = 0; i < def->enumValues.size(); ++i) {
                if (i)
                    out += ',';
                out += quotedStd(def->enumValues[i].text);
            }
            break;
        }
        default:
            break;
        }
        out += ";\n";
    }

    for (const CANdbAttributeDefinition* def : database.definitions) {
        out += "BA_DEF_DEF_  " + quotedStd(def->name) + ' ';
        switch (def->type) {
        case CANdbAttributeDefinition::TypeInt:
        case CANdbAttributeDefinition::TypeHex:
            out += num(def->intDefault);
            break;
        case CANdbAttributeDefinition::TypeFloat:
            out += number(def->floatDefault);
            break;
        case CANdbAttributeDefinition::TypeEnum: {
            const std::string* text = nullptr;
            for (const CANdbEnumValue& entry : def->enumValues) {
                if (entry.value == def->enumDefault)
                    text = &entry.text;
            }
            out += quoted(text);
            break;
        }
        case CANdbAttributeDefinition::TypeString:
            out += quotedOpt(def->stringDefault);
            break;
        default:
            break;
        }
        out += ";\n";
    }

    for (const CANdbMessage* msg : database.messages) {
        for (const CANdbAttribute* attr : msg->attributes) {
            out.append("BA_ ").append(quotedStd(attr->definition->name)).append(" BO_ ").append(num(msg->dbcId()))
                .append(' ').append(attributeValue(*attr)).append(";\n");
        }
        for (const CANdbSignal* sig : msg->signalList) {
            for (const CANdbAttribute* attr : sig->attributes) {
                out.append("BA_ ").append(quotedStd(attr->definition->name)).append(" SG_ ").append(num(msg->dbcId()))
                    .append(' ').append(sig->name.c_str()).append(' ').append(attributeValue(*attr)).append(";\n");
            }
        }
    }
    for (const CANdbAttribute* attr : database.attributes)
        out += "BA_ " + quotedStd(attr->definition->name) + ' ' + attributeValue(*attr) + ";\n";

    for (const CANdbMessage* msg : database.messages) {
        for (const CANdbSignal* sig : msg->signalList) {
            if (sig->representation == 3 || sig->representation == 4) {
                out += "SIG_VALTYPE_ " + num(msg->dbcId()) + ' ' + QByteArray(sig->name.c_str()) + " : "
                    + num(sig->representation == 3 ? 1 : 2) + ";\n";
            }
        }
    }

    // The text is UTF-8 so far; the file is Windows-1252 where it can be.
    const QByteArray bytes = DbcText::encode(QString::fromUtf8(out));
    const bool written = mFile.write(bytes) == bytes.size();
    mFile.close();
    return written ? 0 : 3;
}
