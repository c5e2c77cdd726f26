/*
 * Describes each edition of the application by a fixed record of settings and finds the record
 * that applies to the running program. The records are built once into a table, and lookups hand
 * out references into it. The only state that marks the current edition is Qt's application name:
 * select() sets it, and current() maps it back to a record on each call. At startup, chosen()
 * takes the edition option out of the command line without applying it. The caller passes the
 * result to select(), which has to happen before anything relies on current().
 */
#include "edition.h"

#include <QCoreApplication>

namespace {

using P = EditionPage;

// Every page but the EnergyBus configurator.
const EditionPages kCommonPages = {P::CommonSettings,   P::CANopenStackSettings, P::J1939Configuration,
                                   P::J1939SignalDefinition, P::J1939PgnOverview, P::ObjectDictionary,
                                   P::DeviceDescription, P::CanIdDatabase,        P::GeneratorOutput};
// The pages handed the project database: every page that shows a line of
// the project edits it, in every edition (the generator output shows none).
const EditionPages kProjectPages = {P::CommonSettings,        P::CANopenStackSettings, P::J1939Configuration,
                                    P::J1939SignalDefinition, P::J1939PgnOverview,     P::ObjectDictionary,
                                    P::DeviceDescription,     P::CanIdDatabase};

// A field left unassigned in one of these builder functions keeps the default from its
// declaration, so changing a default there changes the editions that don't mention it.
EditionInfo j1939Edition()
{
    EditionInfo info;
    info.edition = Edition::J1939;
    info.key = "j1939";
    info.name = "J1939 Varnafold";
    info.lineType = LineType::J1939;
    info.lineSelectorText = "J1939";
    info.profileDatabase = ":/codb/v302.codb";
    // The ":/" prefix marks a file compiled into the program. The other editions' "/data/mt.data"
    // is looked up under the application directory instead; newProjectTemplatePath() tells the two
    // apart by this prefix.
    info.newProjectTemplate = ":/databases/data/mtj1939.data";
    info.pages = kCommonPages;
    info.databasePages = kProjectPages;
    info.multiLinePages = {P::CommonSettings};
    info.comparisonTabs = {Protocol::J1939};
    info.fileViewers = {Protocol::J1939};
    info.mcpServer = true;
    info.mcpLineTypes = {LineType::J1939, LineType::J1939RawCan};
    info.mcpDefaultLineType = LineType::J1939;
    info.refusedContent = {Protocol::CANopen};
    info.edsChecker = false;
    info.correction = ProjectCorrection::J1939;
    info.helpAction = false;
    info.updateButton = false;
    info.manuals = {QStringLiteral("08372")};
    return info;
}

EditionInfo canopenEdition()
{
    EditionInfo info;
    info.edition = Edition::CANopen;
    info.key = "canopen";
    info.name = "CANopen Varnafold";
    info.lineType = LineType::CANopen;
    info.lineSelectorText = "CANopen";
    info.profileDatabase = ":/codb/v301.codb";
    info.newProjectTemplate = "/data/mt.data";
    info.pages = kCommonPages;
    info.databasePages = kProjectPages;
    info.multiLinePages = {P::CommonSettings, P::ObjectDictionary};
    info.comparisonTabs = {Protocol::CANopen};
    info.fileViewers = {Protocol::CANopen};
    info.mcpServer = true;
    info.mcpLineTypes = {LineType::CANopen, LineType::CANopenJ1939, LineType::CANopenRawCan};
    info.mcpDefaultLineType = LineType::CANopen;
    info.refusedContent = {Protocol::J1939};
    info.olderProjectsNeedMapping = false;
    info.manuals = {QStringLiteral("05423")};
    return info;
}

EditionInfo canEdition()
{
    EditionInfo info;
    info.edition = Edition::CAN;
    info.key = "can";
    info.name = "CAN Varnafold";
    // No fixed lineType is assigned here, unlike in the J1939 and CANopen editions.
    info.choosesLineType = true;
    info.profileDatabase = ":/codb/v301.codb";
    info.newProjectTemplate = "/data/mt.data";
    info.pages = kCommonPages;
    info.databasePages = kProjectPages;
    info.multiLinePages = {P::CommonSettings, P::ObjectDictionary};
    info.comparisonTabs = {Protocol::CANopen, Protocol::J1939, Protocol::RawCan};
    info.fileViewers = {Protocol::CANopen, Protocol::J1939};
    info.mcpServer = true;
    // Copies the whole kLineTypes array, so a type added there reaches this edition without a
    // change here.
    info.mcpLineTypes = QList<LineType>(std::begin(kLineTypes), std::end(kLineTypes));
    info.correction = ProjectCorrection::RawCanThenJ1939;
    info.multiProtocol = true;
    info.manuals = {QStringLiteral("05423"), QStringLiteral("08372")};
    return info;
}

EditionInfo energyBusEdition()
{
    EditionInfo info;
    info.edition = Edition::EnergyBus;
    info.key = "energybus";
    info.name = "EnergyBus Quorrel";
    info.lineSelectorText = "EnergyBus";
    info.profileDatabase = ":/codb/v301.codb";
    info.newProjectTemplate = "/data/mt.data";
    // Both page lists are written out in full because the EnergyBus page comes first. A page added
    // to kCommonPages or kProjectPages has to be added here as well to show up in this edition.
    info.pages = {P::EnergyBusDeviceSettings, P::CommonSettings,   P::CANopenStackSettings,
                  P::J1939Configuration,      P::J1939SignalDefinition, P::J1939PgnOverview,
                  P::ObjectDictionary,        P::DeviceDescription, P::CanIdDatabase,
                  P::GeneratorOutput};
    info.databasePages = {P::EnergyBusDeviceSettings, P::CommonSettings,        P::CANopenStackSettings,
                          P::J1939Configuration,      P::J1939SignalDefinition, P::J1939PgnOverview,
                          P::ObjectDictionary,        P::DeviceDescription,     P::CanIdDatabase};
    info.multiLinePages = {P::CommonSettings, P::ObjectDictionary};
    info.comparisonTabs = {Protocol::CANopen, Protocol::J1939, Protocol::RawCan};
    info.fileViewers = {Protocol::CANopen};
    info.correction = ProjectCorrection::EnergyBus;
    info.energyBus = true;
    info.manuals = {QStringLiteral("05423")};
    return info;
}

// Any other application name: what every edition that is none of the four
// above gets (the CANopen profile database and template, the common pages,
// every protocol in the comparison, the MCP server).
EditionInfo otherEdition()
{
    // Neither edition nor name is assigned. The default name has to be an empty string and not
    // null, since ofApplicationName(), displayName() and select() dereference it to test for "no
    // name".
    EditionInfo info;
    info.lineSelectorText = "";
    info.profileDatabase = ":/codb/v301.codb";
    info.newProjectTemplate = "/data/mt.data";
    info.pages = kCommonPages;
    info.databasePages = kProjectPages;
    info.multiLinePages = {P::CommonSettings, P::ObjectDictionary};
    info.comparisonTabs = {Protocol::CANopen, Protocol::J1939, Protocol::RawCan};
    info.fileViewers = {Protocol::CANopen};
    info.mcpServer = true;
    info.mcpLineTypes = {LineType::CANopen, LineType::CANopenJ1939, LineType::CANopenRawCan};
    info.mcpDefaultLineType = LineType::CANopen;
    info.manuals = {QStringLiteral("08372")};
    return info;
}

// Built on the first call and never changed afterwards, so references to its entries stay valid
// while the program runs. otherEdition() has to stay last, because EditionInfo::of() returns the
// last entry when nothing matches.
const QList<EditionInfo>& editionTable()
{
    static const QList<EditionInfo> table = {j1939Edition(), canopenEdition(), canEdition(), energyBusEdition(),
                                             otherEdition()};
    return table;
}

// Gives "j1939, canopen, can, energybus", in the order of choosable(), for the error texts of
// chosen().
QString acceptedEditionKeys()
{
    QStringList keys;
    for (Edition edition : EditionInfo::choosable())
        keys << QLatin1String(EditionInfo::of(edition).key);
    return keys.join(QStringLiteral(", "));
}

} // namespace

// The match is exact and case-sensitive. The nameless entry is skipped, so an empty application
// name also ends at Edition::Other.
Edition Editions::ofApplicationName(const QString& name)
{
    for (const EditionInfo& info : editionTable()) {
        if (*info.name && name == QLatin1String(info.name))
            return info.edition;
    }
    return Edition::Other;
}

// Reads the name anew each time, so a later select() takes effect at once. If no name was set, Qt
// reports the executable's name, which gives Edition::Other unless it equals an edition's name.
Edition Editions::current()
{
    return ofApplicationName(QCoreApplication::applicationName());
}

const EditionInfo& EditionInfo::of(Edition edition)
{
    const QList<EditionInfo>& table = editionTable();
    for (const EditionInfo& info : table) {
        if (info.edition == edition)
            return info;
    }
    return table.last();
}

const EditionInfo& EditionInfo::current()
{
    return of(Editions::current());
}

// Edition::Other is left out because it has no key to type. A new edition has to be entered both
// here and in editionTable() before --edition accepts it.
QList<Edition> EditionInfo::choosable()
{
    return {Edition::J1939, Edition::CANopen, Edition::CAN, Edition::EnergyBus};
}

QString EditionInfo::displayName() const
{
    return *name ? QString::fromLatin1(name) : QCoreApplication::applicationName();
}

QString EditionInfo::newProjectTemplatePath() const
{
    const QString path = QString::fromLatin1(newProjectTemplate);
    if (path.startsWith(QLatin1String(":/")))
        return path;
    // Needs an existing QCoreApplication, as Qt can't tell the directory without one. The stored
    // path starts with a slash, so none is inserted: "/opt/app" gives "/opt/app/data/mt.data".
    return QCoreApplication::applicationDirPath() + path;
}

QStringList EditionInfo::manualFiles(const QString& language) const
{
    QStringList files;
    for (const QString& article : manuals)
        files << QStringLiteral("manual_%1_%2.pdf").arg(article, language);
    return files;
}

QStringList EditionInfo::otherEditionsManualFiles() const
{
    QStringList files;
    for (const QLatin1String language : {QLatin1String("en"), QLatin1String("de")}) {
        const QStringList own = manualFiles(language);
        for (const EditionInfo& other : editionTable()) {
            for (const QString& file : other.manualFiles(language)) {
                if (!own.contains(file) && !files.contains(file))
                    files << file;
            }
        }
    }
    return files;
}

QString EditionInfo::helpFile(const QString& language)
{
    // The article number is fixed, so the manuals list has no influence on this file name.
    return QStringLiteral("manual_05423_%1.html").arg(language);
}

bool EditionInfo::mcpSupports(LineType type) const
{
    return mcpLineTypes.contains(type);
}

// One matching line is enough to refuse the whole list. With CANopen refused, {J1939} passes but
// {J1939, CANopenJ1939} doesn't. An empty list is never refused.
bool EditionInfo::refuses(const QList<LineType>& lineTypes) const
{
    bool canopen = false;
    bool j1939 = false;
    for (const LineType type : lineTypes) {
        // Raw CAN lines belong to neither edition and count as content of
        // both; lines that combine raw CAN with one protocol count as
        // neither.
        const bool both = type == LineType::RawCan || type == LineType::CANopenJ1939;
        canopen = canopen || both || type == LineType::CANopen;
        j1939 = j1939 || both || type == LineType::J1939;
    }
    return (refusedContent.contains(Protocol::CANopen) && canopen)
        || (refusedContent.contains(Protocol::J1939) && j1939);
}

// Accepts only the form --edition=KEY. Edition options are dropped from remaining, and all other
// arguments keep their order. If the option is repeated, the last known key wins, but an error
// from any of them stays set, so the caller has to check error before using edition.
EditionInfo::Choice EditionInfo::chosen(const QStringList& arguments)
{
    static const QString option = QStringLiteral("--edition");
    Choice choice;
    // The program name is kept unexamined, so remaining can still serve as a full argument list.
    if (!arguments.isEmpty())
        choice.remaining << arguments.first();
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        // Comparing with the "=" included leaves longer options such as "--editions" alone.
        if (argument != option && !argument.startsWith(option + QLatin1Char('='))) {
            choice.remaining << argument;
            continue;
        }
        // Skips the option and its "=": "--edition=can" gives "can". A bare "--edition" yields an
        // empty key, since mid() past the end returns an empty string, and so gets the "needs a
        // name" error. A following "can" is not consumed and lands in remaining.
        const QString key = argument.mid(option.size() + 1);
        bool known = false;
        for (Edition edition : choosable()) {
            if (key == QLatin1String(of(edition).key)) {
                choice.edition = edition;
                known = true;
            }
        }
        // Keeps the first error only. Both values go into a single arg() call, so a "%2" typed in
        // the key is not replaced.
        if (!known && choice.error.isEmpty()) {
            choice.error = key.isEmpty()
                ? QStringLiteral("The option --edition needs a name (one of %1).").arg(acceptedEditionKeys())
                : QStringLiteral("Unknown edition \"%1\" (--edition accepts %2).").arg(key, acceptedEditionKeys());
        }
    }
    return choice;
}

// Uses no application object, so the edition can be determined before one is constructed.
EditionInfo::Choice EditionInfo::chosen(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return chosen(arguments);
}

QString EditionInfo::optionHelp()
{
    QStringList editions;
    for (Edition edition : choosable()) {
        const EditionInfo& info = of(edition);
        editions << QStringLiteral("%1 (%2)").arg(QLatin1String(info.key), QLatin1String(info.name));
    }
    // The default is named here independently of chosen(), which leaves edition at its initial
    // value when the option is absent. The two have to agree.
    return QStringLiteral("Runs the edition NAME: %1. Default: %2.")
        .arg(editions.join(QStringLiteral(", ")), QLatin1String(of(Edition::J1939).key));
}

// Qt also derives default QSettings and QStandardPaths locations from the application name, so
// call this before those are used. Edition::Other has no name and leaves the current one in place,
// which means it can't undo an earlier selection.
void EditionInfo::select(Edition edition)
{
    const EditionInfo& info = of(edition);
    if (*info.name)
        QCoreApplication::setApplicationName(QLatin1String(info.name));
}
