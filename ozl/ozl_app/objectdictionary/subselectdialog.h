#pragma once

#include <QDialog>
#include <QPointer>

class ObjectDataBase;
class QComboBox;
class QLabel;

// Line, object and sub-index to which a sub-index is moved: records of any
// data type and arrays of the moved sub-index's data type.
class SubSelectDialog : public QDialog
{
    Q_OBJECT

public:
    SubSelectDialog(ObjectDataBase* database, quint16 dataType, QWidget* parent = nullptr);

    quint8 getLine() const;
    quint16 getIndex() const;
    quint8 getSubIndex() const;

    QComboBox* cbLine = nullptr;
    QComboBox* cbIndex = nullptr;
    QComboBox* cbSub = nullptr;
    QLabel* lblHint = nullptr;

private slots:
    void on_cbLine_currentIndexChanged(int index);
    void on_cbIndex_activated(int);
    void on_cbSub_activated(int);

private:
    void fillSubIndices(quint8 line, quint16 index);

    QPointer<ObjectDataBase> mDatabase;
    quint16 mDataType = 0;
};
