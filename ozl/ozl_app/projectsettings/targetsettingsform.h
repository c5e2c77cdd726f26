#pragma once

#include <QPointer>
#include <QWidget>

class AnsiCHighlighter;
class QLabel;
class QPlainTextEdit;
class QTableWidget;

// A further build target on the "Hardware/Target" tab: CPU timer, byte
// order, filter switches, target define and target-specific defines.
class TargetSettingsForm : public QWidget
{
    Q_OBJECT

public:
    explicit TargetSettingsForm(QWidget* parent = nullptr);
    ~TargetSettingsForm() override;

    void getSettings(quint32& timer, quint8& endian, bool& fullCan, bool& groupFilter, QString& defines,
                     QString& targetId) const;
    void setSettings(quint32 timer, quint8 endian, bool fullCan, bool groupFilter, const QString& defines,
                     const QString& targetId);

    QTableWidget* tblTarget = nullptr;
    QLabel* label_2 = nullptr;
    QPlainTextEdit* txtTargetDefines = nullptr;

private:
    QPointer<AnsiCHighlighter> mHighlighter;
};
