/*
 * Builds the transformer window in code: three path rows, a status row with the start button, and
 * a text browser below. Every widget is created through a helper that also names it, and those
 * names are what the automatic slot connection at the end of setupUi() relies on. Texts are set
 * apart from the construction, so that they can be set again when the language changes.
 */
#include "transformer/projecttranformatorguiform.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QSpacerItem>
#include <QStatusBar>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {

// Returns the object it names, so creation, naming and assignment fit in one expression. The name
// is functional for buttons: "btnConfig" is what ties clicked() to on_btnConfig_clicked().
template <typename T>
T* transformerFormNamed(T* object, const char* name)
{
    object->setObjectName(QLatin1String(name));
    return object;
}

// One row: a label (stretch 1), a path field (stretch 4) and its "..." button.
QHBoxLayout* transformerPathRow(QWidget* parent, const char* layoutName, QLabel*& label, const char* labelName,
                                QLineEdit*& edit, const char* editName, QPushButton*& button,
                                const char* buttonName)
{
    // The row layout starts without a parent; the caller's addLayout() gives it one. The widgets
    // belong to the given parent from the start, and the label, edit and button pointers are
    // returned through the reference parameters.
    auto* row = transformerFormNamed(new QHBoxLayout(), layoutName);
    label = transformerFormNamed(new QLabel(parent), labelName);
    edit = transformerFormNamed(new QLineEdit(parent), editName);
    button = transformerFormNamed(new QPushButton(parent), buttonName);
    label->setBuddy(edit);
    row->addWidget(label, 1);
    row->addWidget(edit, 4);
    row->addWidget(button);
    return row;
}

}  // namespace

void ProjectTranformatorGuiForm::setupUi(QMainWindow* window)
{
    // A name that the window already has is kept.
    if (window->objectName().isEmpty())
        window->setObjectName(QStringLiteral("ProjectTranformatorGui"));
    window->resize(553, 227);
    centralwidget = transformerFormNamed(new QWidget(window), "centralwidget");
    verticalLayout = transformerFormNamed(new QVBoxLayout(centralwidget), "verticalLayout");

    horizontalLayout = transformerPathRow(centralwidget, "horizontalLayout", label, "label", edtConfig, "edtConfig",
                                          btnConfig, "btnConfig");
    verticalLayout->addLayout(horizontalLayout);
    horizontalLayout_2 = transformerPathRow(centralwidget, "horizontalLayout_2", label_2, "label_2",
                                            edtMasterproject, "edtMasterproject", btnMaster, "btnMaster");
    verticalLayout->addLayout(horizontalLayout_2);
    horizontalLayout_3 = transformerPathRow(centralwidget, "horizontalLayout_3", label_3, "label_3", edtOutput,
                                            "edtOutput", btnOutput, "btnOutput");
    verticalLayout->addLayout(horizontalLayout_3);

    horizontalLayout_4 = transformerFormNamed(new QHBoxLayout(), "horizontalLayout_4");
    lblInfo = transformerFormNamed(new QLabel(centralwidget), "lblInfo");
    // Error messages can be long; wrapping lets them grow in height and not widen the window.
    lblInfo->setWordWrap(true);
    btnStart = transformerFormNamed(new QPushButton(centralwidget), "btnStart");
    // Stretch 1 gives the message the free width, and the button keeps its own size.
    horizontalLayout_4->addWidget(lblInfo, 1);
    horizontalLayout_4->addWidget(btnStart);
    verticalLayout->addLayout(horizontalLayout_4);

    textBrowser = transformerFormNamed(new QTextBrowser(centralwidget), "textBrowser");
    verticalLayout->addWidget(textBrowser);
    // The layout takes ownership of the spacer.
    verticalLayout->addItem(new QSpacerItem(20, 41, QSizePolicy::Minimum, QSizePolicy::Expanding));
    window->setCentralWidget(centralwidget);

    menubar = transformerFormNamed(new QMenuBar(window), "menubar");
    menubar->setGeometry(QRect(0, 0, 553, 21));
    window->setMenuBar(menubar);
    statusbar = transformerFormNamed(new QStatusBar(window), "statusbar");
    window->setStatusBar(statusbar);

    retranslateUi(window);
    // Has to come last: it searches the window's children by object name, so a widget created or
    // named after this call would get no connection.
    QMetaObject::connectSlotsByName(window);
}

// Called by setupUi() and again on a language change, so it needs the widgets to exist. lblInfo is
// left out, and a message shown there survives the switch untranslated.
void ProjectTranformatorGuiForm::retranslateUi(QMainWindow* window)
{
    const auto text = [](const char* source) {
        // The context is the window's class name, not this class; translations are looked up under
        // it, so it has to stay in step with the translation files.
        return QCoreApplication::translate("ProjectTranformatorGui", source);
    };
    window->setWindowTitle(text("PXA Project Transformer "));
    label->setText(text("Config File"));
    btnConfig->setText(text("..."));
    label_2->setText(text("Master project"));
    btnMaster->setText(text("..."));
    label_3->setText(text("Output file"));
    btnOutput->setText(text("..."));
    btnStart->setText(text("Start"));
}
