#pragma once

#include "masks/baseobjectmask.h"

#include <QPointer>

class QComboBox;
class QLabel;
class QStackedWidget;

// Object 0x1000: a profile combo above the page of the chosen profile. The
// profile is the low word of the stored value; the page is made anew from
// the stored value on every load and on every pick in the combo.
class DeviceTypeMaskForm : public BaseObjectMask
{
    Q_OBJECT

public:
    explicit DeviceTypeMaskForm(QWidget* parent = nullptr);

    bool saveData() override;
    bool loadData() override;

    // The page shown; null for "0 - none".
    BaseObjectMask* page() const { return mPage; }

    QLabel* label = nullptr;
    QComboBox* comboBox = nullptr;
    QStackedWidget* stackedWidget = nullptr;

public slots:
    void on_comboBox_activated(int index);

private:
    void showPage(int index);

    QPointer<BaseObjectMask> mPage;
    // "0 - none" writes "0" only after the user picked it: a stored value
    // that reads as no profile is kept until then.
    bool mUserPicked = false;
};
