/*
 * Answers questions about the project's tables from their names alone, without a database.
 * splitLineTable() cuts a per-line name into base and number; isStringIdColumn() uses it to accept
 * full names and base names alike, while numberedKeyColumns() expects the base name.
 */
#include "textformlayout.h"

#include <QRegularExpression>

namespace TextFormLayout {

const QString kFileHash = QStringLiteral("FileHash");

const QStringList& settingsTables()
{
    static const QStringList tables = {QStringLiteral("DescriptionSettings"), QStringLiteral("EnergyBusSettings"),
                                       QStringLiteral("GeneralSettings"), QStringLiteral("J1939Settings"),
                                       QStringLiteral("MiscSettings")};
    return tables;
}

bool splitLineTable(const QString& table, QString* base, uint* line)
{
    // The anchors make the whole name match, so "SubObjects3" gives "SubObjects" and 3, and
    // "Objects3x" gives nothing.
    static const QRegularExpression pattern(
        QStringLiteral("^(Objects|SubObjects|PGNs|SPNs|CANIDs|DataElements|UDSSettings)(\\d+)$"));
    const QRegularExpressionMatch match = pattern.match(table);
    if (!match.hasMatch())
        return false;
    bool ok = false;
    const uint number = match.captured(2).toUInt(&ok, 10);
    // Line numbers fit a quint8: "PGNs255" is taken, "PGNs256" is not, nor are digits that
    // overflow the conversion. The outputs are written only on success.
    if (!ok || number > 255)
        return false;
    *base = match.captured(1);
    *line = number;
    return true;
}

QStringList numberedKeyColumns(const QString& base)
{
    if (base == QLatin1String("PGNs"))
        return {QStringLiteral("number")};
    if (base == QLatin1String("SPNs"))
        return {QStringLiteral("pgnnumber"), QStringLiteral("spnnumber")};
    if (base == QLatin1String("CANIDs"))
        return {QStringLiteral("id")};
    if (base == QLatin1String("DataElements"))
        return {QStringLiteral("canid"), QStringLiteral("number")};
    return {};
}

bool isStringIdColumn(const QString& table, const QString& column)
{
    // Preset to the table name, since a failed split leaves it untouched: "Objects" and "Signals"
    // are then compared as they stand.
    QString base = table;
    uint line = 0;
    splitLineTable(table, &base, &line);
    if (base == QLatin1String("Objects"))
        return column == QLatin1String("name") || column == QLatin1String("description")
            || column == QLatin1String("device_class");
    if (base == QLatin1String("SubObjects"))
        return column == QLatin1String("name") || column == QLatin1String("description")
            || column == QLatin1String("denotation");
    if (base == QLatin1String("PGNs") || base == QLatin1String("SPNs") || base == QLatin1String("CANIDs")
        || base == QLatin1String("DataElements"))
        return column == QLatin1String("name") || column == QLatin1String("desc");
    if (base == QLatin1String("Signals"))
        return column == QLatin1String("name");
    return false;
}

QString quoted(const QString& identifier)
{
    QString text = identifier;
    // A quote inside the name is doubled, so it cannot end the identifier early: a"b becomes
    // "a""b".
    text.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QString rowNumber(const QString& group)
{
    // "61444_1" gives "61444"; a group without "_" is returned whole.
    const int cut = group.indexOf(QLatin1Char('_'));
    return cut < 0 ? group : group.left(cut);
}

} // namespace TextFormLayout
