#pragma once

#include <QStringList>

class ObjectDataBase;
class QWidget;

// "Import Settings" of the settings pages: asks for a project file (starting
// in the folder of the tool setting General/importpath), copies the given
// GeneralSettings items from it into `database` (an item the other project
// lacks becomes an empty text) and remembers the file. A cancelled dialog
// changes nothing; a file that is no project is reported and changes
// nothing. True when the items were copied.
bool importGeneralSettings(QWidget* parent, ObjectDataBase* database, const QStringList& items);
