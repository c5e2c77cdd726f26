#pragma once

// A whole generation run of a project as the console program starts it:
// without the EDS checker and the progress dialog, the messages collected.
//
//   const QString log = GenerationRun::run(db, folder);   // the check switched off

#include "generatormainhandler.h"
#include "objectdatabase.h"
#include "outputhandlerbase.h"

#include <QString>

namespace GenerationRun {

class CollectingOutput : public OutputHandlerBase
{
public:
    void appendLogging(QVariant message) override { mText += message.toString() + QLatin1Char('\n'); }
    QString getLogging() override { return mText; }

private:
    QString mText;
};

// The run's messages, one a line.
inline QString run(ObjectDataBase& db, const QString& folder, bool disableCheck = true)
{
    CollectingOutput output;
    GeneratorMainHandler handler(&output, nullptr);
    handler.setProjectData(&db, folder, QStringLiteral("fixture"));
    handler.setSkipEdsCheck(true);
    handler.setHideProgress(true);
    handler.generate(disableCheck);
    return output.getLogging();
}

} // namespace GenerationRun
