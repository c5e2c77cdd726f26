#pragma once

#include "masks/baseobjectmask.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class ServiceTemplate;

// Adds receive or transmit PDOs (or MPDOs) to a line: each a communication
// and a mapping object made from the template's first PDO, with the chosen
// mapping kind, transmission type, inhibit time, event timer and SYNC start.
class PDOServiceMaskForm : public BaseObjectMask
{
    Q_OBJECT

public:
    explicit PDOServiceMaskForm(QWidget* parent = nullptr);

    bool saveData() override;
    bool loadData() override;

    QLabel* labelMapping = nullptr;
    QComboBox* cbType = nullptr;
    QLineEdit* edtNumber = nullptr;
    QSpinBox* spCount = nullptr;
    QComboBox* cbMapping = nullptr;
    QComboBox* cbTranstype = nullptr;
    QCheckBox* cbInhibit = nullptr;
    QSpinBox* spInhits = nullptr;
    QCheckBox* cbEvent = nullptr;
    QSpinBox* spEvent = nullptr;
    QCheckBox* chSyncCounter = nullptr;
    QLineEdit* edtSyncCounter = nullptr;

public slots:
    void on_cbInhibit_clicked();
    void on_cbEvent_clicked();
    void on_chSyncCounter_clicked();
    void on_cbType_activated(const QString& text);
    void on_cbType_currentIndexChanged(int index);

private:
    struct Options
    {
        QString mapping;
        bool inhibit;
        int inhibitMs;
        bool event;
        int eventMs;
        bool sync;
        QString syncStart;
    };
    // Puts the template's draft PDO together for communication index comm.
    static void adjustTemplateCopy(ObjectDataBase* tpl, quint16 comm, const Options& options);
    bool isEnergyBusEdition() const;
};
