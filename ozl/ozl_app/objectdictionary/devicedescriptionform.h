#pragma once

#include "framework/basemainform.h"
#include "framework/pageroles.h"

#include <QHash>
#include <QList>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

// The tool-box page "CANopen Device Description": the description items of
// one CANopen line (DescriptionSettings: bit rates, LSS, dummy mapping,
// file and product texts, granularity, comment, additional EDS sections).
// The page stores what its widgets hold; an item whose widget was not
// edited keeps its stored text, also one the widgets cannot show (a flag
// that is neither "1" nor "0", an unlisted granularity).
class DeviceDescriptionForm : public BaseMainForm, public PageEditsRole
{
    Q_OBJECT

public:
    explicit DeviceDescriptionForm(QWidget* parent = nullptr);
    ~DeviceDescriptionForm() override;

    quint8 descriptionLine() const { return mDescriptionLine; }
    bool holdsEdits() const override;

public slots:
    void saveData() override;
    void updateData(ObjectDataBase::ChangeSet modification) override;
    void handleExpertMode(bool exportModeActive) override;
    void lineHandle(quint8 currentLine);
    void on_btnResetChanges_clicked();

private:
    enum class Kind { Flag, Text, PlainText, Granularity };
    struct Item
    {
        const char* key;
        Kind kind;
        QWidget* widget;
    };

    QWidget* buildBitRates();
    QWidget* buildMisc();
    QWidget* buildAdditional();
    QWidget* buildDummyMapping();
    QCheckBox* flag(const char* key, const char* objectName, const QString& text, QWidget* parent);
    QLineEdit* text(const char* key, const char* objectName, QWidget* parent);

    // What the item's widget holds, as it would be stored.
    QString shown(const Item& item) const;
    void show(const Item& item, const QString& stored);
    void load();

    bool mSaving = false;
    quint8 mDescriptionLine = 0;
    // The items in the order saveData() writes them.
    QList<Item> mItems;
    // shown() of each item after the last load or write; an item is
    // written only when its widget differs from this.
    QHash<QString, QString> mLoaded;
    QComboBox* mGranularity = nullptr;
    QList<QCheckBox*> mExpertBoxes;
};
