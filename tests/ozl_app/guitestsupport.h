#pragma once

#include "dialogrunner.h"
#include "edition.h"
#include "helper.h"
#include "shell/ozlappresources.h"

#include <QCoreApplication>
#include <QAbstractItemDelegate>
#include <QDialog>
#include <QLineEdit>
#include <QStyleOptionViewItem>
#include <QTableWidget>
#include <QList>
#include <QMessageBox>
#include <QStringList>
#include <functional>
#include <memory>

// Names the test application as ozl does for its command line (the J1939
// edition without --edition=NAME) and loads the program's resources.
inline void setUpGuiTestApplication(const QStringList& arguments = {QStringLiteral("ozl")})
{
    EditionInfo::select(EditionInfo::chosen(arguments).edition);
    QCoreApplication::setApplicationVersion(QStringLiteral("4.3.2"));
    QCoreApplication::setOrganizationName(QStringLiteral("brisal"));
    Helper::initSettings(3);
    OzlAppResources::init();
}

// Answers every modal box and dialog while it lives: message boxes get the
// next answer of the queue (else the default), other dialogs go to
// `dialogs` (else they are rejected). Records what the boxes said.
class DialogAnswerer
{
public:
    DialogAnswerer()
    {
        DialogRunner::setHandler([this](QDialog* dialog) {
            if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
                texts << box->text();
                informativeTexts << box->informativeText();
                titles << box->windowTitle();
                if (!answers.isEmpty())
                    return int(answers.takeFirst());
                return int(QMessageBox::Ok);
            }
            dialogTitles << dialog->windowTitle();
            return dialogs ? dialogs(dialog) : int(QDialog::Rejected);
        });
    }
    ~DialogAnswerer() { DialogRunner::setHandler(nullptr); }

    QList<QMessageBox::StandardButton> answers;
    std::function<int(QDialog*)> dialogs;
    QStringList texts;
    QStringList informativeTexts;
    QStringList titles;
    QStringList dialogTitles;
};

// Types the text into a cell as its editor takes it (the cell's delegate,
// its line edit, the commit when editing ends); the texts of the message
// boxes shown on the way. False in `edited` when the cell has no line edit.
inline QStringList typeIntoCell(QTableWidget* table, int row, int column, const QString& text, bool* edited = nullptr)
{
    const QModelIndex index = table->model()->index(row, column);
    QAbstractItemDelegate* delegate = table->itemDelegateForIndex(index);
    std::unique_ptr<QWidget> editor(delegate->createEditor(table->viewport(), QStyleOptionViewItem(), index));
    auto* line = qobject_cast<QLineEdit*>(editor.get());
    if (edited)
        *edited = line != nullptr;
    if (!line)
        return {};
    DialogAnswerer answers;
    delegate->setEditorData(line, index);
    line->setText(text);
    delegate->setModelData(line, table->model(), index);
    QCoreApplication::processEvents();
    return answers.texts;
}
