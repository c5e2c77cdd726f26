#pragma once

#include <QString>

class ObjectDataBase;

// Opens a template of the program (the service template, the new-project
// template) into `database` as ObjectDataBase::openDataBase does, in every
// edition: a template is no project of another edition, so the wrong-tool
// check does not refuse it.
bool openTemplateDataBase(ObjectDataBase* database, const QString& path);
