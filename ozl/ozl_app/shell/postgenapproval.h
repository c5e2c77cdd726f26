#pragma once

#include <QString>

// The user's approval of a project's post-generation command. A command
// stored in a project is outside input: it runs only after the user approved
// exactly this command (program and arguments) for this project file. The
// approvals live in the user settings, group PostGenApproval, keyed by a hash
// of the project path, holding a hash of the command.
namespace PostGenApproval {

bool isApproved(const QString& projectPath, const QString& program, const QString& arguments);
void approve(const QString& projectPath, const QString& program, const QString& arguments);

}  // namespace PostGenApproval
