#pragma once

#include "generatormainhandler.h"

#include <QList>
#include <QString>

// The exit codes of a run from the command line: ozl_cli and "ozl -g" end
// with the same code, and say the same text, for the same outcome.
namespace RunExitCode {

enum Code : int {
    NoError = 0,
    NoProject = 2,
    OpenFailed = 3,
    ParameterError = 4,
    ImportFailed = 5,
    CheckFailed = 7,
    OutputNotWritable = 8,
    SrdoTemplateMissing = 9,
    ModifierFailed = 10,
    GenerationIncomplete = 11,
    SaveFailed = 12,
    PostGenerationFailed = 13
};

// Every code, in ascending order.
QList<Code> codes();
// What a code means ("No error", "Post-generation failed.", ...).
QString text(Code code);
// The code of a generation's result.
Code ofResult(GeneratorMainHandler::GeneratorResult result);
// Ends the last generation of `generator`: processes events until its
// post-generation has ended (the EDS checkers, the line endings, the closing
// message and a command that is not awaited) and returns the run's code:
// the generation's result, else a failed save, else a failed
// post-generation.
Code finishRun(GeneratorMainHandler* generator, bool saved);

} // namespace RunExitCode
