/*
 * Provides the helpers that object dictionary pages share: filling and selecting combo boxes,
 * sizing tables, and carrying an edited sub-object to other CAN lines. A copy reads the record
 * once from the source line, then visits each target line, where a hook can first correct PDO
 * mapping entries. The databases are held by guarded pointers and have to be set before the
 * mapping and copy functions have an effect.
 */
#include "framework/basetreeform.h"

#include "cohelper.h"
#include "edition.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QHeaderView>
#include <QIcon>
#include <QTableWidget>


BaseTreeForm::BaseTreeForm(QWidget* parent) : QWidget(parent) {}

BaseTreeForm::~BaseTreeForm() = default;

bool BaseTreeForm::setDatabase(ObjectDataBase* database)
{
    if (!database)
        return false;
    mDatabase = database;
    return true;
}

bool BaseTreeForm::setReferenceDatabase(ObjectDataBase* database)
{
    if (!database)
        return false;
    mReferenceDatabase = database;
    return true;
}

bool BaseTreeForm::setLine(quint8 line)
{
    mLine = line;
    return true;
}

void BaseTreeForm::enableMetaData(bool enabled)
{
    mMetaDataEnabled = enabled;
}

void BaseTreeForm::fillDataTypeCombo(QComboBox* combo)
{
    if (!combo)
        return;
    combo->addItem(QStringLiteral("-"), 0);
    const bool etherCat = EditionInfo::current().etherCatTypes;
    const auto& names = COHelper::stringDataTypeIndexMap;
    for (auto it = names.constBegin(); it != names.constEnd(); ++it) {
        const int code = it.key();
        // These codes are withheld in every edition, the three below only where EtherCAT types are
        // off.
        if ((code >= 100 && code <= 112) || (code >= 117 && code <= 121) || code == 124 || code == 129
            || code == 52 || code == 21)
            continue;
        if ((code == 50 || code == 51 || code == 53) && !etherCat)
            continue;
        combo->addItem(QIcon(), it.value(), code);
    }
}

void BaseTreeForm::fitTableHeight(QTableWidget* table)
{
    table->resizeRowsToContents();
    // With a 25 pixel header and three rows of 20, the height is 24 + 3 + 60 = 87. The result
    // becomes the new maximum, so a later call can lower the cap but not raise it.
    int height = table->horizontalHeader()->height() - 1 + table->rowCount();
    for (int row = 0; row < table->rowCount(); ++row)
        height += table->rowHeight(row);
    table->setMaximumHeight(qMin(table->maximumHeight(), height));
}

bool BaseTreeForm::hasIndexMask(quint16 index)
{
    switch (index) {
    case 0x1000: case 0x1006: case 0x1012: case 0x1016: case 0x1017: case 0x1030:
    case 0x13FF: case 0x1F80: case 0x1F81: case 0x6000:
        return true;
    default:
        break;
    }
    // Both ends belong to each range: 0x1381 has a mask, 0x1380 does not. The last two ranges
    // adjoin and together cover 0x1FA0 to 0x1FFF.
    return (index >= 0x1381 && index <= 0x13BF) || (index >= 0x1600 && index <= 0x17FF)
        || (index >= 0x1A00 && index <= 0x1BFF) || (index >= 0x1FA0 && index <= 0x1FCF)
        || (index >= 0x1FD0 && index <= 0x1FFF);
}

void BaseTreeForm::selectComboItemByData(QComboBox* combo, const QVariant& value)
{
    if (!combo)
        return;
    const int found = combo->findData(value);
    if (found >= 0)
        combo->setCurrentIndex(found);
}

void BaseTreeForm::selectOrKeepComboItem(QComboBox* combo, const QVariant& value, const QString& text)
{
    if (!combo)
        return;
    // The check comes first so that a known value does not gain a second entry; its existing text
    // then stays and the text argument goes unused.
    if (combo->findData(value) < 0)
        combo->addItem(text, value);
    selectComboItemByData(combo, value);
}

void BaseTreeForm::updateMappingLength(quint16 index, quint8 subIndex, quint8 bitLength)
{
    if (!mDatabase)
        return;
    const auto entries = mDatabase->getMappingEntries(mLine, index, subIndex);
    for (const auto& entry : entries) {
        bool ok = false;
        // Base 0 accepts both "0x" and decimal notation. An entry that does not parse is left
        // untouched.
        quint32 value = mDatabase->getSubIndexValue(mLine, entry.first, entry.second).trimmed().toUInt(&ok, 0);
        if (!ok)
            continue;
        // The low byte is the length in bits: 0x60400010 with a new length of 8 becomes
        // 0x60400008, still mapping the same object.
        value = (value & 0xFFFFFF00u) | bitLength;
        mDatabase->setSubIndexValue(mLine, entry.first, entry.second,
                                    QStringLiteral("0x%1").arg(value, 4, 16, QLatin1Char('0')));
    }
}

void BaseTreeForm::updateSharedLines(quint8 line, quint16 index, quint8 subIndex)
{
    copyToOtherLines(mDatabase, line, index, subIndex, false,
                     [this, index, subIndex](quint8 n, const ObjectDataBase::SUBINDEX_DATA_T& record) {
                         // A line needs its mapping corrected only if it maps the sub-object and
                         // the record's type differs from mLoadedDataType.
                         if (!mDatabase->isPDOMapped(n, index, subIndex) || record.datatype == mLoadedDataType)
                             return;
                         const quint8 own = mLine;
                         // updateMappingLength works on mLine, so the member is switched to the
                         // target line for the call and must be restored afterwards.
                         mLine = n;
                         updateMappingLength(index, subIndex, COHelper::getDataLengthBits(record.datatype));
                         mLine = own;
                     });
}

// Lines written before a refused write keep their new values; nothing is rolled back.
void BaseTreeForm::copyToOtherLines(ObjectDataBase* database, quint8 line, quint16 index, quint8 subIndex,
                                    bool addMissingObjects, const LineHook& beforeWrite)
{
    if (!database)
        return;
    ObjectDataBase::SUBINDEX_DATA_T record;
    if (!database->getSubIndexData(line, index, subIndex, record))
        return;
    const QList<quint8> lines = database->getNodes();
    for (quint8 n : lines) {
        if (n > 32 || n == line)
            continue;
        // Runs ahead of the writes, so the hook still finds the target line's old sub-object.
        if (beforeWrite)
            beforeWrite(n, record);
        if (addMissingObjects && !database->existsIndex(n, index)) {
            ObjectDataBase::INDEX_DATA_T object;
            if (database->getIndexData(0, index, object) && !database->addIndex(n, index, object))
                return;
        }
        if (!database->addSubIndex(n, index, subIndex, record))
            return;
        if (subIndex == 0) {
            ObjectDataBase::INDEX_DATA_T object;
            if (database->getIndexData(0, index, object) && !database->addIndex(n, index, object))
                return;
        }
    }
}
