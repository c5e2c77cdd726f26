#pragma once

#include "tarrow_global.h"

#include <QByteArray>
#include <QDir>
#include <QString>

// Stateless utility functions shared by the programs, the generators and
// the importers. All members are static; constructing a Helper only runs
// the settings initialisation.
class TARROW_EXPORT Helper
{
public:
    struct Version
    {
        quint8 major = 0;
        quint8 minor = 0;
        quint8 patch = 0;
        bool valid = false;
    };

    // Line-break marker inside descriptions of CSV documentation.
    static const char csvDescLinebreak[];

    // Runs initSettings(versionParts).
    explicit Helper(quint8 versionParts);

    // Text, byte-array and number conversions.
    static QString UTF8String2ArrayString(const QString& text);
    static QByteArray UTF8String2ByteArray(const QString& text);
    static QString UxxByteArray2String(const QByteArray& bytes);
    static QString byteArray2Octet(const QByteArray& bytes);
    static QByteArray octet2ByteArray(const QString& text);
    // "1,2" as "1u,2u": each non-empty part gets the suffix "u" unless it
    // already ends in "u" or "U".
    static QString addLowerCaseUtoNumberLists(const QString& list);
    static QString floatToHexString(float value, bool bigEndian, bool& ok);
    // The low `width` hexadecimal digits of `value`, lower-case, written to
    // `out` (no terminating zero).
    static void putLowerHex(char* out, quint64 value, int width)
    {
        for (int i = width - 1; i >= 0; --i, value >>= 4)
            out[i] = "0123456789abcdef"[value & 0xF];
    }
    // Removes a leading "0x" from text itself.
    static float hexStringtoFloat(QString& text, bool bigEndian, bool& ok);
    // Evaluates a COB-ID expression such as "0x180+$NODEID"; 0 on error.
    static quint32 evaluateCob(QString expression, quint8 nodeId);

    // Version of the running application (QCoreApplication::applicationVersion()).
    static Version getCurrentAppVersion();
    static double getCurrenAppVersionAsDouble();

    // Waits while the calling thread keeps handling its events; with an
    // abort flag it returns as soon as the flag reads true.
    static void wait(quint16 milliseconds, const bool* abort = nullptr);

    // Replaces $i $I $s $S $l $L $z and evaluates script expressions in braces.
    // An expression that fails is replaced by the engine's error text; with
    // `scriptError` the first failure is also given there ("{<expression>}:
    // <error>"; empty when every expression was evaluated). The time comes
    // from the active ScriptBudget, which also records the failures.
    static QString substituteVariables(const QString& text, quint16 index, quint8 subIndex = 0, quint8 line = 0);
    static QString substituteVariables(const QString& text, quint16 index, quint8 subIndex, quint8 line,
                                       QString* scriptError);

    // Settings key "AppNameWithVersion" and migration of older settings.
    static void initSettings(quint8 versionParts);
    static bool handleOldVersionSettingsToNewOne();

    // Rewrites the file replacing every line end (CR LF, LF, CR) by
    // lineEnding; false when the file cannot be read or written, and the
    // file is then unchanged.
    static bool modifyLineEnding(QString filePath, QString lineEnding);

    // CRC-32 checks of J1939 functional-safety messages.
    static quint32 getSHM2CRC(const QByteArray& data);
    static quint32 j1939SafetyCrcUpdate(quint32 crc, const quint8* data, quint32 length);

private:
    static void convertSettings();
    static bool copyStandardPathContent();
    static bool copyDir(QDir source, QDir destination);
};
