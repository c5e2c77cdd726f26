#pragma once

#include <QFile>

#include <string>

struct CANdbDatabase;

// Base of the file formats of the CAN database.
class CANdbFileIo
{
public:
    explicit CANdbFileIo(const char* fileName);
    virtual ~CANdbFileIo();

    // 0 when the database was written completely.
    virtual int write(const CANdbDatabase& database) = 0;

protected:
    std::string mFileName;
    QFile mFile;
};
