#pragma once

#include "framework/basemainform.h"
#include "linetype.h"
#include "objectdatabase.h"

#include <QCoreApplication>

#include <memory>

namespace settingsfixture {

// A new project with `lines` CAN lines of the given type.
inline void build(ObjectDataBase& db, int lines = 1, LineType type = LineType::CANopen)
{
    db.createNewDataBase();
    for (int line = 0; line < lines; ++line) {
        if (line > 0)
            db.addNode(quint8(line), ObjectDataBase::NODE_DATA_T());
        db.setLineType(quint8(line), type);
    }
}

inline ObjectDataBase::ChangeSet change(ObjectDataBase::ChangeType type, quint8 line = 0)
{
    ObjectDataBase::ChangeSet set;
    set.type = type;
    set.line = line;
    return set;
}

// Delivers the queued notices of the database to the page at once.
inline void flush(BaseMainForm* page)
{
    QCoreApplication::processEvents();
    page->updateTimerSlot();
}

// A page on a project: the first reload (and its save) has run.
template <typename Page>
std::unique_ptr<Page> openPage(ObjectDataBase& db)
{
    auto page = std::make_unique<Page>();
    page->setDatabase(&db);
    page->updateData(change(ObjectDataBase::DatabaseReloaded));
    flush(page.get());
    return page;
}

} // namespace settingsfixture
