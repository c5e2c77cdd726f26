#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <functional>

class ObjectDataBase;

// Opens a project file into a project database the way both programs do:
// the project's form by its name (".pxat" text, ".pxap" and old ".db"
// files SQLite), the working copy, whether the file was changed outside the
// tool, the corrections an older project needs (ProjectConverter, by the
// edition the application name gives) and what a project of tool version 3
// leaves to do. It shows nothing: the result says what the window or the
// console program presents.
class ProjectOpener
{
    Q_DECLARE_TR_FUNCTIONS(ProjectOpener)

public:
    struct Options
    {
        // Opens a file of any other name as an SQLite project (the console
        // program); otherwise such a file is refused.
        bool anyName = false;
        // Gives the notices about the stack files a project of version 3.x
        // needs, and records that they were given (PreviousToolVersion).
        bool notices = false;
        // Copies a project of version 3.x to "<file>.bak_v3" once.
        bool backupV3 = false;
        // Asked when the file was changed outside the tool; false ends the
        // open before the corrections (the outcome Declined).
        std::function<bool()> acceptModifiedOutside;
    };

    enum class Outcome { Opened, Failed, Declined };

    struct Result
    {
        Outcome outcome = Outcome::Failed;
        QString path;               // absolute
        QString reason;             // why it failed (a sentence)
        // The reason is the database's own error text, not one of the
        // opener's sentences.
        bool databaseReason = false;
        bool modifiedOutside = false;
        // The database was opened on the file: its previous project is gone
        // (also when the open failed there).
        bool replaced = false;
        // Information to show, in this order.
        QStringList notices;
        // The copy of a 3.x project (empty when none was tried) and whether
        // it was written.
        QString backupPath;
        bool backupWritten = false;

        bool opened() const { return outcome == Outcome::Opened; }
    };

    static Result open(ObjectDataBase* database, const QString& path, const Options& options);
    // Opens the template a new project starts from: an SQLite project of any
    // name (also a resource), taken as it is (no corrections, no notices).
    static Result openTemplate(ObjectDataBase* database, const QString& path);

    // The text that tells a project of version 3.x was copied, or that the
    // copy failed.
    static QString backupNotice(const Result& result);
    // The warning about a file changed outside the tool.
    static QString modifiedOutsideWarning();
};
