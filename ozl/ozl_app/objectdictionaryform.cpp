/*
 * Stands in for the object dictionary editor with a centred label and remembers the reference
 * database, current line and expert flag it is given. The save, update and goto slots are empty,
 * so calls to them have no effect.
 */
#include "objectdictionaryform.h"

#include <QLabel>
#include <QVBoxLayout>

ObjectDictionaryForm::ObjectDictionaryForm(QWidget* parent) : BaseMainForm(parent)
{
    setObjectName(QStringLiteral("ObjectDictionaryForm"));
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(tr("The object dictionary editor is not part of this build yet."), this);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
}

ObjectDictionaryForm::~ObjectDictionaryForm() = default;

// A null pointer is refused with false, and the database set before stays in place.
bool ObjectDictionaryForm::setReferenceDatabase(ObjectDataBase* database)
{
    if (!database)
        return false;
    mReferenceDatabase = database;
    return true;
}

void ObjectDictionaryForm::setCiA510Mode(bool on)
{
    mExpertMode = on;
}

void ObjectDictionaryForm::saveData() {}

void ObjectDictionaryForm::updateData(ObjectDataBase::ChangeSet) {}

void ObjectDictionaryForm::handleExpertMode(bool exportModeActive)
{
    mExpertMode = exportModeActive;
}

void ObjectDictionaryForm::gotoIndex(ushort) {}

void ObjectDictionaryForm::lineHandle(quint8 currentLine)
{
    mLine = currentLine;
}

void ObjectDictionaryForm::gotoSubIndex(ushort, uchar) {}
