/*
 * Stores the file name, a null pointer becoming an empty one.
 */
#include "candbfileio.h"

CANdbFileIo::CANdbFileIo(const char* fileName)
    : mFileName(fileName ? fileName : "")
{
}

CANdbFileIo::~CANdbFileIo() = default;
