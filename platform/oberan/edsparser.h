#pragma once

#include "canopenindex.h"
#include "canopensubindex.h"
#include "edsinifile.h"
#include "oberan_global.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

// Reads an EDS or DCF file and announces its objects in ascending index
// order: newIndex for the object, then newSubIndex for each of its
// sub-objects in ascending sub-index order (a VAR gets one with sub-index 0;
// a compact ARRAY gets none, see getCompactSubObjects). Nothing is announced
// when the file cannot be read.
class OBERAN_EXPORT EdsParser : public QObject
{
    Q_OBJECT

public:
    explicit EdsParser(QObject *parent = nullptr);

    bool LoadEds(const QString &fileName);
    // The same for a file's contents already in memory.
    bool loadEdsData(const QByteArray &data);

    QString errorString() const { return mError; }
    QStringList warnings() const { return mWarnings; }
    // The warnings about what of the file is not announced as the file
    // gives it: sections skipped, keys ignored or read as another value.
    QStringList dropped() const { return mDropped; }

    // The raw sections of the last file read.
    const EdsIniFile &iniFile() const { return mIni; }
    QString value(const QString &section, const QString &key,
                  const QString &defaultValue = QString()) const;

    QList<CANopen::CANopenIndex> objects() const { return mObjects; }
    QList<CANopenSubindex> subObjects(quint16 index) const { return mSubObjects.value(index); }

    // Entries of the [xxxxName], [xxxxValue] and [xxxxDenotation] sections
    // of a compact array, keyed by the sub-index in decimal ("1", "2", ...).
    QMap<QString, QString> getCompactSubObjNames(ushort index) const;
    QMap<QString, QString> getCompactSubObjValues(ushort index) const;
    QMap<QString, QString> getCompactSubObjDenotations(ushort index) const;
    // The sub-objects 0 to CompactSubObj that a compact array stands for;
    // empty when the object is not a compact array.
    QList<CANopenSubindex> getCompactSubObjects(ushort index) const;

    // [DeviceInfo] CompactPDO bits, NrOfRXPDO and NrOfTXPDO (0 when missing).
    quint8 compactPdo() const;
    quint16 nrOfRxPdo() const;
    quint16 nrOfTxPdo() const;
    // The file carries DCF data ([DeviceComissioning] section).
    bool isDcf() const;

signals:
    void newIndex(const CANopen::CANopenIndex &index);
    void newSubIndex(const CANopenSubindex &subIndex);

private:
    struct Place;
    struct SubSection
    {
        quint16 index;
        quint8 subIndex;
        qsizetype section; // position among the file's sections
    };

    bool build();
    bool fail(const QString &message);
    void warn(const QString &message);
    void drop(const QString &message);
    QList<quint16> listedObjects();
    bool readObject(quint16 index, const EdsIniFile::Section &section, const SubSection *firstSub,
                    const SubSection *endSub);
    bool readSubObject(quint16 index, quint8 subIndex, const EdsIniFile::Section &section, CANopenSubindex &sub);
    bool readValueKeys(const EdsIniFile::Section &section, const Place &what, quint16 dataType,
                       CANopenSubindex &sub);
    QMap<QString, QString> compactEntries(ushort index, const QString &suffix) const;
    void announce();

    EdsIniFile mIni;
    QList<CANopen::CANopenIndex> mObjects;
    QMap<quint16, QList<CANopenSubindex>> mSubObjects;
    QString mError;
    QStringList mWarnings;
    QStringList mDropped;
};
