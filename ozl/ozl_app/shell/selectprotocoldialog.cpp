/*
 * Shows a row of buttons, one for each choice of CAN protocol, and keeps the choice as a line
 * type. The constructor builds the buttons from a table and connects them to the click slots by
 * object name. A click goes through choose(), which stores the type and accepts the dialog; a
 * rejected dialog resets the type to None.
 */
#include "shell/selectprotocoldialog.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QPushButton>

namespace {
struct ProtocolButton
{
    // Has to fit the slot on_<name>_clicked(), which is connected through it.
    const char* name;
    const char* text;
    const char* icon;
    const char* toolTip;
    // Used by button() for its lookup. The click slots name their type themselves, so the two have
    // to agree.
    LineType type;
};

// The buttons stand from left to right in this order. A new row also needs a click slot, or its
// button does nothing.
const ProtocolButton kButtons[] = {
    {"btnCANopen", "", ":/icon/icon/canopen.png", QT_TRANSLATE_NOOP("SelectProtocolDialog", "Create new CAN line using the CANopen protocol."), LineType::CANopen},
    {"btnJ1939", "", ":/icon/icon/j1939.png", QT_TRANSLATE_NOOP("SelectProtocolDialog", "Create new CAN line using the J1939 protocol."), LineType::J1939},
    {"btnCAN", QT_TRANSLATE_NOOP("SelectProtocolDialog", "CAN only"), nullptr, QT_TRANSLATE_NOOP("SelectProtocolDialog", "Create new CAN line without any higher-layer protocol. (raw CAN)"), LineType::RawCan},
    {"btnCANopenJ1939", QT_TRANSLATE_NOOP("SelectProtocolDialog", "both\nCANopen/J1939"), nullptr, QT_TRANSLATE_NOOP("SelectProtocolDialog", "Create new CAN line using the both CANopen and J1939 protocol. "), LineType::CANopenJ1939},
    {"btnCANopenCAN", QT_TRANSLATE_NOOP("SelectProtocolDialog", "CANopen\n+ CAN"), nullptr, QT_TRANSLATE_NOOP("SelectProtocolDialog", "Create new CAN line using both CANopen and raw CAN."), LineType::CANopenRawCan},
    {"btnJ1939CAN", QT_TRANSLATE_NOOP("SelectProtocolDialog", "J1939\n+ CAN"), nullptr, QT_TRANSLATE_NOOP("SelectProtocolDialog", "Create new CAN line using both J1939 and raw CAN."), LineType::J1939RawCan},
};
}  // namespace

SelectProtocolDialog::SelectProtocolDialog(QWidget* parent) : QDialog(parent)
{
    // The slots for accepted() and rejected() are matched by this name, so it has to be set before
    // connectSlotsByName().
    setObjectName(QStringLiteral("SelectProtocolDialog"));
    resize(585, 110);
    setWindowTitle(tr("Select CAN Protocol for line"));
    auto* outer = new QHBoxLayout(this);
    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);
    auto* row = new QHBoxLayout(frame);
    for (const ProtocolButton& spec : kButtons) {
        auto* button = new QPushButton(frame);
        button->setObjectName(QLatin1String(spec.name));
        button->setText(tr(spec.text));
        if (spec.icon)
            button->setIcon(QIcon(QLatin1String(spec.icon)));
        button->setIconSize(QSize(128, 64));
        button->setToolTip(tr(spec.toolTip));
        // Push buttons in a dialog are auto-default otherwise, and Enter could then choose a
        // protocol by accident.
        button->setAutoDefault(false);
        row->addWidget(button);
    }
    outer->addWidget(frame);
    // Comes after the loop, because the buttons must exist and have their names to be connected.
    QMetaObject::connectSlotsByName(this);
}

SelectProtocolDialog::~SelectProtocolDialog() = default;

void SelectProtocolDialog::setTitle(QString title)
{
    setWindowTitle(title);
}

// Finds the button by its object name; findChild() also searches inside the frame. A type without
// a row, such as None, gives null.
QPushButton* SelectProtocolDialog::button(LineType protocol) const
{
    for (const ProtocolButton& spec : kButtons) {
        if (spec.type == protocol)
            return findChild<QPushButton*>(QLatin1String(spec.name));
    }
    return nullptr;
}

void SelectProtocolDialog::choose(LineType protocol)
{
    // Stored before accept(), so that the type is already set when the dialog reports its end.
    mProtocol = protocol;
    accept();
}

// Nothing is left to do: choose() has stored the type before this runs.
void SelectProtocolDialog::on_SelectProtocolDialog_accepted() {}
void SelectProtocolDialog::on_btnCANopen_clicked() { choose(LineType::CANopen); }
void SelectProtocolDialog::on_btnJ1939_clicked() { choose(LineType::J1939); }
// Clears the choice of an earlier run, so a dialog shown again and then cancelled does not return
// the old type.
void SelectProtocolDialog::on_SelectProtocolDialog_rejected() { mProtocol = LineType::None; }
void SelectProtocolDialog::on_btnCAN_clicked() { choose(LineType::RawCan); }
void SelectProtocolDialog::on_btnCANopenJ1939_clicked() { choose(LineType::CANopenJ1939); }
void SelectProtocolDialog::on_btnCANopenCAN_clicked() { choose(LineType::CANopenRawCan); }
void SelectProtocolDialog::on_btnJ1939CAN_clicked() { choose(LineType::J1939RawCan); }
