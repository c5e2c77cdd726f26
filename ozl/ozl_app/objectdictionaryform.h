#pragma once

#include <QPointer>

#include "basemainform.h"

// The tool-box page "CANopen Object Dictionary": the object dictionary of
// one CAN line.
class ObjectDictionaryForm : public BaseMainForm
{
    Q_OBJECT

public:
    explicit ObjectDictionaryForm(QWidget* parent = nullptr);
    ~ObjectDictionaryForm() override;

    bool setReferenceDatabase(ObjectDataBase* database);
    void setCiA510Mode(bool on);
    quint8 currentLine() const { return mLine; }
    bool expertMode() const { return mExpertMode; }

    // Set by the main window once the profile objects are in line 255 of
    // the reference database.
    bool mReferenceObjectsReady = false;

public slots:
    void saveData() override;
    void updateData(ObjectDataBase::ChangeSet modification) override;
    void handleExpertMode(bool exportModeActive) override;
    void gotoIndex(ushort index);
    void lineHandle(quint8 currentLine);
    void gotoSubIndex(ushort index, uchar subindex);

private:
    QPointer<ObjectDataBase> mReferenceDatabase;
    quint8 mLine = 0;
    bool mExpertMode = true;
};
