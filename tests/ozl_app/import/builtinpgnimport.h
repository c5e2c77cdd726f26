#pragma once

#include "guitestsupport.h"
#include "j1939/j1939signalform.h"
#include "j1939/pgnimportdialog.h"
#include "objectdatabase.h"
#include "shell/pxamainwindow.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

// Imports each group of the built-in tables as a transmit PGN of line 0
// through the "Import PGN" of the window's J1939 Signal Definition page,
// `answers` filling in the dialog: the group's number as the filter, the
// first entry, Tx, OK.
inline void importBuiltInGroups(PxaMainWindow* window, DialogAnswerer* answers, ObjectDataBase& database,
                                const QList<quint32>& groups)
{
    auto* page = qobject_cast<J1939SignalForm*>(window->page(QStringLiteral("J1939 Signal Definition")));
    QVERIFY(page);
    QAction* import = nullptr;
    for (QAction* action : page->findChildren<QAction*>()) {
        if (action->text() == QLatin1String("Import PGN"))
            import = action;
    }
    QVERIFY(import);
    for (const quint32 pgn : groups) {
        answers->dialogs = [pgn](QDialog* dialog) {
            auto* tables = qobject_cast<PGNImportDialog*>(dialog);
            if (!tables)
                return int(QDialog::Rejected);
            tables->edtFilter->setText(QString::number(pgn));
            tables->listView->setCurrentIndex(tables->listView->model()->index(0, 0));
            tables->rbTx->setChecked(true);
            tables->buttonBox->button(QDialogButtonBox::Ok)->click();
            return int(QDialog::Accepted);
        };
        import->trigger();
        QVERIFY2(database.existsPGN(0, pgn, ObjectDataBase::DirectionTransmit), qPrintable(QString::number(pgn)));
    }
    answers->dialogs = nullptr;
}
