#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class ObjectDataBase;
class ObjectDictionaryForm;
class QAction;
class QMenu;

// The commands of a segment item's context menu in the object dictionary
// tree: seven bulk commands that set one attribute of every sub-object of
// the line, "Clear segment (delete all objects)", and on an NMT master
// line "Import slave EDS/DCF file" and "Clear PDOs".
class SegmentCommands : public QObject
{
    Q_OBJECT

public:
    enum Bulk {
        SetDefault,
        ClearDefault,
        SetLimitCheck,
        ClearLimitCheck,
        SetDefaultInEds,
        ClearDefaultInEds,
        ManagedVariables,
    };

    // The actions are children of the form.
    explicit SegmentCommands(ObjectDictionaryForm* form);

    // Fills the menu of the segment item with this text. "Clear segment"
    // is disabled for an empty segment and, outside expert mode, for every
    // segment but the manufacturer segment.
    void fillMenu(QMenu* menu, const QString& segmentText, bool nmtMaster);

    QAction* bulkAction(Bulk command) const { return mBulkActions.value(command); }
    QAction* clearSegmentAction() const { return mClearSegment; }
    QAction* importSlaveAction() const { return mImportSlave; }
    QAction* clearPdosAction() const { return mClearPdos; }

    // The index range of the segment item with this text; false for none.
    static bool segmentRange(const QString& segmentText, quint16* first, quint16* last);
    // Sets the command's attribute of every sub-object of the line at once;
    // the number of sub-objects changed, -1 when the database refused.
    static int runBulk(ObjectDataBase* database, quint8 line, Bulk command);
    // Marks every RPDO and TPDO invalid (sub-index 1 of 0x1400-0x15FF and
    // 0x1800-0x19FF "0x80000000") and empties their mappings (every
    // sub-index of 0x1600-0x17FF and 0x1A00-0x1BFF "0x0", access "rw").
    static void clearPdos(ObjectDataBase* database, quint8 line);

public slots:
    // The bulk command of the action that sent it.
    void handleHiddenExtraCommand();
    // Asks, then deletes every object of the current segment item's range.
    void clearSegment();
    void clearPDOs();

private:
    ObjectDataBase* database() const;

    QPointer<ObjectDictionaryForm> mForm;
    QList<QAction*> mBulkActions;
    QAction* mClearSegment = nullptr;
    QAction* mImportSlave = nullptr;
    QAction* mClearPdos = nullptr;
};
