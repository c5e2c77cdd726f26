#ifndef CLIMAINAPP_H
#define CLIMAINAPP_H

#include "consoleprojectoperations.h"
#include "generatormainhandler.h"
#include "runexitcode.h"

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

class OutputHandlerBase;

// The command-line run of ozl_cli: opens the project, sets the stack
// folder, imports files, applies a modifier file, generates, saves and
// sets the exit code (RunExitCode).
class CLIMainApp : public QObject
{
    Q_OBJECT

public:
    CLIMainApp(QStringList arguments, OutputHandlerBase* output, QObject* parent = nullptr);
    ~CLIMainApp() override;

    // Prints "Error - <text>" for a code other than 0 and returns the code.
    int exitCode();
    void printHelp();

    GeneratorMainHandler* generatorHandler() const { return mGenerator; }

signals:
    void finished();

public slots:
    // The whole run; finished() follows once everything it started (the
    // post-generation's checkers and commands included) has ended.
    void start();
    // Sets the exit code of the generation's result.
    void generatorFinished(GeneratorMainHandler::GeneratorResult result);

private:
    // The command line as read. An option with a value takes the next
    // argument whatever it looks like; of -project, -stackpath and -dbmod
    // the first one holds, every -import counts.
    struct Options
    {
        QString project;
        QString stackPath;
        QString modifier;
        QStringList imports;
        bool save = false;
        bool postGen = false;
        bool help = false;
        bool version = false;
        // The first parameter error: an unknown option, a word that is no
        // option's value, an option without its value.
        QString error;
    };
    static Options parse(const QStringList& arguments);
    // Why the stack folder cannot be used; empty when it can.
    static QString stackPathProblem(const QString& path);
    // Why the project could not be opened, for the user.
    QString openFailureReason() const;
    void log(const QString& text);
    void stop(int code);

    QStringList mArguments;
    // An unknown or missing NAME of --edition=NAME.
    QString mEditionError;
    Options mOptions;
    OutputHandlerBase* mOutput = nullptr;
    GeneratorMainHandler* mGenerator = nullptr;
    QMap<QString, QString> mHelp;
    int mExitCode = 0;
    ConsoleProjectOperations mOperations;
};

#endif // CLIMAINAPP_H
