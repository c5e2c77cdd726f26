#pragma once

#include "fennix_global.h"

#include <QLineEdit>
#include <QString>

// A line edit that carries a link and reports each left click (press and
// release) with it, also when the link is empty. A non-empty link shows the
// pointing-hand cursor.
class FENNIX_EXPORT ClickableLineEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit ClickableLineEdit(QWidget* parent = nullptr);

    void setLinkText(QString toolTip, QString link);
    QString link() const { return mLink; }

public slots:
    // Drops the link and the cursor, then clears the text.
    void clear();

signals:
    void clicked(QString link);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString mLink;
    bool mPressed = false;
};
