#pragma once

#include <QString>

class ObjectDataBase;
class QWidget;

// What the main window asks of a tool-box page beyond BaseMainForm and the
// fields of its PageRegistration. A page derives from the roles it serves;
// the window finds them with dynamic_cast and knows nothing else of the
// page. The window also connects these signals of a page when the page has
// them: gotoObject(uchar,ushort), goToSubobj(uchar,ushort,uchar) and
// searchRequest(QString) (navigation requests, see PxaMainWindow).

// Selects an object or a sub-object of the page's line.
class ObjectNavigationRole
{
public:
    virtual ~ObjectNavigationRole() = default;
    virtual void gotoIndex(ushort index) = 0;
    virtual void gotoSubIndex(ushort index, uchar subindex) = 0;
};

// Looks objects up in the reference database (the profile objects of line
// 255), once the profile import has filled it.
class ReferenceDatabaseRole
{
public:
    virtual ~ReferenceDatabaseRole() = default;
    virtual bool setReferenceDatabase(ObjectDataBase* database) = 0;
    virtual void referenceObjectsReady() = 0;
};

// Shows the messages of checks, generations and imports. The window makes
// it the current page when a generation starts.
class GenerationLogRole
{
public:
    virtual ~GenerationLogRole() = default;
    virtual void appendLogging(QString loggingString) = 0;
    // The text as it is (no stamp, no links).
    virtual void appendPlainLogging(const QString& text) = 0;
    virtual QString getLogging() = 0;
    virtual void clearLogging() = 0;
};

// Tells whether the page's widgets hold edits not yet written. The window's
// flushes (page, line, save, generation, quit) save such a page only when it
// holds some, so that looking at a page changes nothing in the project.
class PageEditsRole
{
public:
    virtual ~PageEditsRole() = default;
    virtual bool holdsEdits() const = 0;
};

// The tree whose current item the window's Edit actions act on. The
// window's Delete deletes that item only while the tree has the focus;
// elsewhere on the page the Delete key reaches the widget with the focus.
class EditTreeRole
{
public:
    virtual ~EditTreeRole() = default;
    virtual QWidget* editTree() const = 0;
};

// Keeps what the page shows (current item, page, expansion, filter) across
// the next full reload of the project, as far as the reloaded data allows.
// The window asks for it when an undo or redo restored a snapshot.
class ReloadViewRole
{
public:
    virtual ~ReloadViewRole() = default;
    virtual void keepViewOnReload() = 0;
};
