/*
 * Drives the search and replace dialog through its own widgets and checks the text it prints, the
 * state of its buttons and what reaches the database. Most tests fill in the fields, click Preview
 * and read txtOutput; the replace tests then click Replace and read the records back. They share
 * mDb, which is built again before each run, and a dialog that open() creates and cleanup()
 * destroys. The checks follow click() directly, without waiting, so the tests that stop a running
 * search must set up a timer before they click Preview. One test works on the dialog opened from
 * the program window, with that window's own database.
 */
#include "guitestsupport.h"
#include "textformfixture.h"
#include "toolsfixture.h"
#include "windowfixture.h"
#include "tools/searchreplacedialog.h"
#include "undomanager.h"

#include <QCheckBox>
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {

// Gives the last line of a completed preview, with the count passed as text. preview() derives the
// expected state of the Replace button from the closing words "nothing has been changed.", so a
// new wording has to be changed there too.
QString summary(const QString& summaryCount)
{
    return summaryCount + QStringLiteral(" match(es) found - preview only, nothing has been changed.");
}

}  // namespace

// Qt Test runs the private slots as tests and calls init() and cleanup() around every data row,
// not just around every function. open() and output() stay outside that section so that they are
// not taken for tests.
class TestSearchReplaceDialog : public QObject
{
    Q_OBJECT

private:
    // One object serves all tests, and some of them rewrite its texts or add objects. They count
    // on toolsfixture::build in init() to bring the known texts back. It is declared before
    // mDialog, so it outlives the dialog that points to it.
    ObjectDataBase mDb;
    std::unique_ptr<SearchReplaceDialog> mDialog;

    // Creates the dialog without showing it, which is enough because click() also works on a
    // hidden button, provided the button is enabled. Tests that need extra records add them to mDb
    // before calling this.
    void open(quint8 line)
    {
        mDialog = std::make_unique<SearchReplaceDialog>();
        QVERIFY(mDialog->setDatabase(&mDb));
        mDialog->setCurrentLine(line);
    }
    // The split keeps empty parts: the blank line between the matches and the summary appears as
    // an empty entry, and an empty output gives a list of one empty string.
    QStringList output() const { return mDialog->txtOutput->toPlainText().split(QLatin1Char('\n')); }

private slots:
    void initTestCase() { setUpGuiTestApplication(); }
    void init() { toolsfixture::build(mDb); }
    void cleanup() { mDialog.reset(); }

    // The lines offered, and the range rows each line type opens.
    void linesAndRangeRows_data()
    {
        QTest::addColumn<int>("line");
        QTest::addColumn<QList<bool>>("rows");  // object index, PGN, CAN-ID
        QTest::newRow("CANopen") << 0 << QList<bool>{true, false, false};
        QTest::newRow("J1939") << 1 << QList<bool>{false, true, false};
        QTest::newRow("raw CAN") << 2 << QList<bool>{false, false, true};
        QTest::newRow("CANopen + J1939") << 3 << QList<bool>{true, true, false};
    }
    // One edit field stands for each range row: the lower bound for object indices and CAN-IDs,
    // the upper one for PGNs.
    void linesAndRangeRows()
    {
        QFETCH(int, line);
        QFETCH(QList<bool>, rows);
        // The list compared below is complete, so adding node 240 must not add an entry to the
        // line box.
        mDb.addNode(240, ObjectDataBase::NODE_DATA_T());
        open(quint8(line));
        QStringList entries;
        for (int i = 0; i < mDialog->cbLine->count(); ++i)
            entries << mDialog->cbLine->itemText(i);
        QCOMPARE(entries, (QStringList{"Line 0 - CANopen", "Line 1 - J1939", "Line 2 - RAW CAN",
                                       "Line 3 - CANopen + J1939"}));
        // The line number is read from the entry's data, not from its position in the list.
        QCOMPARE(mDialog->cbLine->currentData().toInt(), line);
        QCOMPARE((QList<bool>{mDialog->leIndexFrom->isEnabled(), mDialog->lePgnTo->isEnabled(),
                              mDialog->leCanIdFrom->isEnabled()}),
                 rows);
    }

    // The expected column holds the whole output. A completed search ends with a blank entry and
    // the summary, while a refused range gives its message and no summary.
    void preview_data()
    {
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("replace");
        QTest::addColumn<QString>("flags");
        QTest::addColumn<QStringList>("ranges");  // index, PGN, CAN-ID: from, to
        QTest::addColumn<QStringList>("expected");
        // Six null strings, one for each bound. A blank bound leaves its side of the range open.
        const QStringList all(6);
        // Fills one from/to pair and leaves the other four texts blank. Row 1, for example, sets
        // entries 2 and 3, which are the PGN bounds.
        const auto ranges = [](int row, const QString& from, const QString& to) {
            QStringList texts(6);
            texts[2 * row] = from;
            texts[2 * row + 1] = to;
            return texts;
        };
        const QStringList everySpeed = {
            "0x1000:0a name: \"Speed limit\" -> \"Velocity limit\"",
            "0x2000 name: \"Speed\" -> \"Velocity\"",
            "0x2000 description: \"Motor speed\" -> \"Motor Velocity\"",
            "0x2000:00 name: \"Speedometer\" -> \"Velocityometer\"",
            "0x2000:01 name: \"SPEED raw\" -> \"Velocity raw\"",
            "0x3000 name: \"speed\" -> \"Velocity\""};
        // Entries 1 to 4, the four that belong to object 0x2000.
        const QStringList object2000 = everySpeed.mid(1, 4);

        // The replacement goes in as typed and does not take over the case of the match: "SPEED
        // raw" becomes "Velocity raw".
        QTest::newRow("any case") << 0 << "Speed" << "Velocity" << "" << all << everySpeed + QStringList{"", summary("6")};
        // Entries 2, 4 and 5 drop out because they contain "speed" or "SPEED".
        QTest::newRow("match case") << 0 << "Speed" << "Velocity" << "case" << all
                                    << QStringList{everySpeed[0], everySpeed[1], everySpeed[3], "", summary("3")};
        // Only entry 3 drops out, since in "Speedometer" the match ends in the middle of a word.
        QTest::newRow("whole words") << 0 << "Speed" << "Velocity" << "words" << all
                                     << QStringList{everySpeed[0], everySpeed[1], everySpeed[2], everySpeed[4],
                                                    everySpeed[5], "", summary("5")};
        // With both options set, "Speedometer" is found again, so the count is back at six.
        QTest::newRow("whole words play no part in a regex")
            << 0 << "Speed" << "Velocity" << "words,regex" << all << everySpeed + QStringList{"", summary("6")};
        // The text "axb" at 0x2001 must not match here; the next row finds it with the same search
        // text as a pattern.
        QTest::newRow("a dot is a dot") << 0 << "a.b" << "c" << "" << all
                                        << QStringList{"0x2000:01 description: \"a.b value\" -> \"c value\"", "",
                                                       summary("1")};
        QTest::newRow("a dot of a regex") << 0 << "a.b" << "c" << "regex" << all
                                          << QStringList{"0x2000:01 description: \"a.b value\" -> \"c value\"",
                                                         "0x2001 description: \"axb\" -> \"c\"", "", summary("2")};
        // The group takes "Motor" from "MotorOld", and \1 puts it back in front of "New".
        QTest::newRow("back reference") << 0 << "(\\w+)Old" << "\\1New" << "regex" << all
                                        << QStringList{"0x2001 name: \"MotorOld\" -> \"MotorNew\"", "", summary("1")};
        // Without the regex option \1 has no special meaning and ends up in the text as two
        // characters.
        QTest::newRow("backslash as typed") << 0 << "MotorOld" << "\\1New" << "" << all
                                            << QStringList{"0x2001 name: \"MotorOld\" -> \"\\1New\"", "",
                                                           summary("1")};
        // A match whose replacement equals the old text is not counted. The search still
        // completes, so the summary appears with 0 and Replace is enabled.
        QTest::newRow("same text") << 0 << "Speed" << "Speed" << "case" << all << QStringList{"", summary("0")};
        QTest::newRow("names only") << 0 << "speed" << "Velocity" << "nodesc" << all
                                    << QStringList{everySpeed[0], everySpeed[1], everySpeed[3], everySpeed[4],
                                                   everySpeed[5], "", summary("5")};
        QTest::newRow("descriptions only") << 0 << "speed" << "Velocity" << "nonames" << all
                                           << QStringList{everySpeed[2], "", summary("1")};
        QTest::newRow("hexadecimal range") << 0 << "Speed" << "Velocity" << "" << ranges(0, "0x2000", "0x2000")
                                           << object2000 + QStringList{"", summary("4")};
        // 8192 is 0x2000, so the result equals that of the row above. The blanks around the first
        // bound must be ignored.
        QTest::newRow("decimal range") << 0 << "Speed" << "Velocity" << "" << ranges(0, " 8192 ", "8192")
                                       << object2000 + QStringList{"", summary("4")};
        // 010000 in octal is 4096, or 0x1000, so the range holds a single object. Read as decimal
        // 10000 (0x2710) it would let in object 0x2000 as well.
        QTest::newRow("octal bound") << 0 << "Speed" << "Velocity" << "" << ranges(0, "0x1000", "010000")
                                     << QStringList{everySpeed[0], "", summary("1")};
        // A bound is never cut to fewer bits: 0x11000 to 0x12000 would
        // search 0x1000 to 0x2000.
        QTest::newRow("object bound above 0xFFFF")
            << 0 << "Speed" << "Velocity" << "" << ranges(0, "0x11000", "0x12000")
            << QStringList{"Invalid range value '0x11000': the range ends at 0xffff"};
        // The value does not fit in 32 bits, yet it must give the message about the end of the
        // range, not the one for text that is no number.
        QTest::newRow("object bound beyond 32 bits")
            << 0 << "Speed" << "Velocity" << "" << ranges(0, "", "99999999999")
            << QStringList{"Invalid range value '99999999999': the range ends at 0xffff"};
        // 0xFFFF itself is still a valid bound. Only entry 0, at 0x1000, lies outside the range.
        QTest::newRow("last object index") << 0 << "Speed" << "Velocity" << "" << ranges(0, "0x2000", "0xFFFF")
                                           << everySpeed.mid(1) + QStringList{"", summary("5")};
        QTest::newRow("PGN bound above 0x3FFFF") << 1 << "speed" << "rate" << "" << ranges(1, "0", "0x40000")
                                                 << QStringList{"Invalid range value '0x40000': the range ends at 0x3ffff"};
        // The low 29 bits of this value are 0x181, the CAN-ID of a frame that matches the search.
        // Masking the bound would therefore find that frame instead of reporting an error.
        QTest::newRow("CAN-ID bound above 29 bits")
            << 2 << "speed" << "rate" << "" << ranges(2, "0x20000181", "")
            << QStringList{"Invalid range value '0x20000181': the range ends at 0x1fffffff"};
        QTest::newRow("negative bound") << 0 << "Speed" << "Velocity" << "" << ranges(0, "-1", "")
                                        << QStringList{"Invalid range value '-1'"};
        // The whole text has to be a number; the leading 12 is not used on its own.
        QTest::newRow("no number") << 0 << "Speed" << "Velocity" << "" << ranges(0, "12z", "")
                                   << QStringList{"Invalid range value '12z'"};
        QTest::newRow("from above to") << 0 << "Speed" << "Velocity" << "" << ranges(0, "0x3000", "0x2000")
                                       << QStringList{"Invalid range: from value is larger than to value"};
        // PGN 0xfef1 is listed before 0xf004, so the expected order is not ascending by PGN.
        QTest::newRow("PGNs and SPNs") << 1 << "speed" << "rate" << "" << all
                                       << QStringList{"PGN 0xfef1 (RX) name: \"Speed group\" -> \"rate group\"",
                                                      "PGN 0xfef1 (RX) SPN 84 name: \"Wheel Speed\" -> \"Wheel rate\"",
                                                      "PGN 0xf004 (TX) SPN 190 name: \"Engine speed\" -> \"Engine rate\"",
                                                      "", summary("3")};
        // An SPN is chosen by the PGN it belongs to: 0xf004 lies within the bounds and 0xfef1 does
        // not.
        QTest::newRow("PGN range") << 1 << "speed" << "rate" << "" << ranges(1, "0xF000", "0xF0FF")
                                   << QStringList{"PGN 0xf004 (TX) SPN 190 name: \"Engine speed\" -> \"Engine rate\"",
                                                  "", summary("1")};
        QTest::newRow("CAN-IDs by their 29 bits") << 2 << "speed" << "rate" << "" << ranges(2, "0x181", "0x181")
                                                  << QStringList{"CAN-ID 0x181 (TX) name: \"Speed frame\" -> \"rate frame\"",
                                                                 "CAN-ID 0x181 (TX) signal 1 name: \"Speed value\" -> \"rate value\"",
                                                                 "", summary("2")};
        QTest::newRow("CAN-ID outside the range") << 2 << "speed" << "rate" << "" << ranges(2, "0x182", "")
                                                  << QStringList{"", summary("0")};
        QTest::newRow("a bad object range leaves the PGNs")
            << 3 << "speed" << "rate" << "" << ranges(0, "zz", "")
            << QStringList{"Invalid range value 'zz'", "PGN 0xfef1 (RX) name: \"Speed\" -> \"rate\""};
    }
    void preview()
    {
        QFETCH(int, line);
        QFETCH(QString, search);
        QFETCH(QString, replace);
        QFETCH(QString, flags);
        QFETCH(QStringList, ranges);
        QFETCH(QStringList, expected);
        open(quint8(line));
        mDialog->leSearch->setText(search);
        mDialog->leReplace->setText(replace);
        // The flags are looked up as substrings, so no flag word may contain another. Names and
        // descriptions are searched unless a row switches them off.
        mDialog->chkMatchCase->setChecked(flags.contains("case"));
        mDialog->chkWholeWords->setChecked(flags.contains("words"));
        mDialog->chkRegex->setChecked(flags.contains("regex"));
        mDialog->chkNames->setChecked(!flags.contains("nonames"));
        mDialog->chkDescriptions->setChecked(!flags.contains("nodesc"));
        // The order must match that of the ranges column, because the loop pairs the two lists by
        // position.
        const QList<QLineEdit*> edits = {mDialog->leIndexFrom, mDialog->leIndexTo, mDialog->lePgnFrom,
                                         mDialog->lePgnTo,     mDialog->leCanIdFrom, mDialog->leCanIdTo};
        for (int i = 0; i < edits.size(); ++i)
            edits[i]->setText(ranges.value(i));

        // The spy starts once the fixture is ready, so it counts only notices caused by the
        // preview.
        QSignalSpy notices(&mDb, &ObjectDataBase::updateNotify);
        const QString before = mDb.getIndexName(0, 0x2000);
        mDialog->btnPreview->click();
        QCOMPARE(output(), expected);
        // A preview writes nothing; its summary opens Replace.
        QCOMPARE(notices.size(), 0);
        QCOMPARE(mDb.getIndexName(0, 0x2000), before);
        QCOMPARE(mDialog->btnReplace->isEnabled(), expected.last().endsWith("nothing has been changed."));
    }

    void stops_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<bool>("names");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << "" << true << "Nothing to search for - search text is empty.";
        QTest::newRow("no fields") << "Speed" << false << "Neither names nor descriptions are selected.";
        // The words after the colon are the regular expression library's own error text.
        QTest::newRow("bad pattern") << "(Speed" << true << "Invalid regular expression: missing closing parenthesis";
        // A pattern that matches the empty text would put the replacement
        // between every two characters of every field.
        for (const char* pattern : {"()", "x*", "^", "(?:)|Speed"})
            QTest::newRow(pattern) << pattern << true << "Invalid regular expression: the pattern matches an empty text";
    }
    void stops()
    {
        QFETCH(QString, search);
        QFETCH(bool, names);
        QFETCH(QString, message);
        open(0);
        mDialog->leSearch->setText(search);
        // The regex option is on for every row, so the messages for an empty search text and for
        // no selected fields must also come up in regex mode.
        mDialog->chkRegex->setChecked(true);
        mDialog->chkNames->setChecked(names);
        mDialog->chkDescriptions->setChecked(names);
        mDialog->btnPreview->click();
        QCOMPARE(output(), QStringList{message});
        QVERIFY(!mDialog->btnReplace->isEnabled());
    }

    // A search that takes long leaves the dialog answering; Stop or
    // closing the dialog ends it, and nothing is changed.
    void longSearchStops_data()
    {
        QTest::addColumn<bool>("close");
        QTest::newRow("Stop") << false;
        QTest::newRow("closing the dialog") << true;
    }
    void longSearchStops()
    {
        QFETCH(bool, close);
        // Each of these fields makes the pattern backtrack up to the
        // matcher's limit.
        const QString hard = QString(40, QLatin1Char('a')) + QLatin1Char('b');
        // 300 objects with the text as both name and description give 600 slow fields, so the
        // search is still running when the timer fires.
        for (quint16 index = 0x4000; index < 0x4000 + 300; ++index)
            toolsfixture::object(mDb, 0, index, hard, hard);
        open(0);
        // The dialog has to be visible at the start; otherwise the isVisible() check at the end
        // could not tell Stop from closing.
        mDialog->show();
        // The forty letters a can be divided among the repeated group in 2^39 ways, and $ fails at
        // the b each time.
        mDialog->leSearch->setText("(a+)+$");
        mDialog->leReplace->setText("x");
        mDialog->chkRegex->setChecked(true);

        QStringList seen;
        QTimer watch;
        // An interval of 0 fires on each pass of the event loop. The handler can act only if the
        // dialog processes events during the search, which is what this test is about.
        watch.setInterval(0);
        connect(&watch, &QTimer::timeout, this, [&] {
            if (!mDialog->isSearching())
                return;
            // Stopped before anything else, so that the state is recorded and the search ended
            // just once.
            watch.stop();
            // Recorded while the search runs: the output text, then 0 or 1 for the search field,
            // Preview and Stop.
            seen << mDialog->txtOutput->toPlainText() << QString::number(mDialog->leSearch->isEnabled())
                 << QString::number(mDialog->btnPreview->isEnabled()) << QString::number(mDialog->btnStop->isEnabled());
            if (close)
                mDialog->reject();
            else
                mDialog->btnStop->click();
        });
        watch.start();
        QSignalSpy notices(&mDb, &ObjectDataBase::updateNotify);
        // Returns only after the search has ended, so the timer must already be running and the
        // checks below need no waiting.
        mDialog->btnPreview->click();

        // The timer ran while the search did: the events went on.
        QCOMPARE(seen, (QStringList{"Searching...", "0", "0", "1"}));
        QCOMPARE(output(), QStringList{"Search stopped - nothing has been changed."});
        QVERIFY(!mDialog->isSearching());
        QVERIFY(!mDialog->btnReplace->isEnabled());
        QVERIFY(!mDialog->btnStop->isEnabled());
        QVERIFY(mDialog->leSearch->isEnabled());
        QVERIFY(mDialog->btnPreview->isEnabled());
        // Stop leaves the dialog open, whereas reject() hides it.
        QCOMPARE(mDialog->isVisible(), !close);
        QCOMPARE(notices.size(), 0);
        QCOMPARE(mDb.getIndexName(0, 0x4000), hard);
    }

    // In the window: a range outside the object indices is refused and the
    // long search is stopped; the project stays as it was.
    void inTheWindowNothingChanges()
    {
        WindowFixture program({"ozl", "-hidden"}, "1");
        const QString hard = QString(40, QLatin1Char('a')) + QLatin1Char('b');
        toolsfixture::object(program.database, 0, 0x1000, QStringLiteral("Speed"));
        toolsfixture::object(program.database, 0, 0x2000, QStringLiteral("Speed"));
        for (quint16 index = 0x4000; index < 0x4000 + 300; ++index)
            toolsfixture::object(program.database, 0, index, hard, hard);
        // Taken after the objects above were added, so any difference at the end comes from the
        // dialog.
        const QMap<QString, QStringList> before = textform::dumpDatabase(program.database);

        QStringList outputs;
        DialogAnswerer answers;
        // The results are collected here and compared after trigger() has returned. Both return
        // statements need the cast to int, because a lambda's return type must be the same in
        // each.
        answers.dialogs = [&](QDialog* dialog) {
            auto* replace = qobject_cast<SearchReplaceDialog*>(dialog);
            if (!replace)
                return int(QDialog::Rejected);
            replace->leSearch->setText("Speed");
            replace->leReplace->setText("Velocity");
            // Cut to 16 bits, these bounds would be 0x1000 and 0x2000 and would find both "Speed"
            // objects.
            replace->leIndexFrom->setText("0x11000");
            replace->leIndexTo->setText("0x12000");
            replace->btnPreview->click();
            outputs << replace->txtOutput->toPlainText() << QString::number(replace->btnReplace->isEnabled());

            // The refused bounds have to go, or the second preview would end with the range
            // message before any search starts.
            replace->leIndexFrom->clear();
            replace->leIndexTo->clear();
            replace->leSearch->setText("(a+)+$");
            replace->chkRegex->setChecked(true);
            // Queued before the click, since click() does not return until the search is over. The
            // event loop delivers it during the search, and using the dialog as context drops the
            // call if the dialog is gone.
            QTimer::singleShot(0, replace, [replace] { replace->btnStop->click(); });
            replace->btnPreview->click();
            outputs << replace->txtOutput->toPlainText() << QString::number(replace->btnReplace->isEnabled());
            return int(QDialog::Rejected);
        };
        auto* action = program.window->findChild<QAction*>("actionSearchReplace");
        QVERIFY(action);
        action->trigger();
        QCOMPARE(outputs, (QStringList{"Invalid range value '0x11000': the range ends at 0xffff", "0",
                                       "Search stopped - nothing has been changed.", "0"}));
        QCOMPARE(textform::dumpDatabase(program.database), before);
    }

    // Replace follows only a preview of the same inputs.
    void replaceNeedsAFreshPreview_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("search text") << "search";
        QTest::newRow("replacement") << "replace";
        QTest::newRow("range") << "range";
        QTest::newRow("option") << "option";
        QTest::newRow("line") << "line";
    }
    void replaceNeedsAFreshPreview()
    {
        QFETCH(QString, change);
        open(0);
        QVERIFY(!mDialog->btnReplace->isEnabled());
        mDialog->leSearch->setText("Speed");
        mDialog->btnPreview->click();
        // Checks the starting point: without an enabled button here, the last check would pass
        // whatever the change did.
        QVERIFY(mDialog->btnReplace->isEnabled());
        if (change == "search")
            mDialog->leSearch->setText("Speedo");
        else if (change == "replace")
            mDialog->leReplace->setText("x");
        else if (change == "range")
            mDialog->leIndexTo->setText("0x2000");
        else if (change == "option")
            mDialog->chkMatchCase->setChecked(true);
        else
            mDialog->cbLine->setCurrentIndex(1);
        QVERIFY(!mDialog->btnReplace->isEnabled());
    }

    // Replace writes every change as one: one notice, one undo step that
    // brings every text back.
    void replaceIsOneChange()
    {
        UndoManager undo;
        // Attached before the replacement, so that the starting state becomes the first of the two
        // undo entries counted below.
        undo.setDatabase(&mDb);
        open(0);
        mDialog->leSearch->setText("Speed");
        mDialog->leReplace->setText("Velocity");
        mDialog->btnPreview->click();
        // Both spies start after the preview and so count only what Replace causes.
        QSignalSpy notices(&mDb, &ObjectDataBase::updateNotify);
        QSignalSpy writes(&mDb, &ObjectDataBase::databaseWriteExecuted);
        mDialog->btnReplace->click();
        QCOMPARE(output().last(), QStringLiteral("6 item(s) changed."));
        QVERIFY(!mDialog->btnReplace->isEnabled());
        QCOMPARE(notices.size(), 1);
        const auto notice = notices.first().first().value<ObjectDataBase::ChangeSet>();
        QCOMPARE(notice.type, ObjectDataBase::DatabaseReloaded);
        QCOMPARE(notice.line, quint8(0));
        QCOMPARE(writes.size(), 1);
        // Reads the six texts in the order of the preview, once after the replacement and once
        // after the undo.
        const auto texts = [this] {
            ObjectDataBase::INDEX_DATA_T object;
            mDb.getIndexData(0, 0x2000, object);
            return QStringList{mDb.getSubIndexName(0, 0x1000, 0x0a), object.name, object.description,
                               mDb.getSubIndexName(0, 0x2000, 0), mDb.getSubIndexName(0, 0x2000, 1),
                               mDb.getIndexName(0, 0x3000)};
        };
        QCOMPARE(texts(), (QStringList{"Velocity limit", "Velocity", "Motor Velocity", "Velocityometer", "Velocity raw",
                                       "Velocity"}));
        // The other lines keep their texts.
        QCOMPARE(mDb.getIndexName(3, 0x2000), QStringLiteral("Speed"));

        // Called directly so that the test need not wait for the debounce time before the change
        // is recorded as an undo step.
        undo.handleDebounceTimeout();
        QCOMPARE(undo.undoFiles().size(), 2);  // the start and the replacement
        undo.undo();
        QCOMPARE(texts(), (QStringList{"Speed limit", "Speed", "Motor speed", "Speedometer", "SPEED raw", "speed"}));
        // A single undo() has used up the history, which shows that the six texts were stored as
        // one step.
        QVERIFY(!undo.canUndo());
    }

    // The regular expression of the issue turns MotorOld into MotorNew in
    // the database, and a J1939 line's SPNs are written too.
    void replaceWritesEveryKindOfRecord_data()
    {
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("replace");
        QTest::newRow("object by back reference") << 0 << "(\\w+)Old" << "\\1New";
        // The pattern needs a word before "speed". "Engine speed" and "Wheel Speed" change, while
        // the PGN name "Speed group" must stay, as checked below.
        QTest::newRow("PGN and SPNs") << 1 << "(\\w+) speed" << "\\1 rate";
        QTest::newRow("CAN-ID and element") << 2 << "Speed (\\w+)" << "Rate \\1";
    }
    void replaceWritesEveryKindOfRecord()
    {
        QFETCH(int, line);
        QFETCH(QString, search);
        QFETCH(QString, replace);
        open(quint8(line));
        mDialog->leSearch->setText(search);
        mDialog->leReplace->setText(replace);
        mDialog->chkRegex->setChecked(true);
        mDialog->btnPreview->click();
        mDialog->btnReplace->click();
        // On failure the whole output is printed, joined by bars, so that the dialog's own message
        // shows in the test log.
        QVERIFY2(output().last().endsWith("item(s) changed."), qPrintable(output().join('|')));
        if (line == 0) {
            QCOMPARE(mDb.getIndexName(0, 0x2001), QStringLiteral("MotorNew"));
        } else if (line == 1) {
            QString name;
            // The return value is checked before name is compared, because the same variable is
            // used for both SPNs.
            QVERIFY(mDb.getSPNName(1, 0xF004, toolsfixture::tx, 190, name));
            QCOMPARE(name, QStringLiteral("Engine rate"));
            QVERIFY(mDb.getSPNName(1, 0xFEF1, toolsfixture::rx, 84, name));
            QCOMPARE(name, QStringLiteral("Wheel rate"));
            QCOMPARE(mDb.getPGNName(1, 0xFEF1, toolsfixture::rx), QStringLiteral("Speed group"));
        } else {
            QCOMPARE(mDb.getCANIDName(2, toolsfixture::kExtendedId, toolsfixture::tx), QStringLiteral("Rate frame"));
            QString name;
            QVERIFY(mDb.getDataElementName(2, toolsfixture::kExtendedId, toolsfixture::tx, 1, name));
            QCOMPARE(name, QStringLiteral("Rate value"));
        }
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so its .moc file has to be included here. It
// holds the meta-object data by which Qt Test finds the slots.
QTEST_MAIN(TestSearchReplaceDialog)
#include "tst_searchreplacedialog.moc"
