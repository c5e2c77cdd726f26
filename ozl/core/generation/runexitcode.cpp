/*
 * Turns the outcomes of a command-line run into exit codes and translatable texts. A generation's
 * result becomes a code in ofResult(), and finishRun() combines that code with the save and the
 * post-generation into one value. codes(), text() and the enum in the header are kept in step by
 * hand, so a new code needs an entry in each.
 */
#include "runexitcode.h"

#include "postgenprocessor.h"

#include <QCoreApplication>

QList<RunExitCode::Code> RunExitCode::codes()
{
    return {NoError, NoProject, OpenFailed, ParameterError, ImportFailed, CheckFailed,
            OutputNotWritable, SrdoTemplateMissing, ModifierFailed, GenerationIncomplete, SaveFailed,
            PostGenerationFailed};
}

QString RunExitCode::text(Code code)
{
    const char* text = "";
    switch (code) {
    case NoError: text = "No error"; break;
    case NoProject: text = "No project specified."; break;
    case OpenFailed: text = "Open project failed."; break;
    case ParameterError: text = "Parameter error."; break;
    case ImportFailed: text = "Import error."; break;
    case CheckFailed: text = "Check of model consistency returns error."; break;
    case OutputNotWritable: text = "The output folder is not writeable"; break;
    case SrdoTemplateMissing: text = "SRDO template not found."; break;
    case ModifierFailed: text = "Modifier file not applied."; break;
    case GenerationIncomplete: text = "Generation incomplete."; break;
    case SaveFailed: text = "Save project failed."; break;
    case PostGenerationFailed: text = "Post-generation failed."; break;
    }
    return QCoreApplication::translate("RunExitCode", text);
}

RunExitCode::Code RunExitCode::ofResult(GeneratorMainHandler::GeneratorResult result)
{
    switch (result) {
    case GeneratorMainHandler::GenerationFinished: return NoError;
    case GeneratorMainHandler::GenerationIncomplete: return GenerationIncomplete;
    case GeneratorMainHandler::ModelCheckFailed: return CheckFailed;
    case GeneratorMainHandler::OutputFolderNotWritable: return OutputNotWritable;
    case GeneratorMainHandler::SrdoGenerationFailed: return SrdoTemplateMissing;
    }
    // Reached only by a value outside the enumerators above, which then counts as a failure and
    // not as 0. With no default in the switch, a compiler can warn when a new result has no case.
    return GenerationIncomplete;
}

RunExitCode::Code RunExitCode::finishRun(GeneratorMainHandler* generator, bool saved)
{
    PostGenProcessor* postGeneration = generator->postGenProcessor();
    // The wait comes before any return, so it also happens after a failed generation or save, and
    // failed() below is asked only once the post-generation has ended.
    postGeneration->waitUntilDone(true);
    const Code code = ofResult(generator->lastResult());
    if (code != NoError)
        return code;
    if (!saved)
        return SaveFailed;
    return postGeneration->failed() ? PostGenerationFailed : NoError;
}
