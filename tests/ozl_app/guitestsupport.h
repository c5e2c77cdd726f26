#pragma once

#include "dialogrunner.h"
#include "edition.h"
#include "helper.h"
#include "shell/ozlappresources.h"

#include <QCoreApplication>
#include <QDialog>
#include <QList>
#include <QMessageBox>
#include <QStringList>
#include <functional>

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
