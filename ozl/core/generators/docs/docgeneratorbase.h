#pragma once

#include "abstractgenerator.h"
#include "codewriter.h"

#include <QString>

#include <memory>

// Common ground of the documentation writers (text, CSV, ICSV, HTML, raw CAN
// DBC): one output file per job, written through a CodeWriter, so that an
// earlier file is replaced only by a complete one. A file that cannot be
// opened or written fails the job with the writer's "not writable" message.
class DocGeneratorBase : public AbstractGenerator
{
    Q_OBJECT

public:
    // The file the job writes, from the output folder, base name, line,
    // multi-line flag and line type.
    virtual QString outputFilePath() const = 0;
    bool checkOutputWritable() override;

    // "_j1939" for the J1939 outputs of a CANopen + J1939 line, "_rawcan"
    // for the raw CAN outputs of a CANopen + CAN or J1939 + CAN line, else
    // empty: the outputs of the two protocols of one line keep apart.
    enum class Protocol { CANopen, J1939, RawCan };
    static QString protocolSuffix(Protocol protocol, const ProjectOptions::Line& line);

    // Lower-case hexadecimal, zero-padded to `width` digits.
    static QString hex(quint64 value, int width);
    // The same after "0x".
    static QString cHex(quint64 value, int width);
    // The value in decimal (QString::number's text, made without its
    // general machinery: documents write many).
    static QString decimal(qint64 value);

protected:
    // The generator's line.
    ProjectOptions::Line line() const;
    // The user setting "implinfo" (group "General" of the application key).
    static bool readImplementationInfo();

    // Opens outputFilePath(); false (and the job's error set) on failure.
    bool openOutput();
    bool isOutputOpen() const;
    CodeWriter& out();
    // Flushes and replaces the target; false (and the error set) when the
    // file could not be written completely. Always releases the file.
    bool commitOutput();

    // The end of every job: commits an open output and calls finishJob().
    void endJob();

private:
    std::unique_ptr<CodeWriter> mWriter;
};
