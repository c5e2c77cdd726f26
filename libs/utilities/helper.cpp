/*
 * Converts between text, bytes and numbers, evaluates COB-ID expressions, reads the application
 * version and waits while events are handled. Failure is reported in different ways, by an ok
 * flag, a valid field or a special return value such as 0 or -1, so callers must check the one
 * that applies.
 */
#include "helper.h"

#include "scriptevaluator.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QRegularExpression>
#include <QStringList>
#include <QTimer>

#include <cstring>

const char Helper::csvDescLinebreak[] = "<br/>";

Helper::Helper(quint8 versionParts)
{
    initSettings(versionParts);
}

QString Helper::UTF8String2ArrayString(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    QStringList entries;
    entries.reserve(bytes.size());
    // The cast keeps bytes above 0x7F from being sign-extended where char is signed. "Ab" gives
    // {0x41, 0x62}.
    for (char byte : bytes)
        entries << QStringLiteral("0x%1").arg(static_cast<quint8>(byte), 2, 16, QLatin1Char('0'));
    return QLatin1Char('{') + entries.join(QStringLiteral(", ")) + QLatin1Char('}');
}

QByteArray Helper::UTF8String2ByteArray(const QString& text)
{
    return text.toUtf8();
}

QString Helper::UxxByteArray2String(const QByteArray& bytes)
{
    QString result = QStringLiteral("0x");
    // The last byte is written first, so the bytes 34 12 give "0x1234", the value of a
    // little-endian number.
    for (qsizetype i = bytes.size() - 1; i >= 0; --i)
        result += QStringLiteral("%1").arg(static_cast<quint8>(bytes.at(i)), 2, 16, QLatin1Char('0'));
    return result;
}

QString Helper::byteArray2Octet(const QByteArray& bytes)
{
    QString result;
    for (char byte : bytes)
        result += QStringLiteral("%1 ").arg(static_cast<quint8>(byte), 2, 16, QLatin1Char('0'));
    return result.trimmed();
}

QByteArray Helper::octet2ByteArray(const QString& text)
{
    QByteArray result;
    const QStringList parts = text.split(QLatin1Char(' '), Qt::KeepEmptyParts);
    for (const QString& part : parts) {
        bool ok = false;
        quint64 value = part.toULongLong(&ok, 16);
        // A part that is empty or not hexadecimal still yields a zero byte, so later bytes keep
        // their positions: "12 zz 34" gives 12 00 34.
        if (!ok)
            value = 0;
        value %= 0x10000;
        result.append(static_cast<char>(value <= 0xFF ? value : 0));
    }
    return result;
}

QString Helper::addLowerCaseUtoNumberLists(const QString& list)
{
    QStringList parts = list.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (QString& part : parts) {
        if (!part.endsWith(QLatin1Char('u'), Qt::CaseInsensitive))
            part += QLatin1Char('u');
    }
    return parts.join(QLatin1Char(','));
}

QString Helper::floatToHexString(float value, bool bigEndian, bool& ok)
{
    quint32 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    QString result;
    for (int i = 0; i < 4; ++i) {
        // Shifting the bit pattern makes the result independent of the host's byte order: 1.0 is
        // 3F800000 big-endian and 0000803F otherwise.
        const int shift = bigEndian ? 24 - 8 * i : 8 * i;
        result += QStringLiteral("%1").arg((bits >> shift) & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
    }
    ok = true;
    return result;
}

float Helper::hexStringtoFloat(QString& text, bool bigEndian, bool& ok)
{
    if (text.startsWith(QLatin1String("0x")))
        text.remove(0, 2);
    QByteArray bytes = QByteArray::fromHex(text.toLatin1());
    if (bytes.size() > 4) {
        ok = false;
        return 0;
    }
    // Short input is padded in front in either byte order: "803F" little-endian becomes 00 00 80
    // 3F, which reads as 1.0.
    while (bytes.size() < 4)
        bytes.prepend('\0');
    quint32 bits = 0;
    for (int i = 0; i < 4; ++i) {
        const quint32 byte = static_cast<quint8>(bytes.at(i));
        const int shift = bigEndian ? 24 - 8 * i : 8 * i;
        bits |= byte << shift;
    }
    float value = 0;
    std::memcpy(&value, &bits, sizeof value);
    ok = true;
    return value;
}

quint32 Helper::evaluateCob(QString expression, quint8 nodeId)
{
    static const QRegularExpression nodeIdPattern(QStringLiteral("\\$nodeid"),
                                                  QRegularExpression::CaseInsensitiveOption);
    // The placeholder has to become a number before evaluation: node 5 turns "0x180+$NODEID" into
    // "0x180+5".
    expression.replace(nodeIdPattern, QString::number(nodeId));
    ScriptEvaluator evaluator;
    const ScriptValue result = evaluator.evaluate(expression);
    if (result.error)
        return 0;
    return result.unsignedValue;
}

Helper::Version Helper::getCurrentAppVersion()
{
    Version version;
    const QStringList parts = QCoreApplication::applicationVersion().split(QLatin1Char('.'), Qt::SkipEmptyParts);
    if (parts.size() < 3)
        return version;
    quint8* fields[3] = {&version.major, &version.minor, &version.patch};
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        const ushort value = parts.at(i).toUShort(&ok);
        // Fields read before the bad part stay set, so "1.2.x" returns 1 and 2 with valid still
        // false.
        if (!ok)
            return version;
        *fields[i] = static_cast<quint8>(value & 0xFF);
    }
    version.valid = true;
    return version;
}

double Helper::getCurrenAppVersionAsDouble()
{
    const QStringList parts = QCoreApplication::applicationVersion().split(QLatin1Char('.'), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return -1;
    double result = 0;
    double weight = 1;
    for (const QString& part : parts) {
        bool ok = false;
        const int value = part.toInt(&ok);
        if (!ok)
            return -1;
        // Each part weighs a hundredth of the one before: "2.3.4" gives 2 + 0.03 + 0.0004 =
        // 2.0304. Versions compare in order only while the later parts stay below 100.
        result += value * weight;
        weight /= 100;
    }
    return result;
}

// Event handlers run during the wait, so the caller can be re-entered before it returns.
void Helper::wait(quint16 milliseconds, const bool* abort)
{
    if (!abort) {
        QEventLoop loop;
        QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
        loop.exec();
        return;
    }
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds) {
        QCoreApplication::processEvents();
        // Tested after the events because a handler run by them may have set the flag.
        if (*abort)
            return;
    }
}
