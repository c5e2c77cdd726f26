#pragma once

#include <QDialog>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QSet>
#include <QString>

#include "objectdatabase.h"

class ImportRun;
class MasterMirrorDialogForm;

// The modal dialog "Master Mirror - Import Slave EDS/DCF": Process reads a
// slave's EDS or DCF file into the line of its node-ID in the reference
// database, reports the slave's PDO mappings and mirrors them into the
// master line of the project (mastermirrordialog_pdos.cpp): every object an
// enabled slave PDO maps, named "N<node>_...", and one master RPDO per
// slave TPDO and one master TPDO per slave RPDO. Revert removes everything
// the run created.
class MasterMirrorDialog : public QDialog
{
    Q_OBJECT

public:
    explicit MasterMirrorDialog(QWidget* parent = nullptr);
    ~MasterMirrorDialog() override;

    bool setDatabase(ObjectDataBase* database);
    bool setReferenceDatabase(ObjectDataBase* database);
    bool setLine(quint8 line);

    MasterMirrorDialogForm* form() const { return ui; }
    // The import of the latest Process has been started and has not ended.
    bool isImporting() const { return mImporting; }
    // The master objects the latest run created, in creation order.
    QList<quint16> createdIndices() const { return mCreatedIndices; }

public slots:
    void on_btnSelectFile_clicked();
    void on_btnProcess_clicked();
    void on_btnRevert_clicked();
    void on_btnClose_clicked();
    void progressHandler(quint8 progress);
    void importErrorHandler(QString errorString);

private:
    void log(const QString& text);
    // A number as the log writes it after "0x": at least four lower-case digits.
    static QString hex4(quint32 value);
    void printSlavePdos(quint8 nodeId);

    // The mirroring steps.
    bool isPdoEnabled(quint8 nodeId, quint16 commIndex);
    void collectMappedObjects(quint8 nodeId, quint16 mappingIndex, QSet<quint16>& objects);
    QList<quint16> enabledMappings(quint8 nodeId, quint16 firstMapping);
    // False when the run stops (no database, no valid start index, no
    // free index); the PDO step then does not run.
    bool mirrorObjects(quint8 nodeId);
    void mirrorPdos(quint8 nodeId);
    int findLastUsedPdoSlot(quint16 commBase, quint16 mappingBase);
    void createRpdoCommObject(quint16 index, int pdoNumber, quint8 nodeId, const QString& cobId,
                              const QString& transmissionType);
    void createTpdoCommObject(quint16 index, int pdoNumber, quint8 nodeId, const QString& cobId,
                              const QString& transmissionType);
    void createMappingObject(quint16 index, quint8 nodeId, quint16 slaveMappingIndex, int pdoNumber, bool receive);
    using PdoSub = QPair<quint8, ObjectDataBase::SUBINDEX_DATA_T>;
    void createPdoObject(quint16 index, const QString& name, const QList<PdoSub>& subs);
    // Counts a write the project refused.
    bool written(bool ok);

    MasterMirrorDialogForm* ui = nullptr;
    QPointer<ObjectDataBase> mDatabase;
    QPointer<ObjectDataBase> mReferenceDatabase;
    quint8 mLine = 0;
    QPointer<ImportRun> mRun;
    bool mImporting = false;
    // The node-ID the running Process reads the slave for.
    quint8 mNodeId = 1;
    QMap<quint16, quint16> mIndexMap;
    QList<quint16> mCreatedIndices;
    int mRefusedWrites = 0;
};
