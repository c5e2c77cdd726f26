#pragma once

#include "docs/docgeneratorbase.h"
#include "projectsnapshot.h"
#include "objectdatabase.h"

#include <QList>
#include <QString>

// "<base>.eds": the electronic data sheet (CiA 306 key/value text) of one
// CANopen line. One generator writes one file: the ordinary one (empty EDS
// name) or the one of an "eds_define" name, for a CAN FD device or for its
// classical counterpart.
class EDSGenerator : public DocGeneratorBase
{
    Q_OBJECT

public:
    EDSGenerator(const QString& edsName = QString(), bool canFd = false, bool classical = false);
    ~EDSGenerator() override;

    QString outputFilePath() const override;
    int start() override;

    QString edsName() const { return mEdsName; }
    bool isCanFd() const { return mCanFd; }
    bool isClassical() const { return mClassical; }

    // The text on one line: line breaks become blanks, so that a value
    // cannot start a key or section of its own.
    static QString oneLine(const QString& text);
    // ";;" comment lines of a description: one per line of the text, long
    // lines cut into pieces of 250 characters; nothing for an empty text.
    static QString commentLines(const QString& description);
    // The same lines written to `writer`.
    static void writeCommentLines(CodeWriter& writer, const QString& description);
    // The DataType value of a sub-object: bit-field codes (100 and up) as
    // the smallest of UNSIGNED8, UNSIGNED16 and UNSIGNED32 that holds them,
    // the string codes (120, 121, 124) as VISIBLE_STRING; replaced by the
    // metadata item "eds_datatype" when present.
    static quint16 edsDataType(const ObjectDataBase::SUBINDEX_DATA_T& sub);

public slots:
    void doJob() override;

private:
    void writeFirstLine();
    void writeFileInfo();
    void writeComments();
    void writeDeviceInfo();
    void writeDummyUsage();
    void writeObjectLists();
    void writeObject(quint16 index);
    void writeDeviceTypeAsVar();
    // `defaultValue`, when given, stands for the sub-object's own.
    void writeSubObjectKeys(const ObjectDataBase::SUBINDEX_DATA_T& sub, const QString* defaultValue = nullptr);
    void writeList(const QString& section, const QList<quint16>& indices);
    // "key=value", the value on one line.
    void writeText(const QString& key, const QString& value);
    // "key=value" of the description item `key`.
    void writeDescriptionText(const QString& key);
    // "key=number" for a value that is a number, else for `fallback`;
    // nothing when both are empty.
    void writeNumber(const QString& key, const QString& value, const QString& fallback = QString());

    QList<quint16> filterIndices(quint8 line, const QList<quint16>& indices, const QString& name) const;
    // The sub-objects of `index` in the line's records whose EDS name fits.
    QList<quint8> filterSubIndices(quint16 index, const QList<quint8>& subIndices, const QString& name) const;
    // The objects the file describes: 0x1000 to 0xFFFF of the EDS name.
    QList<quint16> writtenObjects() const;
    // The objects of a range without 0x1030 and 0x1032 when CAN FD is off.
    QList<quint16> withoutFdObjects(const QList<quint16>& indices) const;
    QString description(const QString& item) const;

    // The objects of the line, read once for the whole file.
    ProjectSnapshot mRows;
    QString mEdsName;
    bool mCanFd = false;
    bool mClassical = false;
};
