#include "csharpprops.h"

#include "codewriter.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QStringConverter>
#include <QTextStream>

bool generateCSharpProps(const QString& genDefinePath, const QString& outputDirectory)
{
    QFile header(genDefinePath);
    if (!header.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qDebug().noquote() << "gen_define.h not found, writing Directory.Build.props only: " + genDefinePath;
        return CSharpProps::writePropsFiles(QStringList(), false, outputDirectory);
    }
    QStringList lines;
    QTextStream in(&header);
    in.setEncoding(QStringConverter::Utf8);
    while (!in.atEnd())
        lines.append(in.readLine().trimmed());
    header.close();
    return CSharpProps::writePropsFiles(CSharpProps::extractDefineSymbols(lines), true, outputDirectory);
}

namespace CSharpProps {

QStringList extractDefineSymbols(const QStringList& lines)
{
    QStringList symbols;
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (!line.startsWith(QLatin1Char('#')))
            continue;
        const QString directive = line.mid(1).trimmed();
        if (!directive.startsWith(QLatin1String("define")))
            continue;
        const QString rest = directive.mid(6).trimmed();
        int end = 0;
        while (end < rest.size() && (rest.at(end).isLetterOrNumber() || rest.at(end) == QLatin1Char('_')))
            ++end;
        const QString symbol = rest.left(end);
        if (symbol.isEmpty())
            continue;
        if (!symbol.at(0).isLetter() && symbol.at(0) != QLatin1Char('_'))
            continue;
        if (!symbols.contains(symbol))
            symbols.append(symbol);
    }
    return symbols;
}

QStringList buildGenDefineProps(const QStringList& symbols)
{
    QStringList lines{
        QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>"),
        QStringLiteral("<!-- Auto-generated from gen_define.h - do not edit. -->"),
        QStringLiteral("<!-- C# conditional-compilation symbols that make the #if in the -->"),
        QStringLiteral("<!-- generated wrapper match the compiled stack_wrapper DLL. -->"),
        QStringLiteral("<!-- Imported automatically by Directory.Build.props when present. -->"),
        QStringLiteral("<Project>"),
        QStringLiteral("  <PropertyGroup>"),
    };
    for (const QString& symbol : symbols)
        lines.append(QStringLiteral("    <DefineConstants>$(DefineConstants);") + symbol
                     + QStringLiteral("</DefineConstants>"));
    lines.append(QStringLiteral("  </PropertyGroup>"));
    lines.append(QStringLiteral("</Project>"));
    return lines;
}

QStringList buildDirectoryBuildProps()
{
    return {
        QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>"),
        QStringLiteral("<!-- Auto-imported by MSBuild. Pulls in the generated define -->"),
        QStringLiteral("<!-- symbols (gen_define.props) if present; no error if absent. -->"),
        QStringLiteral("<Project>"),
        QStringLiteral("  <Import Project=\"$(MSBuildThisFileDirectory)gen_define.props\""),
        QStringLiteral("          Condition=\"Exists('$(MSBuildThisFileDirectory)gen_define.props')\" />"),
        QStringLiteral("</Project>"),
    };
}

bool writePropsFiles(const QStringList& symbols, bool writeDefineProps, QString outputDirectory)
{
    if (!outputDirectory.isEmpty() && !outputDirectory.endsWith(QLatin1Char('/'))
        && !outputDirectory.endsWith(QLatin1Char('\\')))
        outputDirectory.append(QLatin1Char('/'));

    bool ok = true;
    if (!writeTextLines(outputDirectory + QStringLiteral("Directory.Build.props"), buildDirectoryBuildProps())) {
        qDebug().noquote() << "Unable to write Directory.Build.props to " + outputDirectory;
        ok = false;
    }
    if (writeDefineProps
        && !writeTextLines(outputDirectory + QStringLiteral("gen_define.props"), buildGenDefineProps(symbols))) {
        qDebug().noquote() << "Unable to write gen_define.props to " + outputDirectory;
        ok = false;
    }
    return ok;
}

bool writeTextLines(const QString& filePath, const QStringList& lines)
{
    const QFileInfo target(filePath);
    CodeWriter writer(target.path(), target.fileName());
    if (!writer.open())
        return false;
    writer.raw(lines.join(QLatin1Char('\n')));
    return writer.commit();
}

} // namespace CSharpProps
