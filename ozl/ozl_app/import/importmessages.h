#pragma once

#include <QString>

// Message boxes the import dialogs share.
namespace ImportMessages {

// The warning "File error" with the detail as informative text, titled with
// the application name; runs modally through the dialog runner.
void fileError(const QString& informativeText);

}  // namespace ImportMessages
