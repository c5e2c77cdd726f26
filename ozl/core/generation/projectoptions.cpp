#include "projectoptions.h"

#include "ctext.h"
#include "objectdatabase.h"

namespace {

bool isKnownLineType(int type)
{
    switch (type) {
    case 1: case 2: case 4: case 5: case 6: case 7:
        return true;
    default:
        return false;
    }
}

// The settings of one group, each item read once.
class SettingsReader
{
public:
    using Getter = QString (ObjectDataBase::*)(QString);
    using Exists = bool (ObjectDataBase::*)(QString);

    SettingsReader(ObjectDataBase* db, Getter getter, Exists exists = nullptr)
        : mDb(db)
        , mGetter(getter)
        , mExists(exists)
    {
    }

    QString text(const QString& key)
    {
        return (mDb->*mGetter)(key);
    }

    ProjectOptions::Value value(const QString& key)
    {
        ProjectOptions::Value value;
        value.text = text(key);
        value.present = mExists ? (mDb->*mExists)(key) : !value.text.isEmpty();
        return value;
    }

    int decimal(const QString& key)
    {
        return text(key).toInt();
    }

private:
    ObjectDataBase* mDb;
    Getter mGetter;
    Exists mExists;
};

} // namespace

// ---- Line --------------------------------------------------------------------

bool ProjectOptions::Line::isCANopen() const
{
    return type == LineType::CANopen || type == LineType::CANopenJ1939 || type == LineType::CANopenRawCan;
}

bool ProjectOptions::Line::isJ1939() const
{
    return type == LineType::J1939 || type == LineType::CANopenJ1939 || type == LineType::J1939RawCan;
}

bool ProjectOptions::Line::isRawCan() const
{
    return type == LineType::RawCan || type == LineType::CANopenRawCan || type == LineType::J1939RawCan;
}

bool ProjectOptions::Line::isJ1939(Stack stack) const
{
    return isJ1939() && (stack == Stack::V4 || type != LineType::J1939RawCan);
}

bool ProjectOptions::Line::isRawCan(Stack stack) const
{
    return type == LineType::RawCan || (stack == Stack::V4 && isRawCan());
}

// ---- Value -------------------------------------------------------------------

int ProjectOptions::Value::toInt() const
{
    return text.toInt();
}

quint64 ProjectOptions::Value::toUnsigned() const
{
    return CText::toUnsigned(text);
}

qint64 ProjectOptions::Value::toSigned() const
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok, 0);
    return ok ? value : 0;
}

QString ProjectOptions::Value::forLine(quint8 line) const
{
    if (!text.contains(QLatin1Char(',')))
        return text;
    const QStringList parts = text.split(QLatin1Char(','));
    return line < parts.size() ? parts.at(line) : parts.last();
}

QStringList ProjectOptions::Value::list() const
{
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char(','));
}

// ---- ProjectOptions ----------------------------------------------------------

ProjectOptions::Line ProjectOptions::line(quint8 id) const
{
    for (const Line& entry : lines) {
        if (entry.id == id)
            return entry;
    }
    Line none;
    none.id = id;
    return none;
}

ProjectOptions::LineType ProjectOptions::lineType(quint8 id) const
{
    return line(id).type;
}

QList<quint8> ProjectOptions::lineIds(int limit) const
{
    QList<quint8> ids;
    for (const Line& entry : lines) {
        if (entry.id < limit)
            ids.append(entry.id);
    }
    return ids;
}

ProjectOptions ProjectOptions::read(ObjectDataBase* db)
{
    ProjectOptions options;
    if (!db)
        return options;
    SettingsReader general(db, &ObjectDataBase::getGeneralSetting, &ObjectDataBase::existsGeneralSetting);
    SettingsReader j1939(db, &ObjectDataBase::getJ1939Setting);
    SettingsReader misc(db, &ObjectDataBase::getMiscSetting, &ObjectDataBase::existsMiscSetting);

    for (const quint8 id : db->getNodes()) {
        Line entry;
        entry.id = id;
        const int type = general.decimal(QStringLiteral("line%1type").arg(id));
        entry.type = isKnownLineType(type) ? LineType(type) : LineType::None;
        options.lines.append(entry);
    }

    const QString headers = general.text(QStringLiteral("use_core_headers"));
    options.stack = headers == QLatin1String("V4") ? Stack::V4 : Stack::Classic;
    options.coreDataTypeHeader = headers == QLatin1String("1");
    options.generateMultiLine = misc.text(QStringLiteral("generateML")) == QLatin1String("true");
    options.newInitStructure = general.decimal(QStringLiteral("new_init_structure")) == 1;
    options.initStaticVariables = general.decimal(QStringLiteral("init_static_variables")) == 1;
    options.udsBootloader = general.text(QStringLiteral("uds_bl_setting")) == QLatin1String("1");
    options.compactArrayDescription = general.decimal(QStringLiteral("compact_array_description")) == 1;
    options.staticSrdoData = general.decimal(QStringLiteral("static_srdo_data")) == 1;
    options.udsStaticIndication = general.decimal(QStringLiteral("uds_static_indication")) == 1;
    options.cSharpProps = general.decimal(QStringLiteral("gen_csharp_props")) == 1;
    options.cppOutput = general.decimal(QStringLiteral("generate_cpp_output")) == 1;
    options.documentationDisabled = misc.text(QStringLiteral("disableDocu")) == QLatin1String("true");

    options.canFdSupported = general.decimal(QStringLiteral("canfd_supported"));
    options.udsServerSupported = general.decimal(QStringLiteral("udsserver_supported"));
    options.udsClientSupported = general.decimal(QStringLiteral("udsclient_supported"));

    options.safetySupport = j1939.decimal(QStringLiteral("safetysupport"));
    options.dynamicSupport = j1939.decimal(QStringLiteral("dynsupport"));
    options.cia510Server = j1939.value(QStringLiteral("cia510serversupport")).toUnsigned() == 1;
    options.j1939Adapter = j1939.value(QStringLiteral("j1939adapter")).toUnsigned() == 1;

    ProjectOptions::J1939Name& name = options.name;
    name.identityNumber = j1939.value(QStringLiteral("identitynumber"));
    name.manufacturerCode = j1939.value(QStringLiteral("manufacturercode"));
    name.ecuInstance = j1939.value(QStringLiteral("ecuinstance"));
    name.functionInstance = j1939.value(QStringLiteral("functioninstance"));
    name.function = j1939.value(QStringLiteral("function"));
    name.vehicleSystem = j1939.value(QStringLiteral("vehiclesystem"));
    name.vehicleInstance = j1939.value(QStringLiteral("vehicleinstance"));
    name.industryGroup = j1939.value(QStringLiteral("industrygroup"));
    name.addressCapable = j1939.value(QStringLiteral("addresscapable"));

    options.applicationHeaders = general.value(QStringLiteral("applicationheader"));
    options.startAddress = j1939.value(QStringLiteral("startaddress"));

    options.stackPath = misc.text(QStringLiteral("costackpath"));
    return options;
}
