#pragma once

#include "linetype.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <initializer_list>

// The editions of the program. The running edition is the application name
// that main sets (--edition=NAME chooses it); only this header and its
// source know the names, and code elsewhere asks the table below what its
// edition does instead of comparing the name.
enum class Edition : int {
    J1939 = 0x1,
    CANopen = 0x2,
    CAN = 0x4,
    EnergyBus = 0x8,
    Other = 0x10  // any other application name (test programs, tools)
};

// A set of editions.
class Editions
{
public:
    constexpr Editions() = default;
    constexpr Editions(Edition edition) : mBits(int(edition)) {}
    static constexpr Editions all() { return Editions(0x1F); }
    static constexpr Editions none() { return Editions(0); }

    constexpr bool contains(Edition edition) const { return (mBits & int(edition)) != 0; }
    constexpr Editions operator|(Editions other) const { return Editions(mBits | other.mBits); }
    constexpr Editions without(Editions other) const { return Editions(mBits & ~other.mBits); }

    // The edition of the running program (its application name).
    static Edition current();
    // The edition an application name (also a stored tool name) names;
    // Other for any other text.
    static Edition ofApplicationName(const QString& name);

private:
    constexpr explicit Editions(int bits) : mBits(bits) {}
    int mBits = 0;
};
constexpr Editions operator|(Edition a, Edition b) { return Editions(a) | Editions(b); }

// The tool-box pages of the main window that the table hands out per
// edition. A registered page names its entry; a page the table does not
// list (Unlisted) is in every edition's window and gets the project.
enum class EditionPage : int {
    Unlisted,
    CommonSettings,
    CANopenStackSettings,
    J1939Configuration,
    J1939SignalDefinition,
    J1939PgnOverview,
    ObjectDictionary,
    DeviceDescription,
    CanIdDatabase,
    GeneratorOutput,
    EnergyBusDeviceSettings
};

// A set of pages.
class EditionPages
{
public:
    constexpr EditionPages() = default;
    constexpr EditionPages(std::initializer_list<EditionPage> pages)
    {
        for (EditionPage page : pages)
            mBits |= bit(page);
    }
    constexpr bool contains(EditionPage page) const { return (mBits & bit(page)) != 0; }

private:
    static constexpr unsigned bit(EditionPage page) { return 1u << int(page); }
    unsigned mBits = 0;
};

// The protocols of lines, tools, tabs and generated files.
enum class Protocol : int { CANopen = 0x1, J1939 = 0x2, RawCan = 0x4 };

class Protocols
{
public:
    constexpr Protocols() = default;
    constexpr Protocols(std::initializer_list<Protocol> protocols)
    {
        for (Protocol protocol : protocols)
            mBits |= int(protocol);
    }
    constexpr bool contains(Protocol protocol) const { return (mBits & int(protocol)) != 0; }
    constexpr bool isEmpty() const { return mBits == 0; }

private:
    int mBits = 0;
};

// What opening a project repairs beyond the generic and CANopen repairs.
enum class ProjectCorrection : int {
    None,
    J1939,           // the J1939 repair
    RawCanThenJ1939, // the raw CAN repair, then the J1939 repair
    EnergyBus        // the EnergyBus repair
};

// One edition: what the program does in it. One row per edition in
// edition.cpp; the rest of the program reads these fields.
struct EditionInfo
{
    Edition edition = Edition::Other;
    // The NAME of --edition=NAME; empty for Other.
    const char* key = "";
    // The application name; titles and texts that print the edition's
    // name read it here. Empty for Other (the running name stands).
    const char* name = "";

    // The protocol of a new line and of line 0 of a new project (also of a
    // stored line without a type in a project this edition made); None:
    // the template's (line 0) or the user's choice.
    LineType lineType = LineType::None;
    // The user chooses the protocol of every new line, and the line type
    // of a line may be changed.
    bool choosesLineType = false;
    // Protocol shown in the line selector for every line; null: the line's
    // own type.
    const char* lineSelectorText = nullptr;

    // The profile database the window loads for look-ups at start.
    const char* profileDatabase = "";
    // The template of a new project: a ":/" resource, else a path below
    // the program's folder (newProjectTemplatePath()).
    const char* newProjectTemplate = "";

    // The pages of the window, those handed the project database, and
    // those that work on several lines.
    EditionPages pages;
    EditionPages databasePages;
    EditionPages multiLinePages;

    // The tabs of the project comparison, and the viewers of generated
    // files the window offers, by protocol.
    Protocols comparisonTabs;
    Protocols fileViewers;

    // MCP server: whether the edition serves at all, the line types its
    // tools handle, and the type add_line gives without a "lineType"
    // (None: the argument is required).
    bool mcpServer = false;
    QList<LineType> mcpLineTypes;
    LineType mcpDefaultLineType = LineType::None;

    // Wrong-tool rule: a project saved by another edition that holds
    // content of these protocols is refused (none: never refused).
    Protocols refusedContent;

    // After generation the EDS checker may run (the settings dialog offers
    // it).
    bool edsChecker = true;
    ProjectCorrection correction = ProjectCorrection::None;
    // gen_define.h leaves out the CANopen and J1939 sections on a project
    // without lines of that protocol; the J1939 editor lists a received
    // address claim.
    bool multiProtocol = false;
    // The CiA 454 device configuration (EnergyBus page, includes, defines,
    // unapplied-configuration warnings, expert mode).
    bool energyBus = false;
    // The stack-file notices for projects of tool version 3.x name
    // co_mapping.c.
    bool olderProjectsNeedMapping = true;
    // The data types 50, 51 and 53 are offered.
    bool etherCatTypes = false;
    // The window shows the Help action and the update button.
    bool helpAction = true;
    bool updateButton = true;
    // Article numbers of the PDF manuals in "doc" beside the program.
    QStringList manuals;

    // File names of the edition's PDF manuals in a language ("en", "de").
    QStringList manualFiles(const QString& language) const;
    // File names of the other editions' PDF manuals (in "en" and "de") that
    // are none of this edition's: they share the "doc" folder.
    QStringList otherEditionsManualFiles() const;
    // File name of the HTML help in "doc" that the help viewer shows.
    static QString helpFile(const QString& language);

    // The row of an edition, of the running program.
    static const EditionInfo& of(Edition edition);
    static const EditionInfo& current();
    // The four editions a user can choose, J1939 first (the default).
    static QList<Edition> choosable();

    // The edition's application name (the running name for Other).
    QString displayName() const;
    // Absolute path or resource of the new-project template.
    QString newProjectTemplatePath() const;
    // The MCP tools handle lines of the type.
    bool mcpSupports(LineType type) const;
    // The wrong-tool rule over the line types of a project saved by
    // another edition.
    bool refuses(const QList<LineType>& lineTypes) const;

    // --edition=NAME among the arguments (element 0, the program, is not
    // looked at). `edition` is the named one, J1939 without the option;
    // `error` names an unknown or missing NAME and the accepted ones;
    // `remaining` is the arguments without the option.
    struct Choice
    {
        Edition edition = Edition::J1939;
        QString error;
        QStringList remaining;
    };
    static Choice chosen(const QStringList& arguments);
    static Choice chosen(int argc, char** argv);
    // The option's line of a --help text.
    static QString optionHelp();
    // Makes the edition the running one (sets the application name).
    static void select(Edition edition);
};
