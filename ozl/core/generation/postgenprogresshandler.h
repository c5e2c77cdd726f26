#pragma once

#include <QObject>
#include <QString>

class QWidget;

// User interface of the post-generation phase. The base does nothing, so a
// program without a progress display can pass a plain instance or none.
class PostGenProgressHandler : public QObject
{
    Q_OBJECT

public:
    explicit PostGenProgressHandler(QObject* parent = nullptr);
    ~PostGenProgressHandler() override;

signals:
    void cancelProcess();

public slots:
    void cancelProcessTriggered();

    virtual void show();
    virtual void setLabelText(QString text);
    virtual void setCancelButtonText(QString text);
    virtual void adjustSize();
    virtual void hide();
    virtual int showMessageBox(QWidget* parent, QString title, QString text, QString informativeText);
};
