#pragma once

#include "docs/docgeneratorbase.h"
#include "projectsnapshot.h"

#include <QString>

#include <memory>

class QXmlStreamWriter;

// "<vendor>_<base>.xdd": the XML device description of one CANopen FD line,
// an ISO 15745 profile container with the device profile (file data and
// identity) and the communication network profile (the objects 0x1000 to
// 0xBFFF with all their sub-objects and limits, the dummy usage, the bit
// rates, granularity and the LSS and boot-up features). The document is well-formed whatever
// the project's texts hold: the writer escapes markup, and characters XML
// cannot carry are left out.
class XDDGenerator : public DocGeneratorBase
{
    Q_OBJECT

public:
    XDDGenerator();
    ~XDDGenerator() override;

    // "<folder>/<vendor digits>_<base>.xdd", with "_<line>" before the
    // suffix in multi-line projects.
    QString outputFilePath() const override;
    int start() override;

    // The vendor-ID text read with C prefixes as 8 lower-case hexadecimal
    // digits; "00000000" for a text that is no number.
    static QString vendorDigits(const QString& vendorId);
    // The text without the characters XML 1.0 does not allow (control
    // characters other than tab, line feed and carriage return, unpaired
    // surrogates, U+FFFE and U+FFFF).
    static QString xmlText(const QString& text);
    // A text for the inside of a comment: XML text that cannot end the
    // comment ("--" is split).
    static QString commentText(const QString& text);

public slots:
    void doJob() override;

private:
    void writeProfileHeader(bool device);
    void writeProfileBodyStart(bool device);
    void writeDeviceProfile();
    void writeCommunicationNetworkProfile();
    // An object and its sub-objects as the line's rows hold them.
    void writeDataObject(quint8 line, quint16 index, const ObjectDataBase::INDEX_DATA_T& object,
                         const ProjectSnapshot::Line& rows);
    void writeDataElement(quint8 line, quint16 index, quint8 subIndex, const ObjectDataBase::SUBINDEX_DATA_T& sub);
    // The bit rates the line supports.
    void writeTransportLayers();
    // Granularity, LSS and the boot-up features of the line.
    void writeNetworkManagement();
    QString description(const char* item) const;
    QString description(const QString& item) const;
    // The text when it is a number (C prefixes), else `fallback`.
    static QString number(const QString& value, const QString& fallback);
    // "true" or "false" for a number (not 0 is true); `fallback` for a text
    // that is none.
    static QString flag(const QString& value, bool fallback);
    void text(const char* element, const QString& value);

    std::unique_ptr<QXmlStreamWriter> mXml;
    QString mFileName;
};
