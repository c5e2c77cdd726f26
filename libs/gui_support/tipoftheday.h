#pragma once

#include "fennix_global.h"

#include <QDialog>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>

#include <memory>

class QFile;
class QMovie;

namespace Ui {
class TipOfTheDay;
}

// Shows one tip at a time from a tip file and lets the user step through
// them (both ways wrap around). The dialog stores nothing: the caller hands
// in the last shown tip and the start-up choice and gets both back through
// newTipValues when the user presses Close.
//
// Tip file (UTF-8, one tip per non-empty line): the text before the first
// ";" (HTML or plain), and after the last ";" the name of a picture in the
// resources under ":/totd/totd/" (white space simplified; a name ending in
// "gif" is played as an animation). A line without ";" is its own picture
// name as well, which normally names no resource.
//
// A file that cannot be read shows no tip; a file without tips closes the
// dialog at once.
class FENNIX_EXPORT TipOfTheDay : public QDialog
{
    Q_OBJECT

public:
    TipOfTheDay(QString tipFile, bool showOnStartup, quint8 lastTip, QWidget* parent = nullptr);
    ~TipOfTheDay() override;

    quint8 currentTip() const { return mCurrentTip; }
    int tipCount() const { return mTips.size(); }

signals:
    void newTipValues(quint8 lastTip, bool showTips);

protected:
    void changeEvent(QEvent* event) override;

private slots:
    void on_btnClose_clicked();
    void on_btnNext_clicked();
    void on_btnPrev_clicked();

private:
    bool parseTipFile();
    void showNewTip(quint8 index);

    std::unique_ptr<Ui::TipOfTheDay> ui;
    quint8 mCurrentTip = 0;
    QPointer<QFile> mTipFile;
    QList<QPair<QString, QString>> mTips;
    QPointer<QMovie> mMovie;
};
