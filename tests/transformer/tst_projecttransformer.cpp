/*
 * Runs ProjectTransformer::transform() against throwaway copies of a configuration tree and checks
 * what it returns, reports and leaves on disk. init() builds a fresh tree with its master project
 * before a test or data row, so the helpers and tests can assume mDir is set. A typical test
 * writes extra files, sets the configuration, master and output paths, runs the transform, then
 * compares the result code, the error text, the newError signals and the saved or in-memory output
 * database. Table-driven tests come in pairs: the slot ending in _data fills rows that the slot of
 * the same name fetches by column name.
 */
#include "projecttransformer.h"
#include "transformerfixture.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace transformerfixture;

namespace {

// Ends inside [Project] with a line break, so a row can append either further keys of that
// section, such as csv2=..., or a new section.
const QByteArray kMasterOnly = "[Project]\nmasterproject=master.pxap\n";

}  // namespace

class TestProjectTransformer : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and again before each data row, so files one
    // row writes or links cannot affect the next. Assigning mDir also destroys the previous
    // temporary folder.
    void init()
    {
        mDir = std::make_unique<QTemporaryDir>();
        QVERIFY(mDir->isValid());
        const QString error = makeTree(mDir->path());
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // Remembered so that cleanup() can detect a changed working directory; relative paths must
        // be resolved without moving the process.
        mStartFolder = QDir::currentPath();
    }
    void cleanup()
    {
        // No run moves the process's working directory.
        QCOMPARE(QDir::currentPath(), mStartFolder);
    }

    // The fixture tree: relative master and output, whole objects, a
    // sub-selection file, an info file and a CSV file with a copy and a
    // delete line.
    void transformsTheTree()
    {
        // Taken after init(), so it already contains master.pxap. Any stray backup or temporary
        // file left by the run would show up as a difference.
        const QStringList before = treeFiles();
        ProjectTransformer transformer;
        QSignalSpy errors(&transformer, &ProjectTransformer::newError);
        transformer.setConfigFile(path("config.ini"));
        // A relative output belongs beside the configuration file, not in the working directory;
        // the exists() check below looks for it in the wrong place.
        transformer.setOutputFile(QStringLiteral("result.pxap"));
        QCOMPARE(transformer.transform(), int(ProjectTransformer::NoError));
        // The output is the only file written, beside the configuration.
        QStringList expected = QStringList(before) << "result.pxap";
        // treeFiles() returns a sorted list, while result.pxap was appended at the end.
        expected.sort();
        QCOMPARE(treeFiles(), expected);
        QCOMPARE(transformer.errorString(), QStringLiteral("No error"));
        QCOMPARE(transformer.masterFile(), path("master.pxap"));
        // A faulty object does not fail the run. 0x1017 is tagged "Heartbeat" but listed under
        // another group, so it is reported through newError, left out, and the result stays
        // NoError.
        QCOMPARE(errors.size(), 1);
        QCOMPARE(errors.first().first().toString(), QStringLiteral("Faulty object description 0x1017"));
        QVERIFY(!QFileInfo::exists(QDir(mStartFolder).filePath(QStringLiteral("result.pxap"))));

        ObjectDataBase output;
        QVERIFY(output.openDataBase(path("result.pxap")));
        // 0x1000 is absent because no include lists it, 0x1017 because it was faulty. The master
        // has neither 0x3000 nor 0x3001, so the run adds them from its other input.
        QCOMPARE(objectSummary(output),
                 QStringList({"1018:0,1,2,3", "2000:0,1,5", "3000:0", "3001:0"}));
        // Position 1 holds the master's Out2, position 5 its Out4.
        QCOMPARE(output.getSubIndexValue(0, 0x2000, 0), QStringLiteral("5"));
        // buildMaster() gives output n the value n * 10, so 20 and 40 prove that sub-indices 2 and
        // 4 were the sources. Sub-index 0 becomes 5, the highest position used, not the count of
        // copied entries (2) or the master's 6.
        QCOMPARE(output.getSubIndexValue(0, 0x2000, 1), QStringLiteral("20"));
        QCOMPARE(output.getSubIndexValue(0, 0x2000, 5), QStringLiteral("40"));
        // A moved sub-object keeps its own name from the master: neither the selection name "Out4"
        // nor the new position 5 changes it.
        QCOMPARE(output.getSubIndexName(0, 0x2000, 5), QStringLiteral("Output 4"));
        // Identity values are replaced one by one: sub-index 1 was 0x1 in the master, while
        // sub-index 2 keeps the master's 0x2.
        QCOMPARE(output.getSubIndexValue(0, 0x1018, 1), QStringLiteral("0x00000ABC"));
        QCOMPARE(output.getSubIndexValue(0, 0x1018, 2), QStringLiteral("0x2"));
        QCOMPARE(output.getSubIndexValue(0, 0x3001, 0), QStringLiteral("7"));
        // Settings of the master, the info file's items over them.
        QCOMPARE(output.getGeneralSetting(QStringLiteral("co_node_id")), QStringLiteral("5"));
        // The three items cover the merge: Description exists only in the master and survives,
        // FileVersion goes from 1 to 3, and ProductName is new.
        QCOMPARE(output.getDescriptionSetting(QStringLiteral("Description")), QStringLiteral("Master device"));
        QCOMPARE(output.getDescriptionSetting(QStringLiteral("FileVersion")), QStringLiteral("3"));
        QCOMPARE(output.getDescriptionSetting(QStringLiteral("ProductName")), QStringLiteral("Transformed device"));

        // A later run with a missing configuration fails on its own.
        transformer.setConfigFile(path("missing.ini"));
        // The same object is reused with only the configuration path changed, so the earlier
        // NoError and its text must be replaced by this run's outcome.
        QCOMPARE(transformer.transform(), int(ProjectTransformer::ConfigNotFound));
        QCOMPARE(transformer.errorString(), QStringLiteral("Config file not found."));
    }

    // Each failure ends the run before the save: no output file.
    void failuresSaveNothing_data()
    {
        // Values in a row must follow the column order and types. A plain literal is streamed as
        // QString, which is why the text column needs an explicit QByteArray.
        QTest::addColumn<QString>("config");     // empty: the path is not set
        QTest::addColumn<QByteArray>("text");    // written to config when not empty
        QTest::addColumn<QString>("master");
        QTest::addColumn<QString>("output");
        QTest::addColumn<int>("result");
        // Compared as the start of errorString(), with %1 standing for the tree folder.
        QTest::addColumn<QString>("message");

        const QString out = QStringLiteral("out.pxap");
        QTest::newRow("config not set") << QString() << QByteArray() << QString() << out
                                        << int(ProjectTransformer::ConfigNotSet) << "Config file not set.";
        QTest::newRow("output not set") << "config.ini" << QByteArray() << QString() << QString()
                                        << int(ProjectTransformer::OutputNotSet) << "Output file not set.";
        QTest::newRow("config missing") << "none.ini" << QByteArray() << QString() << out
                                        << int(ProjectTransformer::ConfigNotFound) << "Config file not found.";
        // "includes" exists in the tree but is a directory, so a bare existence test would let it
        // through.
        QTest::newRow("config is a folder") << "includes" << QByteArray() << QString() << out
                                            << int(ProjectTransformer::ConfigNotFound) << "Config file not found.";
        QTest::newRow("master not set") << "c.ini" << QByteArray("[Includes]\na=includes/comm.ini\n") << QString()
                                        << out << int(ProjectTransformer::MasterNotSet) << "Master file not set.";
        QTest::newRow("master missing") << "c.ini" << QByteArray("[Project]\nmasterproject=gone.pxap\n") << QString()
                                        << out << int(ProjectTransformer::MasterNotFound)
                                        << "Master file not found.";
        // The same absent file gives another result than in the row above: MasterNotFound when the
        // configuration names it, MasterDatabaseError when it is passed to setMasterFile().
        QTest::newRow("given master missing")
            << "config.ini" << QByteArray() << "gone.pxap" << out << int(ProjectTransformer::MasterDatabaseError)
            << "Master database error.";
        // A missing [Includes] section and an empty one end the same way: a run needs at least one
        // include.
        QTest::newRow("no includes") << "c.ini" << kMasterOnly << QString() << out
                                     << int(ProjectTransformer::ConfigMalformed) << "Config file malformated.";
        QTest::newRow("empty includes") << "c.ini" << kMasterOnly + "[Includes]\n" << QString() << out
                                        << int(ProjectTransformer::ConfigMalformed) << "Config file malformated.";
        // The suffix test is case-sensitive, and one refused entry fails the whole run even though
        // the entry before it is valid.
        QTest::newRow("upper-case INI")
            << "c.ini" << kMasterOnly + "[Includes]\na=objects/outputs_obj.ini\nb=includes/outputs.INI\n" << QString()
            << out << int(ProjectTransformer::ConfigMalformed)
            << "Config file malformated. (includes/outputs.INI is not an INI file)";
        // bad.ini is written by the test body. It names a .txt file as its sub-selection, which
        // stops the run with IniMalformed, before the valid second include can produce an output.
        QTest::newRow("sub-selection not ini")
            << "c.ini" << kMasterOnly + "[Includes]\na=bad.ini\nb=objects/outputs_obj.ini\n" << QString() << out
            << int(ProjectTransformer::IniMalformed) << "INI file malformated (bad.ini)";
        QTest::newRow("info not ini")
            << "c.ini" << kMasterOnly + "[Includes]\na=objects/outputs_obj.ini\n[Info]\ni=info/device.txt\n" << QString()
            << out << int(ProjectTransformer::ConfigMalformed)
            << "Config file malformated. (info/device.txt is not an INI file)";
        QTest::newRow("csv missing")
            << "c.ini" << kMasterOnly + "csv2=extra/gone.csv\n[Includes]\na=objects/outputs_obj.ini\n" << QString() << out
            << int(ProjectTransformer::CsvNotFound) << "CSV file not found. (%1/extra/gone.csv)";
        QTest::newRow("csv with a sub-index above 255")
            << "c.ini" << kMasterOnly + "csv2=sub999.csv\n[Includes]\na=objects/outputs_obj.ini\n" << QString() << out
            << int(ProjectTransformer::CsvImportFailed)
            << "CSV file not imported. (%1/sub999.csv, line 3: object 0x2000 has the sub-index 999; a sub-index is at most 255 "
               "(0xFF).)";
        // The expected text has no closing bracket because more detail may follow the path; only
        // the start is compared.
        QTest::newRow("output folder missing")
            << "c.ini" << kMasterOnly + "[Includes]\na=objects/outputs_obj.ini\n" << QString() << "no/such/folder/out.pxap"
            << int(ProjectTransformer::OutputDatabaseError) << "Output database error. (%1/no/such/folder/out.pxap";
    }
    void failuresSaveNothing()
    {
        QFETCH(QString, config);
        QFETCH(QByteArray, text);
        QFETCH(QString, master);
        QFETCH(QString, output);
        QFETCH(int, result);
        QFETCH(QString, message);
        // Both helper files are written for every row, though only the rows naming bad.ini or
        // sub999.csv use them.
        QVERIFY(writeText(path("bad.ini"), "[Includes_Sub_INI]\ns=subsel/outputs_sub.txt\n[Comm]\n0x1018=\n"));
        QVERIFY(writeText(path("sub999.csv"), "index,sub,edsname,datatype,access\n0x2000,0,A,U8,rw\n0x2000,999,B,U8,rw\n"));
        // Rows with an empty text use what the tree already has at that path: config.ini, the
        // folder "includes", or nothing for none.ini. Writing regardless would truncate
        // config.ini.
        if (!text.isEmpty())
            QVERIFY(writeText(path(config), text));

        ProjectTransformer transformer;
        QSignalSpy errors(&transformer, &ProjectTransformer::newError);
        // path() of an empty name gives the tree folder itself, which would count as a set path;
        // the "config not set" row needs a truly empty string.
        transformer.setConfigFile(config.isEmpty() ? QString() : path(config));
        transformer.setMasterFile(master);
        transformer.setOutputFile(output);
        QCOMPARE(transformer.transform(), result);
        QCOMPARE(transformer.result(), result);
        // Only messages with a marker go through arg(), since QString warns when there is no
        // marker to replace.
        const QString expected = message.contains("%1") ? message.arg(mDir->path()) : message;
        QVERIFY2(transformer.errorString().startsWith(expected), qPrintable(transformer.errorString()));
        // A fatal failure is told by the result and errorString(); newError is for objects or
        // files skipped on the way.
        QVERIFY(errors.isEmpty());
        // Looks for any project file in the top folder, not just the named output, so a partial
        // save under another name is caught too.
        const QStringList written = QDir(mDir->path()).entryList({"*.pxap", "*.pxat"}, QDir::Files);
        QCOMPARE(written, QStringList{"master.pxap"});
    }

    // Include files that pass: which objects and sub-indices the output
    // gets and what is reported, from one include file (its own object
    // description) or files it names.
    void selection_data()
    {
        // Content of case.ini, the single include file of the run.
        QTest::addColumn<QByteArray>("include");
        QTest::addColumn<QStringList>("objects");
        // Texts of the newError signals, in the order they were emitted.
        QTest::addColumn<QStringList>("errors");
        QTest::addColumn<QString>("subZero");  // value of 0x2000 sub 0 when it is there

        const QStringList none;
        // Without a sub-selection the whole object is copied, sub-indices 0 to 6.
        QTest::newRow("hex key") << QByteArray("[Outputs]\n0x2000=\n") << QStringList{"2000:0,1,2,3,4,5,6"}
                                 << none << "6";
        QTest::newRow("decimal key") << QByteArray("[Outputs]\n8192=\n") << QStringList{"2000:0,1,2,3,4,5,6"}
                                     << none << "6";
        // A leading zero means octal, as in C: 020000 is 2 * 8^4 = 8192 = 0x2000.
        QTest::newRow("octal key") << QByteArray("[Outputs]\n020000=\n") << QStringList{"2000:0,1,2,3,4,5,6"}
                                   << none << "6";
        // These keys are skipped without a report. 70000 is above 0xFFFF; cut to 16 bits it would
        // wrongly become 4464, index 0x1170.
        QTest::newRow("no number, zero") << QByteArray("[Outputs]\nx2000=\n0=\n70000=\n") << none << none
                                         << QString();
        // The section name must match the object's Group_obj tag exactly: "outputs" is not
        // "Outputs". The next row shows that an index unknown to the master gives the same
        // message.
        QTest::newRow("group case differs")
            << QByteArray("[outputs]\n0x2000=\n") << none << QStringList{"Faulty object description 0x2000"}
            << QString();
        QTest::newRow("object missing in master")
            << QByteArray("[Outputs]\n0x2200=\n") << none << QStringList{"Faulty object description 0x2200"}
            << QString();
        // Positions wrap to 8 bits here: 300 - 256 = 44, and sub-index 0 follows with 44. The CSV
        // import, by contrast, refuses a sub-index above 255.
        QTest::newRow("Sub300 is 44") << QByteArray("[SUB_AUSWAHL]\nSub300=Out1\n[Outputs]\n0x2000=\n")
                                      << QStringList{"2000:0,44"} << none << "44";
        // sub3 keeps its "sub": position 0, which the master's sub-index 0 overwrites.
        QTest::newRow("lower-case sub3") << QByteArray("[SUB_AUSWAHL]\nsub3=Out3\n[Outputs]\n0x2000=\n")
                                         << QStringList{"2000:0"} << none << "0";
        // The master tags Out1 to Out6 only, so Sub1=Out9 vanishes without a report and Sub2=Out6
        // alone remains.
        QTest::newRow("unknown name dropped")
            << QByteArray("[SUB_AUSWAHL]\nSub1=Out9\nSub2=Out6\n[Outputs]\n0x2000=\n") << QStringList{"2000:0,2"}
            << none << "2";
        // Only sub-indices of 0x2000 carry selection names, yet the name is applied to 0x2100 as
        // well: Out6 stands for sub-index 6, which 0x2100 (0 to 2) lacks. The failed copy is
        // reported, and sub-index 0 drops to 0.
        QTest::newRow("source sub missing")
            << QByteArray("[SUB_AUSWAHL]\nSub1=Out6\n[Outputs]\n0x2100=\n") << QStringList{"2100:0"}
            << QStringList{"Cannot copy 0x2100:6 to 0x2100:1"} << "0";
        // The two selections are not merged: position 2 from [SUB_AUSWAHL] is missing, and only
        // positions 1 and 5 of the file remain.
        QTest::newRow("sub-selection file wins")
            << QByteArray("[Includes_Sub_INI]\ns=subsel/outputs_sub.ini\n[SUB_AUSWAHL]\nSub2=Out2\n"
                          "[Outputs]\n0x2000=\n")
            << QStringList{"2000:0,1,5"} << none << "5";
        // The include's selection also governs objects from the files it names, so 0x1018 is cut
        // to 0 and 1. An object description with a .txt suffix is skipped silently, unlike a .txt
        // sub-selection, which fails the run.
        QTest::newRow("object description files, others skipped")
            << QByteArray("[SUB_AUSWAHL]\nSub1=Out1\n[Includes_Obj_INI]\nb=objects/outputs_obj.ini\n"
                          "a=includes/comm.ini\nc=objects/outputs_obj.txt\n")
            << QStringList{"1018:0,1", "2000:0,1"} << QStringList{"Faulty object description 0x1017"} << "1";
        // Absent nested files are no error: the run succeeds with an output that has no objects.
        QTest::newRow("missing files add nothing")
            << QByteArray("[Includes_Sub_INI]\ns=subsel/gone.ini\n[Includes_Obj_INI]\no=objects/gone.ini\n") << none
            << none << QString();
    }
    void selection()
    {
        QFETCH(QByteArray, include);
        QFETCH(QStringList, objects);
        QFETCH(QStringList, errors);
        QFETCH(QString, subZero);
        QVERIFY(writeText(path("case.ini"), include));
        QVERIFY(writeText(path("c.ini"), kMasterOnly + "[Includes]\ninc=case.ini\n"));

        ProjectTransformer transformer;
        QSignalSpy spy(&transformer, &ProjectTransformer::newError);
        transformer.setConfigFile(path("c.ini"));
        transformer.setOutputFile(path("out.pxap"));
        QCOMPARE(transformer.transform(), int(ProjectTransformer::NoError));
        QStringList reported;
        for (const QList<QVariant>& call : spy)
            reported << call.first().toString();
        QCOMPARE(reported, errors);
        // Reads the database the transformer still holds after the run, rather than opening the
        // saved file.
        ObjectDataBase* output = transformer.outputDatabase();
        QVERIFY(output);
        QCOMPARE(objectSummary(*output), objects);
        // Rows without objects leave subZero empty, which also keeps last() from being called on
        // an empty list.
        if (!subZero.isEmpty())
            QCOMPARE(output->getSubIndexValue(0, objects.last().startsWith("2100") ? 0x2100 : 0x2000, 0), subZero);
    }

    // Identity values only change an object 0x1018 that an include copied.
    void identityNeedsTheObject()
    {
        // This include copies 0x2000 only. The info file must not create 0x1018 for its identity
        // values, but its description items still apply, as ProductName shows.
        QVERIFY(writeText(path("c.ini"),
                          kMasterOnly + "[Includes]\ninc=objects/outputs_obj.ini\n[Info]\ni=info/device.ini\n"));
        ProjectTransformer transformer;
        transformer.setConfigFile(path("c.ini"));
        transformer.setOutputFile(path("out.pxat"));
        QCOMPARE(transformer.transform(), int(ProjectTransformer::NoError));
        ObjectDataBase output;
        QVERIFY(output.openDataBase(path("out.pxat")));
        QCOMPARE(objectSummary(output), QStringList{"2000:0,1,2,3,4,5,6"});
        QCOMPARE(output.getDescriptionSetting(QStringLiteral("ProductName")), QStringLiteral("Transformed device"));
    }

    // The output never replaces a file the run reads, nor writes through a
    // link: refused before the save, every file of the tree as it was.
    void outputThatIsAnInputIsRefused_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("master");  // empty: the configuration's
        QTest::addColumn<QString>("link");    // a link at the output to this file
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("detail");  // %1 the tree folder

        // Held as int because the result column is declared int and an enum value would not match
        // its type.
        const int input = ProjectTransformer::OutputIsInput;
        const int link = ProjectTransformer::OutputIsLink;
        QTest::newRow("master") << "master.pxap" << "" << "" << input << "%1/master.pxap";
        // Inputs are recognised by the file they lead to, not by comparing the path as written.
        QTest::newRow("master by another path") << "includes/../master.pxap" << "" << "" << input << "%1/master.pxap";
        QTest::newRow("master given") << "master.pxap" << "master.pxap" << "" << input << "%1/master.pxap";
        QTest::newRow("configuration") << "config.ini" << "" << "" << input << "%1/config.ini";
        QTest::newRow("include file") << "includes/comm.ini" << "" << "" << input << "%1/includes/comm.ini";
        QTest::newRow("CSV file") << "extra/objects.csv" << "" << "" << input << "%1/extra/objects.csv";
        // Saving would make the master the backup of the output.
        QTest::newRow("backup onto the master") << "copy.pxap" << "copy.pxap.bak" << "" << input << "%1/copy.pxap.bak";
        // The link check takes precedence: a link to the master gives OutputIsLink, not
        // OutputIsInput.
        QTest::newRow("link to the master") << "out.pxap" << "" << "master.pxap" << link
                                            << "%1/out.pxap -> %1/master.pxap";
        QTest::newRow("link to another file") << "out.pxap" << "" << "notes.txt" << link
                                              << "%1/out.pxap -> %1/notes.txt";
        // QFileInfo::exists() is false for a dangling link, so a check relying on it alone would
        // miss this case.
        QTest::newRow("link to no file") << "out.pxap" << "" << "gone.pxap" << link << "%1/out.pxap -> %1/gone.pxap";
    }
    void outputThatIsAnInputIsRefused()
    {
        QFETCH(QString, output);
        QFETCH(QString, master);
        QFETCH(QString, link);
        QFETCH(int, result);
        QFETCH(QString, detail);
        QVERIFY(writeText(path("notes.txt"), "not a project\n"));
        // copy.pxap.bak serves as the master and copy.pxap as an output that already exists, which
        // sets up the backup row.
        QVERIFY(QFile::copy(path("master.pxap"), path("copy.pxap.bak")));
        QVERIFY(QFile::copy(path("master.pxap"), path("copy.pxap")));
        // The first argument is the target, the second the link created. The target path is
        // absolute, hence the %1 on both sides of the arrow in the expected details.
        if (!link.isEmpty())
            QVERIFY(QFile::link(path(link), path(output)));
        // Must come after all setup, including the link, or the test's own files would count as
        // changes.
        const QMap<QString, QByteArray> before = treeContents();

        ProjectTransformer transformer;
        transformer.setConfigFile(path("config.ini"));
        transformer.setMasterFile(master);
        transformer.setOutputFile(output);
        QCOMPARE(transformer.transform(), result);
        // detail.arg() fills every %1 in the detail, so one call completes both paths of a link
        // row.
        QCOMPARE(transformer.errorString(),
                 QStringLiteral("%1 (%2)").arg(ProjectTransformer::resultMessage(result), detail.arg(mDir->path())));
        QCOMPARE(treeContents(), before);
    }

    // A tree file that is no regular file (here a FIFO, which would block
    // a plain read) is refused without waiting for it.
    void unreadableFiles_data()
    {
        QTest::addColumn<QString>("fifo");
        QTest::addColumn<QByteArray>("config");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("errors");
        // An include that cannot be read is reported and skipped, and the second include still
        // yields an output. The CSV and master rows below fail the run instead, with no signal.
        QTest::newRow("include") << "pipe.ini"
                                 << kMasterOnly + "[Includes]\na=pipe.ini\nb=objects/outputs_obj.ini\n"
                                 << int(ProjectTransformer::NoError) << 1;
        QTest::newRow("csv") << "pipe.csv" << kMasterOnly + "csv=pipe.csv\n[Includes]\na=objects/outputs_obj.ini\n"
                             << int(ProjectTransformer::CsvImportFailed) << 0;
        QTest::newRow("master") << "pipe.pxap" << QByteArray("[Project]\nmasterproject=pipe.pxap\n")
                                << int(ProjectTransformer::MasterDatabaseError) << 0;
    }
    void unreadableFiles()
    {
        QFETCH(QString, fifo);
        QFETCH(QByteArray, config);
        QFETCH(int, result);
        QFETCH(int, errors);
        // Opening a FIFO for reading normally waits for a writer, and none exists here, so a plain
        // open would hang the test instead of failing it.
        QCOMPARE(::mkfifo(QFile::encodeName(path(fifo)).constData(), 0600), 0);
        QVERIFY(writeText(path("c.ini"), config));
        ProjectTransformer transformer;
        QSignalSpy spy(&transformer, &ProjectTransformer::newError);
        transformer.setConfigFile(path("c.ini"));
        transformer.setOutputFile(path("out.pxap"));
        QCOMPARE(transformer.transform(), result);
        QCOMPARE(spy.size(), errors);
        if (errors > 0)
            QVERIFY2(spy.first().first().toString().contains("is not a regular file"),
                     qPrintable(spy.first().first().toString()));
        // The output must exist exactly when the run succeeded.
        QCOMPARE(QFileInfo::exists(path("out.pxap")), result == ProjectTransformer::NoError);
    }

private:
    // Takes relative names only: QTemporaryDir::filePath() returns an empty string for an absolute
    // one. It does not check that the file exists.
    QString path(const QString& relative) const { return mDir->filePath(relative); }
    QStringList treeFiles() const
    {
        // Paths are relative and sorted because the temporary folder's name varies and the
        // iterator promises no order.
        QStringList files;
        QDirIterator it(mDir->path(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << QDir(mDir->path()).relativeFilePath(it.next());
        files.sort();
        return files;
    }

    // Every file of the tree (links read through) with its bytes.
    QMap<QString, QByteArray> treeContents() const
    {
        QMap<QString, QByteArray> contents;
        // System brings in dangling links, which QDir::Files alone leaves out; they cannot be
        // opened and are recorded as "<unreadable>" before and after. Don't use this on a tree
        // with a FIFO, where open() would block.
        QDirIterator it(mDir->path(), QDir::Files | QDir::System | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            contents.insert(QDir(mDir->path()).relativeFilePath(file.fileName()),
                            file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>"));
        }
        return contents;
    }

    // Owns the tree of the current test; the folder is deleted when the pointer is replaced or the
    // test object is destroyed.
    std::unique_ptr<QTemporaryDir> mDir;
    QString mStartFolder;
};

// Runs under QCoreApplication, so no display is needed. The .moc include after it is required
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestProjectTransformer)
#include "tst_projecttransformer.moc"
