// Renders the user manual into the "doc" folder beside the programs:
//   make_manual <manual.md> <doc folder> <version>
// one PDF under each manual file name of the edition table (the editions
// that share a file are named on its title page), the HTML form the help
// viewer reads with its pictures, and <doc folder>/manual.stamp last.
#include "edition.h"
#include "manualdocument.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMap>

#include <cstdio>

namespace {

int failed(const QString& text)
{
    std::fprintf(stderr, "make_manual: %s\n", qPrintable(text));
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 4)
        return failed(QStringLiteral("usage: make_manual <manual.md> <doc folder> <version>"));
    const QString source = arguments.at(1);
    const QDir folder(arguments.at(2));
    const QString version = QStringLiteral("Version %1").arg(arguments.at(3));
    if (!QDir().mkpath(folder.absolutePath()))
        return failed(QStringLiteral("%1 cannot be made").arg(folder.absolutePath()));

    ManualDocument manual;
    QString error;
    if (!manual.load(source, &error))
        return failed(error);

    // The editions of each PDF file name, in the table's order.
    const QString language = QStringLiteral("en");
    QMap<QString, QStringList> editionsOfFile;
    QStringList helpEditions;
    for (const Edition edition : EditionInfo::choosable()) {
        const EditionInfo& info = EditionInfo::of(edition);
        for (const QString& file : info.manualFiles(language))
            editionsOfFile[file] << info.displayName();
        if (info.helpAction)
            helpEditions << info.displayName();
    }
    for (auto it = editionsOfFile.constBegin(); it != editionsOfFile.constEnd(); ++it) {
        const ManualDocument::Cover cover{it.value().join(QStringLiteral(", ")), QStringLiteral("User Manual"),
                                          version};
        if (!manual.writePdf(folder.filePath(it.key()), cover, &error))
            return failed(error);
    }
    if (!helpEditions.isEmpty()) {
        const ManualDocument::Cover cover{helpEditions.join(QStringLiteral(", ")), QStringLiteral("User Manual"),
                                          version};
        if (!manual.writeHtml(folder.filePath(EditionInfo::helpFile(language)), cover, &error))
            return failed(error);
    }

    QFile stamp(folder.filePath(QStringLiteral("manual.stamp")));
    if (!stamp.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return failed(QStringLiteral("%1 cannot be written").arg(stamp.fileName()));
    stamp.write((editionsOfFile.keys() << EditionInfo::helpFile(language)).join(QLatin1Char('\n')).toUtf8() + '\n');
    return 0;
}
