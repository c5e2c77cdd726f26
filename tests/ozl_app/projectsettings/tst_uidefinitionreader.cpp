/*
 * Feeds INI files to UIDefinitionReader and compares the rows, the general information and the
 * error text it hands back. Fixture files cover the complete row layout and the failing reads,
 * while short files written into a temporary folder cover single keys such as multi and valuetype.
 * Each test makes its own reader, so the tests share nothing but that folder, which lives as long
 * as the test object. A slot ending in _data fills the table from which the slot of the same name
 * fetches its values.
 */
#include "testpaths.h"
#include "uidefinitionreader.h"

#include <QTemporaryDir>
#include <QTest>

class TestUIDefinitionReader : public QObject
{
    Q_OBJECT

    QTemporaryDir mDir;

    // Gives back the path of the written file, or an empty string when the file cannot be opened
    // or takes fewer bytes than given. The callers do not test for the empty path themselves; they
    // go straight on to read().
    QString write(const QString& name, const QByteArray& text)
    {
        const QString path = mDir.filePath(name);
        QFile file(path);
        // WriteOnly truncates, so a test that runs once per data row can reuse one file name
        // without leftovers of the row before.
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
            return QString();
        // Leaving the function destroys the QFile, which flushes and closes it, so a reader opened
        // afterwards finds the whole text.
        return path;
    }

    static QStringList names(const QList<UIDefinitionItem>& items)
    {
        QStringList list;
        for (const UIDefinitionItem& item : items)
            list << item.name;
        return list;
    }

private slots:
    void fixtureRowsInNameOrder()
    {
        UIDefinitionReader reader;
        QVERIFY2(reader.read(TestPaths::fixturesDir() + QStringLiteral("/uidefinition/hw.ini")), qPrintable(reader.errorString()));
        QVERIFY(reader.errorString().isEmpty());
        // Choice arrays, "generalinfo" and an unknown type give no row.
        QCOMPARE(names(reader.items()), (QStringList{"A_box", "a_list", "b_entry", "c_nokey", "fast_mode"}));
        QCOMPARE(reader.generalInfo().name, QStringLiteral("Board"));
        QCOMPARE(reader.generalInfo().description, QStringLiteral("Test board"));
        QCOMPARE(reader.generalInfo().fileVersion, QStringLiteral("2"));

        // Index 1 is "a_list" in the name order checked above; the later indexes 2 and 3 are
        // "b_entry" and "c_nokey".
        const UIDefinitionItem list = reader.items().at(1);
        QCOMPARE(list.type, UIDefinitionItem::List);
        QVERIFY(list.multi);
        QCOMPARE(list.values.size(), 3);
        QCOMPARE(list.values.at(1).dbValue, QStringLiteral("16MHz"));
        QCOMPARE(list.values.at(1).define, QStringLiteral("CLOCK_16"));
        QVERIFY(!list.value.isValid());

        const UIDefinitionItem entry = reader.items().at(2);
        QCOMPARE(entry.type, UIDefinitionItem::Entry);
        QCOMPARE(entry.valueType, UIDefinitionItem::Number);
        QCOMPARE(entry.visualName, QStringLiteral("Bitrate"));
        QCOMPARE(entry.dbKey, QStringLiteral("hw_bitrate"));
        QCOMPARE(entry.defaultValue.toString(), QStringLiteral("500"));
        QCOMPARE(entry.extendedDescription, QStringLiteral("The bitrate of the CAN controller"));
        // The blanks around the word belong to the expected value; a reader that trims the text
        // fails here.
        QCOMPARE(entry.required, QStringLiteral(" fast_mode "));
        QVERIFY(!entry.multi);
        QVERIFY(entry.values.isEmpty());
        // A row without a database key still counts as a row, with an empty dbKey.
        QVERIFY(reader.items().at(3).dbKey.isEmpty());
    }

    void failures_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("error");
        const QString missing = mDir.filePath(QStringLiteral("missing.ini"));
        QTest::newRow("missing file") << missing
                                      << QStringLiteral("UI definition file '%1' does not exist or is not readable").arg(missing);
        const QString noType = TestPaths::fixturesDir() + QStringLiteral("/uidefinition/notype.ini");
        QTest::newRow("no valid row") << noType << QStringLiteral("no valid items found in UI definition file '%1'").arg(noType);
        // A folder exists but cannot be read as a file, so it has to give the same message as a
        // path that is not there.
        QTest::newRow("folder") << mDir.path()
                                << QStringLiteral("UI definition file '%1' does not exist or is not readable").arg(mDir.path());
    }
    void failures()
    {
        QFETCH(QString, path);
        QFETCH(QString, error);
        UIDefinitionReader reader;
        // A reader used before reports only the last file.
        QVERIFY(reader.read(TestPaths::fixturesDir() + QStringLiteral("/uidefinition/hw.ini")));
        QVERIFY(!reader.read(path));
        QCOMPARE(reader.errorString(), error);
        QVERIFY(reader.items().isEmpty());
    }

    void generalInfoKeptWithoutRows()
    {
        UIDefinitionReader reader;
        // The read fails for want of a valid row, yet the general information found on the way
        // must remain available.
        QVERIFY(!reader.read(TestPaths::fixturesDir() + QStringLiteral("/uidefinition/notype.ini")));
        QCOMPARE(reader.generalInfo().fileVersion, QStringLiteral("1"));
    }

    void multiFlag_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("multi");
        QTest::newRow("false") << QByteArray("multi=false\n") << false;
        QTest::newRow("FALSE") << QByteArray("multi=FALSE\n") << false;
        QTest::newRow("0") << QByteArray("multi=0\n") << false;
        QTest::newRow("absent") << QByteArray() << false;
        QTest::newRow("1") << QByteArray("multi=1\n") << true;
        QTest::newRow("yes") << QByteArray("multi=yes\n") << true;
        QTest::newRow("true") << QByteArray("multi=true\n") << true;
    }
    void multiFlag()
    {
        QFETCH(QByteArray, line);
        QFETCH(bool, multi);
        // For "absent" the line is empty, so the file ends after the type and the flag must fall
        // back to false.
        const QString path = write(QStringLiteral("multi.ini"), "[row]\ntype=entry\n" + line);
        UIDefinitionReader reader;
        QVERIFY(reader.read(path));
        QCOMPARE(reader.items().at(0).multi, multi);
        QCOMPARE(reader.items().at(0).valueType, UIDefinitionItem::Text);
    }

    void listWithoutChoicesIsARow()
    {
        const QString path = write(QStringLiteral("list.ini"),
                                   "[clock]\ntype=list\nvaluetype=special\n[clock_Values]\nsize=1\n1\\dbvalue=x\n");
        UIDefinitionReader reader;
        QVERIFY(reader.read(path));
        // "_Values" is no choice list, and its group is no row either (no type).
        QCOMPARE(names(reader.items()), QStringList{"clock"});
        QVERIFY(reader.items().at(0).values.isEmpty());
        QCOMPARE(reader.items().at(0).valueType, UIDefinitionItem::Special);
    }
};

// The reader needs no widgets, so a QCoreApplication is enough and the test runs without a
// display.
QTEST_GUILESS_MAIN(TestUIDefinitionReader)
#include "tst_uidefinitionreader.moc"
