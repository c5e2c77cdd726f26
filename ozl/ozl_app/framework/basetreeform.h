#pragma once

#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <functional>

#include "objectdatabase.h"

class QComboBox;
class QTableWidget;
class MetaDataForm;

// Base of the right-hand pages of the object dictionary tree and of the
// object masks: the databases, the CAN line, the expert flag, the "Meta
// data" tab and what the index and sub-index pages share.
class BaseTreeForm : public QWidget
{
    Q_OBJECT

public:
    explicit BaseTreeForm(QWidget* parent = nullptr);
    ~BaseTreeForm() override;

    // Writes the page into the database / fills the page from it.
    virtual bool saveData() = 0;
    virtual bool loadData() = 0;

    // False, changing nothing, for null.
    bool setDatabase(ObjectDataBase* database);
    bool setReferenceDatabase(ObjectDataBase* database);
    bool setLine(quint8 line);
    quint8 line() const { return mLine; }
    void setExpertFlag(bool expert) { mExpertFlag = expert; }

    void enableMetaData(bool enabled);
    // "-" (data 0), then every data type the pages offer, in code order.
    static void fillDataTypeCombo(QComboBox* combo);
    // Sizes the rows to their contents and caps the table's height at what
    // they need (never above a cap already set).
    static void fitTableHeight(QTableWidget* table);
    // Indices edited through an index mask.
    static bool hasIndexMask(quint16 index);
    // Selects the first entry whose user-role data equals value; no change
    // when none does.
    static void selectComboItemByData(QComboBox* combo, const QVariant& value);
    // Selects the entry of the value; a value the selector does not offer
    // becomes an extra entry with `text`, so that saving keeps it.
    static void selectOrKeepComboItem(QComboBox* combo, const QVariant& value, const QString& text);
    // Replaces the length byte of every PDO mapping entry on the page's line
    // that maps (index, subIndex).
    void updateMappingLength(quint16 index, quint8 subIndex, quint8 bitLength);
    // Copies the sub-object from `line` to every other line (up to 32),
    // adjusting mapping lengths where its data type changed.
    void updateSharedLines(quint8 line, quint16 index, quint8 subIndex);

    // The copy of a sub-object from `line` to every other line up to 32,
    // with its object record from line 0 when it is sub-index 0; stops at
    // the first refused write. With addMissingObjects a line that lacks the
    // object gets it from line 0 first. beforeWrite runs per target line.
    using LineHook = std::function<void(quint8 line, const ObjectDataBase::SUBINDEX_DATA_T& record)>;
    static void copyToOtherLines(ObjectDataBase* database, quint8 line, quint16 index, quint8 subIndex,
                                 bool addMissingObjects, const LineHook& beforeWrite = {});

protected:
    QPointer<ObjectDataBase> mDatabase;
    QPointer<ObjectDataBase> mReferenceDatabase;
    quint8 mLine = 0;
    bool mExpertFlag = true;
    quint16 mLoadedDataType = 0;
    QPointer<MetaDataForm> mMetaDataForm;
    bool mMetaDataEnabled = false;
};
