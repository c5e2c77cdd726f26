#pragma once

#include "candbfileio.h"

#include <QByteArray>

class CodeWriter;
struct CANdbAttribute;

// The DBC text format of the CAN database (write only).
class CANdbDBC : public CANdbFileIo
{
public:
    explicit CANdbDBC(const char* fileName);
    ~CANdbDBC() override;

    int write(const CANdbDatabase& database) override;

    // Output primitives, independent of the process locale.
    // A quoted text: tab, CR, quote and control bytes escaped, a backslash
    // written as "/" (a reader would take it for the start of an escape).
    static QByteArray quoted(const std::string* text);
    static QByteArray number(double value);

private:
    static QByteArray attributeValue(const CANdbAttribute& attr);
    // The sections of the file, in their order.
    static void writeMessages(CodeWriter& out, const CANdbDatabase& database);
    static void writeComments(CodeWriter& out, const CANdbDatabase& database);
    // False at a definition of an owner the format does not have.
    static bool writeDefinitions(CodeWriter& out, const CANdbDatabase& database);
    static void writeDefaults(CodeWriter& out, const CANdbDatabase& database);
    static void writeAttributes(CodeWriter& out, const CANdbDatabase& database);
    static void writeValueTypes(CodeWriter& out, const CANdbDatabase& database);
};
