/*
 * Turns edits of CANopen objects into INI sections and keys. setDCFFile loads a file into a key
 * store and makes it the current one; the other operations build a section name from index and
 * sub-index and act on that store in memory. Writes go through writeKeys, which checks the texts
 * first, except for the optional objects, whose texts are built here from numbers. Stores opened
 * earlier are kept, so their unsaved edits still reach the disk when the writer is destroyed.
 */
#include "dcfwriter.h"

#include <QDebug>
#include <QFileInfo>

#include <algorithm>

namespace {

// Lower case without padding: 7 gives "0x7", 26 gives "0x1a".
QString hexCode(int code)
{
    return QStringLiteral("0x") + QString::number(code, 16);
}

} // namespace

DCFWriter::DCFWriter(QObject* parent)
    : QObject(parent)
{
}

// Goes through every store, not just the current one, since writeFile saves only the current file.
// A destructor cannot report failure, so a failed save ends up in the log, with the file name but
// not its folder.
DCFWriter::~DCFWriter()
{
    for (const std::unique_ptr<IniKeyStore>& store : mStores) {
        if (store->isModified() && !store->save())
            qWarning("DCFWriter: %s could not be written", qPrintable(QFileInfo(store->fileName()).fileName()));
    }
}

QString DCFWriter::indexSection(quint16 index)
{
    // Padded to four digits: index 0x5 becomes "0005".
    return QStringLiteral("%1").arg(index, 4, 16, QLatin1Char('0'));
}

// Unlike the index, the sub-index is not padded: 0x1a00 with sub-index 10 gives "1a00suba", not
// "1a00sub0a".
QString DCFWriter::subSection(quint16 index, quint8 subIndex)
{
    return indexSection(index) + QStringLiteral("sub") + QString::number(subIndex, 16);
}

// The new store stays local until loading has succeeded, so an early return leaves mStore on the
// file used before.
bool DCFWriter::setDCFFile(const QString& path)
{
    if (!QFileInfo::exists(path))
        return false;
    auto store = std::make_unique<IniKeyStore>();
    if (!store->load(path))
        return false;
    for (const QString& section : store->sectionNames()) {
        for (const QString& key : store->keys(section)) {
            // Tests for containment, not equality, so longer keys that include one of these words
            // are removed as well.
            if (key.contains(QLatin1String("parametervalue"), Qt::CaseInsensitive)
                || key.contains(QLatin1String("denotation"), Qt::CaseInsensitive))
                store->removeKey(section, key);
        }
    }
    // The raw pointer is taken before the move and stays valid after it: the move hands over
    // ownership of the store without relocating it, and growth of the vector moves only the
    // unique_ptrs.
    mStore = store.get();
    mStores.push_back(std::move(store));
    return true;
}

// Works in two passes, checking everything before the first setValue; checking and writing in one
// loop could leave a section half written when a later key is refused. An empty list writes
// nothing and returns true, which setParameterValue relies on.
bool DCFWriter::writeKeys(const QString& section, const QList<QPair<QString, QString>>& keys)
{
    if (!mStore)
        return false;
    for (const auto& key : keys) {
        // The section name is checked too, because updateOtherSettings passes on a name chosen by
        // its caller.
        if (!IniKeyStore::isAcceptedKey(key.first) || !IniKeyStore::isAcceptedValue(key.second)
            || !IniKeyStore::isAcceptedSectionName(section)) {
            qWarning("DCFWriter: a name or value with a line break or an INI delimiter was refused");
            return false;
        }
    }
    for (const auto& key : keys)
        mStore->setValue(section, key.first, key.second);
    return true;
}

// The data type parameter is unnamed and not written; only addSub and addNVSub write a "DataType"
// key. The object code is stored as a decimal number.
bool DCFWriter::addIndex(quint16 index, CAN::CANopenDataType, CANopen::ObjectCode objectCode, QString name,
                         quint8 subNumber)
{
    return writeKeys(indexSection(index), {{QStringLiteral("ParameterName"), name},
                                           {QStringLiteral("ObjectType"), QString::number(int(objectCode))},
                                           {QStringLiteral("SubNumber"), QString::number(subNumber)}});
}

// Same keys as addIndex, but with a fixed object type instead of one from the caller.
bool DCFWriter::addNVArray(quint16 index, CAN::CANopenDataType, QString name, quint8 subNumber)
{
    return writeKeys(indexSection(index), {{QStringLiteral("ParameterName"), name},
                                           {QStringLiteral("ObjectType"), QStringLiteral("8")},
                                           {QStringLiteral("SubNumber"), QString::number(subNumber)}});
}

// The name is stored twice, as "ParameterName" and as "Denotation"; setDenotation can later change
// the second alone.
bool DCFWriter::addSub(quint16 index, quint8 subIndex, CAN::CANopenDataType dataType, QString name,
                       QString accessType, bool pdoMapping, QString value)
{
    QList<QPair<QString, QString>> keys = {{QStringLiteral("ParameterName"), name},
                                           {QStringLiteral("ObjectType"), QStringLiteral("7")},
                                           {QStringLiteral("Denotation"), name},
                                           {QStringLiteral("DataType"), hexCode(dataType)},
                                           {QStringLiteral("PDOMapping"), pdoMapping ? QStringLiteral("0x1")
                                                                                     : QStringLiteral("0x0")},
                                           {QStringLiteral("AccessType"), accessType}};
    // An empty value leaves the value keys out instead of writing empty ones. With value "3",
    // sub-index 0 gets DefaultValue=3 and ParameterValue=3, while sub-index 1 gets
    // ParameterValue=3 only.
    if (!value.isEmpty()) {
        if (subIndex == 0)
            keys.append({QStringLiteral("DefaultValue"), value});
        keys.append({QStringLiteral("ParameterValue"), value});
    }
    return writeKeys(subSection(index, subIndex), keys);
}

// Differs from addSub in two ways: "PDOMapping" follows from the sub-index (0 is not mappable, the
// others are), and no "DefaultValue" is written for sub-index 0.
bool DCFWriter::addNVSub(quint16 index, quint8 subIndex, CAN::CANopenDataType dataType, QString name,
                         QString accessType, QString value)
{
    QList<QPair<QString, QString>> keys = {{QStringLiteral("ParameterName"), name},
                                           {QStringLiteral("ObjectType"), QStringLiteral("7")},
                                           {QStringLiteral("Denotation"), name},
                                           {QStringLiteral("DataType"), hexCode(dataType)},
                                           {QStringLiteral("PDOMapping"), subIndex == 0 ? QStringLiteral("0x0")
                                                                                        : QStringLiteral("0x1")},
                                           {QStringLiteral("AccessType"), accessType}};
    if (!value.isEmpty())
        keys.append({QStringLiteral("ParameterValue"), value});
    return writeKeys(subSection(index, subIndex), keys);
}

// True means that a file is open, not that the section existed. To remove a whole object, call
// delSub for its sub-indices as well.
bool DCFWriter::delIndex(quint16 index)
{
    if (!mStore)
        return false;
    mStore->removeSection(indexSection(index));
    return true;
}

bool DCFWriter::delSub(quint16 index, quint8 subIndex)
{
    if (!mStore)
        return false;
    mStore->removeSection(subSection(index, subIndex));
    return true;
}

bool DCFWriter::existIndex(quint16 index)
{
    return mStore && mStore->hasSection(indexSection(index));
}

bool DCFWriter::existSub(quint16 index, quint8 subIndex)
{
    return mStore && mStore->hasSection(subSection(index, subIndex));
}

// Picks the section that setDenotation and setParameterValue write to; an empty result covers both
// "no file" and "no section". If a file has only [1017], sub-index 0 resolves to "1017" and
// sub-index 1 to nothing.
QString DCFWriter::findValueSection(quint16 index, quint8 subIndex) const
{
    if (!mStore)
        return QString();
    if (mStore->hasSection(subSection(index, subIndex)))
        return subSection(index, subIndex);
    if (subIndex == 0 && mStore->hasSection(indexSection(index)))
        return indexSection(index);
    return QString();
}

bool DCFWriter::setDenotation(quint16 index, quint8 subIndex, QString denotation)
{
    const QString section = findValueSection(index, subIndex);
    if (section.isEmpty())
        return false;
    // An empty denotation counts as success and leaves an existing one in place; it does not clear
    // it.
    if (denotation.isEmpty())
        return true;
    return writeKeys(section, {{QStringLiteral("Denotation"), denotation}});
}

// Either text may be empty, and its key is then left untouched. With both empty the result is
// still true, provided the section exists.
bool DCFWriter::setParameterValue(quint16 index, quint8 subIndex, QString value, QString denotation)
{
    const QString section = findValueSection(index, subIndex);
    if (section.isEmpty())
        return false;
    QList<QPair<QString, QString>> keys;
    if (!value.isEmpty())
        keys.append({QStringLiteral("ParameterValue"), value});
    if (!denotation.isEmpty())
        keys.append({QStringLiteral("Denotation"), denotation});
    return writeKeys(section, keys);
}

// Nothing is returned, so a refused network or node name shows only in the log, and then none of
// the five keys is written.
void DCFWriter::updateDeviceCommisioning(quint16 baudrate, quint8 netNumber, const QString& networkName,
                                         quint8 nodeId, const QString& nodeName)
{
    writeKeys(QStringLiteral("DeviceComissioning"), {{QStringLiteral("Baudrate"), QString::number(baudrate)},
                                                     {QStringLiteral("NodeID"), QString::number(nodeId)},
                                                     {QStringLiteral("NetNumber"), QString::number(netNumber)},
                                                     {QStringLiteral("NetworkName"), networkName},
                                                     {QStringLiteral("NodeName"), nodeName}});
}

void DCFWriter::updateOptionalObjects(QList<quint16> indices)
{
    if (!mStore)
        return;
    const QString section = QStringLiteral("OptionalObjects");
    // Base 0 accepts decimal and "0x" notation, so "12" and "0xc" both read as 12. A missing or
    // unreadable count gives 0, and no numbered key is removed.
    const uint old = mStore->value(section, QStringLiteral("SupportedObjects")).toUInt(nullptr, 0);
    // The upper bound keeps a damaged, huge count from making this loop run for billions of steps.
    for (uint i = 1; i <= old && i <= 0xFFFF; ++i)
        mStore->removeKey(section, QString::number(i));

    // Sorting must come first, as std::unique drops only neighbouring repeats. {0x1a00, 0x1003,
    // 0x1a00} becomes 1=0x1003, 2=0x1a00 and a count of 2.
    std::sort(indices.begin(), indices.end());
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    for (int i = 0; i < indices.size(); ++i)
        mStore->setValue(section, QString::number(i + 1),
                         QStringLiteral("0x%1").arg(indices.at(i), 4, 16, QLatin1Char('0')));
    mStore->setValue(section, QStringLiteral("SupportedObjects"), QString::number(indices.size()));
}

void DCFWriter::updateOtherSettings(QString group, QString key, QString value)
{
    writeKeys(group, {{key, value}});
}

// Saves the current file only; files opened before it wait for the destructor.
bool DCFWriter::writeFile()
{
    return mStore && mStore->save();
}
