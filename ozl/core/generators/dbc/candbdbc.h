#pragma once

#include "candbfileio.h"

#include <QByteArray>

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
};
