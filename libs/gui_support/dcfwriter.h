#pragma once

#include "fennix_global.h"
#include "inikeystore.h"

#include <canopendatatype.h>
#include <canopendefs.h>

#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <vector>

// Edits an existing EDS or DCF file: adds, removes and finds object and
// sub-object sections, writes configured values ("ParameterValue"), names
// ("Denotation"), the device commissioning data and the list of optional
// objects, then writes the file back (writeFile, or at the latest when the
// writer is destroyed).
//
// Opening a file drops every configured value and every name in it, so that
// the caller fills them anew. New sections are named in lower case ("1a00",
// "1a00sub1f"); existing ones are found in any letter case. Texts from the
// caller (names, access types, values, keys) that hold line breaks or would
// otherwise change the file's structure are refused: the operation returns
// false (or does nothing) and writes nothing. The file is replaced only by
// a complete new one.
//
// Every operation but setDCFFile does nothing (and reports false) while no
// file is open.
class FENNIX_EXPORT DCFWriter : public QObject
{
    Q_OBJECT

public:
    explicit DCFWriter(QObject* parent = nullptr);
    // Writes pending changes of every file opened.
    ~DCFWriter() override;

    // False when no file exists at path or it cannot be read as text (the
    // file opened before stays in use).
    bool setDCFFile(const QString& path);

    bool addIndex(quint16 index, CAN::CANopenDataType dataType, CANopen::ObjectCode objectCode, QString name,
                  quint8 subNumber);
    bool addNVArray(quint16 index, CAN::CANopenDataType dataType, QString name, quint8 subNumber);
    bool addSub(quint16 index, quint8 subIndex, CAN::CANopenDataType dataType, QString name, QString accessType,
                bool pdoMapping, QString value);
    bool addNVSub(quint16 index, quint8 subIndex, CAN::CANopenDataType dataType, QString name, QString accessType,
                  QString value);
    // The object section only; its sub-object sections stay.
    bool delIndex(quint16 index);
    bool delSub(quint16 index, quint8 subIndex);
    bool existIndex(quint16 index);
    bool existSub(quint16 index, quint8 subIndex);
    // The sub-object section, or for sub-index 0 the object section when the
    // file has no section for sub-index 0. False when neither exists.
    bool setDenotation(quint16 index, quint8 subIndex, QString denotation);
    bool setParameterValue(quint16 index, quint8 subIndex, QString value, QString denotation);
    void updateDeviceCommisioning(quint16 baudrate, quint8 netNumber, const QString& networkName, quint8 nodeId,
                                  const QString& nodeName);
    // "OptionalObjects": the old numbered keys are replaced by the sorted
    // indices without repeats ("0x1a00"), "SupportedObjects" by their count.
    void updateOptionalObjects(QList<quint16> indices);
    void updateOtherSettings(QString group, QString key, QString value);
    bool writeFile();

    static QString indexSection(quint16 index);
    static QString subSection(quint16 index, quint8 subIndex);

private:
    // Writes all keys into one section, or nothing when one is refused.
    bool writeKeys(const QString& section, const QList<QPair<QString, QString>>& keys);
    QString findValueSection(quint16 index, quint8 subIndex) const;

    IniKeyStore* mStore = nullptr;
    std::vector<std::unique_ptr<IniKeyStore>> mStores;
};
