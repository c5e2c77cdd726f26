/*
 * Checks the sections and keys that DCFWriter puts into a device file, and which requests it
 * refuses. init() gives each case a fresh, writable copy of the fixture; the case opens it with
 * setDCFFile, changes it through the writer, calls writeFile and reads the result from disk with
 * written(). Changes stay in the writer until writeFile or its destructor stores them, so the
 * order of these calls matters. Some results are also loaded by EdsParser and, if python3 can be
 * started, by Python's configparser as independent readers.
 */
#include <QProcess>
#include <QTest>

#include <dcfwriter.h>
#include <edsparser.h>
#include <inikeystore.h>
#include <testpaths.h>

#include <QTemporaryDir>

#include <unistd.h>

namespace {

// Built before main runs, so fixturesDir() has to work without an application object.
const QString fixture = TestPaths::fixturesDir() + QStringLiteral("/dcf/device.eds");

// Whether Python's strict INI reader takes the file; empty when it does.
QString configparserError(const QString& path, bool* ran)
{
    // Strict mode makes configparser reject repeated sections and repeated keys, and turning
    // interpolation off lets a percent sign in a value pass as plain text. The path is handed over
    // as an argument, so it needs no quoting inside the script.
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import configparser, sys\n"
                                 "p = configparser.ConfigParser(strict=True, interpolation=None)\n"
                                 "p.read_file(open(sys.argv[1], encoding='utf-8'))\n"),
                  path});
    *ran = python.waitForStarted(10000) && python.waitForFinished(30000);
    // Empty also means that Python did not run, so callers must look at ran before trusting an
    // empty result.
    if (!*ran)
        return QString();
    return python.exitCode() == 0 ? QString() : QString::fromLocal8Bit(python.readAllStandardError());
}

} // namespace

class TestDCFWriter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test function and each data row, so a case may damage or replace its file
    // freely.
    void init();
    void openingDropsValuesAndNames();
    void missingFile();
    void addSub_data();
    void addSub();
    void addIndexAndArrays();
    void addNVSubPdoMapping_data();
    void addNVSubPdoMapping();
    void valueSections_data();
    void valueSections();
    void deleteAndExist();
    void optionalObjects();
    void deviceCommissioningAndOtherSettings();
    void outsideTextsCannotAddStructure_data();
    void outsideTextsCannotAddStructure();
    void fileIsReplacedWhole();
    void pendingChangesAreWrittenAtTheEnd();
    void nothingWithoutAFile();

private:
    // The written file read back.
    IniKeyStore written() const;
    std::unique_ptr<QTemporaryDir> mDir;
    QString mPath;
};

void TestDCFWriter::init()
{
    mDir = std::make_unique<QTemporaryDir>();
    QVERIFY(mDir->isValid());
    mPath = mDir->filePath(QStringLiteral("device.dcf"));
    QVERIFY(QFile::copy(fixture, mPath));
    // QFile::copy carries over the permissions of the source, so a read-only fixture would
    // otherwise give a copy that cannot be changed.
    QFile::setPermissions(mPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// Loads the file anew on each call. It therefore shows what has reached the disk and not what a
// writer still holds back.
IniKeyStore TestDCFWriter::written() const
{
    IniKeyStore store;
    store.load(mPath);
    return store;
}

void TestDCFWriter::openingDropsValuesAndNames()
{
    DCFWriter writer;
    QVERIFY(writer.setDCFFile(mPath));
    // No change is requested between opening and writing, so the differences found below come from
    // opening alone.
    QVERIFY(writer.writeFile());

    const IniKeyStore store = written();
    for (const QString& section : store.sectionNames()) {
        for (const QString& key : store.keys(section)) {
            QVERIFY2(!key.contains(QLatin1String("parametervalue"), Qt::CaseInsensitive)
                         && !key.contains(QLatin1String("denotation"), Qt::CaseInsensitive),
                     qPrintable(section + QLatin1Char('/') + key));
        }
    }
    // Everything else is as it was, comments and line ends included.
    QFile original{fixture};
    QVERIFY(original.open(QIODevice::ReadOnly));
    QByteArray expected = original.readAll();
    // The line ends are part of the searched texts, so whole lines disappear and no empty ones
    // remain. The following comparison is byte for byte.
    expected.replace("ParameterValue=0x191\r\n", "");
    expected.replace("Denotation=Identity\r\n", "");
    expected.replace("ParameterValue=0x12\r\nDenotation=Vendor\r\n", "");
    QFile result(mPath);
    QVERIFY(result.open(QIODevice::ReadOnly));
    QCOMPARE(result.readAll(), expected);
}

void TestDCFWriter::missingFile()
{
    DCFWriter writer;
    QVERIFY(writer.setDCFFile(mPath));
    // The failed call must return false without giving up the file that was opened successfully
    // before.
    QVERIFY(!writer.setDCFFile(mDir->filePath(QStringLiteral("missing.dcf"))));
    // The file opened before stays in use.
    QVERIFY(writer.existIndex(0x1000));
}

void TestDCFWriter::addSub_data()
{
    QTest::addColumn<int>("subIndex");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("defaultValue"); // "-" for none
    QTest::addColumn<QString>("parameterValue");

    // Only sub-index 0 gets its value twice, as default and as parameter value; sub-index 1 gets
    // the parameter value alone.
    QTest::newRow("sub-index 0 with value") << 0 << "5" << "5" << "5";
    QTest::newRow("sub-index 1 with value") << 1 << "0x20" << "-" << "0x20";
    // An empty value means that neither key is written, not that a key with nothing after it
    // appears.
    QTest::newRow("no value") << 2 << "" << "-" << "-";
}

void TestDCFWriter::addSub()
{
    QFETCH(int, subIndex);
    QFETCH(QString, value);
    QFETCH(QString, defaultValue);
    QFETCH(QString, parameterValue);

    DCFWriter writer;
    QVERIFY(writer.setDCFFile(mPath));
    QVERIFY(writer.addSub(0x2000, static_cast<quint8>(subIndex), CAN::TYPE_UNSIGNED32, "Speed", "rw", true, value));
    QVERIFY(writer.writeFile());

    const IniKeyStore store = written();
    const QString section = QStringLiteral("2000sub%1").arg(subIndex);
    // Checks the order of the six keys that are present in each row. Any value keys come after
    // them and are checked separately below.
    QCOMPARE(store.keys(section).mid(0, 6), QStringList({"ParameterName", "ObjectType", "Denotation", "DataType",
                                                         "PDOMapping", "AccessType"}));
    QCOMPARE(store.value(section, "ParameterName"), QStringLiteral("Speed"));
    QCOMPARE(store.value(section, "ObjectType"), QStringLiteral("7"));
    QCOMPARE(store.value(section, "Denotation"), QStringLiteral("Speed"));
    QCOMPARE(store.value(section, "DataType"), QStringLiteral("0x7"));
    // Result of the flag true passed to addSub, written as a hexadecimal number.
    QCOMPARE(store.value(section, "PDOMapping"), QStringLiteral("0x1"));
    QCOMPARE(store.value(section, "AccessType"), QStringLiteral("rw"));
    // The third argument is returned when the key is absent, so "-" tells a missing key from an
    // empty one.
    QCOMPARE(store.value(section, "DefaultValue", "-"), defaultValue);
    QCOMPARE(store.value(section, "ParameterValue", "-"), parameterValue);
}

void TestDCFWriter::addIndexAndArrays()
{
    DCFWriter writer;
    QVERIFY(writer.setDCFFile(mPath));
    QVERIFY(writer.addIndex(0x2100, CAN::TYPE_UNSIGNED8, CANopen::Record, "Settings", 3));
    QVERIFY(writer.addNVArray(0x2200, CAN::TYPE_UNSIGNED8, "Table", 10));
    // An existing section in capitals is updated, not added again.
    QVERIFY(writer.addIndex(0x1A00, CAN::TYPE_UNSIGNED32, CANopen::Record, "TPDO 1 mapping", 1));
    QVERIFY(writer.writeFile());

    const IniKeyStore store = written();
    // Record is written as 9 and the array from addNVArray as 8, the CANopen object codes.
    QCOMPARE(store.value("2100", "ObjectType"), QStringLiteral("9"));
    QCOMPARE(store.value("2100", "SubNumber"), QStringLiteral("3"));
    // The data type passed to addIndex for a record is not written to its section.
    QVERIFY(!store.contains("2100", "DataType"));
    QCOMPARE(store.value("2200", "ObjectType"), QStringLiteral("8"));
    QCOMPARE(store.value("2200", "SubNumber"), QStringLiteral("10"));
    QVERIFY(store.sectionNames().contains(QStringLiteral("2100")));
    // The pattern matches either spelling of the whole name. Finding just "1A00" proves that no
    // second section in lower case was added and that the old spelling was kept.
    QCOMPARE(store.sectionNames().filter(QRegularExpression("^1a00$", QRegularExpression::CaseInsensitiveOption)),
             QStringList{"1A00"});
    QCOMPARE(store.value("1a00", "ParameterName"), QStringLiteral("TPDO 1 mapping"));
    QCOMPARE(store.value("1a00", "SubNumber"), QStringLiteral("1"));
}

void TestDCFWriter::addNVSubPdoMapping_data()
{
    QTest::addColumn<int>("subIndex");
    QTest::addColumn<QString>("mapping");
    QTest::newRow("sub-index 0") << 0 << "0x0";
    QTest::newRow("sub-index 1") << 1 << "0x1";
    // Needs a hexadecimal digit beyond 9, so it shows that the sub-index is not written in
    // decimal.
    QTest::newRow("sub-index 0x1f") << 0x1f << "0x1";
}

void TestDCFWriter::addNVSubPdoMapping()
{
    QFETCH(int, subIndex);
    QFETCH(QString, mapping);
    DCFWriter writer;
    QVERIFY(writer.setDCFFile(mPath));
    QVERIFY(writer.addNVSub(0x2A00, static_cast<quint8>(subIndex), CAN::TYPE_UNSIGNED8, "Entry", "ro", "9"));
    QVERIFY(writer.writeFile());
    const QString section = DCFWriter::subSection(0x2A00, static_cast<quint8>(subIndex));
    // Index and sub-index are lower-case hexadecimal without leading zeros: 0x2A00 with 0x1f gives
    // "2a00sub1f".
    QCOMPARE(section, QStringLiteral("2a00sub%1").arg(subIndex, 0, 16));
    QCOMPARE(written().value(section, "PDOMapping"), mapping);
    QCOMPARE(written().value(section, "ParameterValue"), QStringLiteral("9"));
    // Unlike addSub, addNVSub writes no default value, not even for sub-index 0.
    QVERIFY(!written().contains(section, "DefaultValue"));
}

void TestDCFWriter::valueSections_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("subIndex");
    QTest::addColumn<QString>("section"); // empty: not found

    // The fixture has no section of its own for this sub-index 0, so the value belongs in the
    // object's section. The row for 0x1A00 shows that an existing sub-index 0 section is
    // preferred.
    QTest::newRow("variable, sub-index 0: the object section") << 0x1000 << 0 << "1000";
    QTest::newRow("sub-object section") << 0x1018 << 1 << "1018sub1";
    QTest::newRow("sub-object section in capitals") << 0x1A00 << 1 << "1A00SUB1";
    QTest::newRow("sub-index 0 section exists") << 0x1A00 << 0 << "1A00sub0";
    // Falling back to the object section is limited to sub-index 0; for other sub-indexes the call
    // fails.
    QTest::newRow("variable, other sub-index") << 0x1000 << 1 << "";
    QTest::newRow("no such object") << 0x3000 << 0 << "";
}

void TestDCFWriter::valueSections()
{
    QFETCH(int, index);
    QFETCH(int, subIndex);
    QFETCH(QString, section);

    DCFWriter writer;
    QVERIFY(writer.setDCFFile(mPath));
    const auto idx = static_cast<quint16>(index);
    const auto sub = static_cast<quint8>(subIndex);
    // The return value tells whether a section was found, so it must be false exactly in the rows
    // with an empty name.
    QCOMPARE(writer.setParameterValue(idx, sub, "0x42", "Configured"), !section.isEmpty());
    // An empty denotation still counts as success when the section exists, but it must not erase
    // the text set one line above.
    QCOMPARE(writer.setDenotation(idx, sub, QString()), !section.isEmpty());
    QVERIFY(writer.writeFile());
    const IniKeyStore store = written();
    if (section.isEmpty()) {
        // A failed call must not create the section it was looking for.
        QVERIFY(!store.hasSection(DCFWriter::subSection(idx, sub)));
        return;
    }
    // sectionNames() is compared by exact spelling, so a section in capitals must have kept its
    // name.
    QVERIFY(store.sectionNames().contains(section));
    QCOMPARE(store.value(section, "ParameterValue"), QStringLiteral("0x42"));
    QCOMPARE(store.value(section, "Denotation"), QStringLiteral("Configured")); // the empty denotation wrote nothing
}

void TestDCFWriter::deleteAndExist()
{
    DCFWriter writer;
    QVERIFY(writer.setDCFFile(mPath));
    QVERIFY(writer.existIndex(0x1A00));
    QVERIFY(writer.existSub(0x1A00, 1));
    QVERIFY(!writer.existSub(0x1A00, 2));
    // Deletes the object's own section only; its sub-objects have to be removed one by one with
    // delSub.
    QVERIFY(writer.delIndex(0x1A00));
    QVERIFY(!writer.existIndex(0x1A00));
    QVERIFY(writer.existSub(0x1A00, 0)); // sub-object sections stay
    QVERIFY(writer.delSub(0x1A00, 1));
    QVERIFY(!writer.existSub(0x1A00, 1));
    QVERIFY(writer.existSub(0x1A00, 0));
    QVERIFY(writer.writeFile());

    EdsParser parser;
    // The file must still load although sub-object 0 is left without the section of its object.
    QVERIFY2(parser.LoadEds(mPath), qPrintable(parser.errorString()));
}

void TestDCFWriter::optionalObjects()
{
    DCFWriter writer;
    QVERIFY(writer.setDCFFile(mPath));
    // Unsorted and with 0x2000 twice on purpose. The expected list is sorted and holds each index
    // once, so the count is 2.
    writer.updateOptionalObjects({0x2000, 0x1F00, 0x2000});
    QVERIFY(writer.writeFile());

    const IniKeyStore store = written();
    // The count comes first and the entries are numbered from 1.
    QCOMPARE(store.keys("OptionalObjects"), QStringList({"SupportedObjects", "1", "2"}));
    QCOMPARE(store.value("OptionalObjects", "1"), QStringLiteral("0x1f00"));
    QCOMPARE(store.value("OptionalObjects", "2"), QStringLiteral("0x2000"));
    QCOMPARE(store.value("OptionalObjects", "SupportedObjects"), QStringLiteral("2"));

    EdsParser parser;
    QVERIFY2(parser.LoadEds(mPath), qPrintable(parser.errorString()));
    bool ran = false;
    const QString error = configparserError(mPath, &ran);
    // Skipping comes last, so the checks above have already been made on machines without Python.
    if (!ran)
        QSKIP("python3 is not available");
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void TestDCFWriter::deviceCommissioningAndOtherSettings()
{
    DCFWriter writer;
    QVERIFY(writer.setDCFFile(mPath));
    // The arguments are bit rate, net number, network name, node ID and node name, which is not
    // the order of the keys in the file: there the node ID comes second.
    writer.updateDeviceCommisioning(250, 1, QStringLiteral("Line 0"), 5, QStringLiteral("Motor"));
    writer.updateOtherSettings(QStringLiteral("DeviceInfo"), QStringLiteral("VendorName"), QStringLiteral("Other"));
    QVERIFY(writer.writeFile());
    const IniKeyStore store = written();
    QCOMPARE(store.keys("DeviceComissioning"), QStringList({"Baudrate", "NodeID", "NetNumber", "NetworkName", "NodeName"}));
    QCOMPARE(store.value("DeviceComissioning", "Baudrate"), QStringLiteral("250"));
    QCOMPARE(store.value("DeviceComissioning", "NodeID"), QStringLiteral("5"));
    QCOMPARE(store.value("DeviceComissioning", "NetNumber"), QStringLiteral("1"));
    QCOMPARE(store.value("DeviceComissioning", "NetworkName"), QStringLiteral("Line 0"));
    QCOMPARE(store.value("DeviceInfo", "VendorName"), QStringLiteral("Other"));
    bool ran = false;
    const QString error = configparserError(mPath, &ran);
    // A missing Python does not skip this case, it only leaves out this one check.
    QVERIFY2(!ran || error.isEmpty(), qPrintable(error));
}

void TestDCFWriter::outsideTextsCannotAddStructure_data()
{
    // Selects the branch of the switch in the test below, so the numbers of both places belong
    // together.
    QTest::addColumn<int>("operation");
    QTest::addColumn<QString>("text");

    // Written out unchanged, this text would end its own line, open a section 2FFF and give it a
    // key.
    const QString injected = QStringLiteral("x\n[2FFF]\nParameterName=added");
    QTest::newRow("name with line breaks") << 0 << injected;
    QTest::newRow("name with carriage return") << 0 << QStringLiteral("x\r[2FFF]");
    QTest::newRow("value with line break") << 1 << QStringLiteral("5\nObjectType=9");
    QTest::newRow("denotation with line break") << 2 << injected;
    // A reader would split such a line at the first equals sign and see the key "Key" with a
    // different value.
    QTest::newRow("other key with '='") << 3 << QStringLiteral("Key=Value");
    QTest::newRow("other key starting with '['") << 3 << QStringLiteral("[2FFF]");
    QTest::newRow("other group with ']'") << 4 << QStringLiteral("2FFF]x");
    QTest::newRow("node name with line break") << 5 << injected;
}

void TestDCFWriter::outsideTextsCannotAddStructure()
{
    QFETCH(int, operation);
    QFETCH(QString, text);

    // Taken before the writer opens the file. Opening removes keys but no sections, so this list
    // is still valid for the comparison afterwards.
    const QStringList sectionsBefore = written().sectionNames();
    // Expecting the message also makes it compulsory: Qt Test fails the case if the warning does
    // not appear.
    QTest::ignoreMessage(QtWarningMsg, "DCFWriter: a name or value with a line break or an INI delimiter was refused");
    {
        DCFWriter writer;
        QVERIFY(writer.setDCFFile(mPath));
        switch (operation) {
        case 0:
            QVERIFY(!writer.addIndex(0x2000, CAN::TYPE_UNSIGNED8, CANopen::Variable, text, 0));
            break;
        case 1:
            // Name and type are acceptable here and only the value is not. The name check at the
            // end shows that the call changed nothing, rather than storing the good half.
            QVERIFY(!writer.addSub(0x1018, 1, CAN::TYPE_UNSIGNED8, "n", "ro", false, text));
            break;
        case 2:
            QVERIFY(!writer.setDenotation(0x1018, 1, text));
            break;
        case 3:
            // This function and updateDeviceCommisioning return nothing, so for them the refusal
            // shows only in the warning and in the file.
            writer.updateOtherSettings(QStringLiteral("DeviceInfo"), text, QStringLiteral("1"));
            break;
        case 4:
            writer.updateOtherSettings(text, QStringLiteral("Key"), QStringLiteral("1"));
            break;
        case 5:
            writer.updateDeviceCommisioning(250, 1, QStringLiteral("net"), 1, text);
            break;
        }
        // A refused call must not block the writer; saving afterwards still succeeds.
        QVERIFY(writer.writeFile());
    }
    const IniKeyStore store = written();
    QStringList expected = sectionsBefore;
    // No section may have been added, neither 2FFF nor the one the refused call was meant to
    // create.
    QCOMPARE(store.sectionNames(), expected);
    QVERIFY(!store.hasSection("2FFF"));
    QCOMPARE(store.value("1018sub1", "ParameterName"), QStringLiteral("Vendor-ID"));
    // Covers the key "Key=Value", which would be read back as "Key" if it had been written.
    QVERIFY(!store.contains("DeviceInfo", "Key"));
}

void TestDCFWriter::fileIsReplacedWhole()
{
    DCFWriter writer;
    QVERIFY(writer.setDCFFile(mPath));
    QVERIFY(writer.addIndex(0x2000, CAN::TYPE_UNSIGNED8, CANopen::Variable, "Value", 0));
    // A second name of the old file keeps the old content: the file was
    // replaced by a new one, not written over.
    const QString oldName = mDir->filePath(QStringLiteral("old.dcf"));
    // A hard link names the same file data. Writing over the data would change both names, whereas
    // putting a new file in place leaves the old content under the second name.
    QCOMPARE(::link(QFile::encodeName(mPath).constData(), QFile::encodeName(oldName).constData()), 0);
    QVERIFY(writer.writeFile());
    // The complete list also shows that no temporary file is left in the folder.
    QCOMPARE(QDir(mDir->path()).entryList(QDir::Files), (QStringList{"device.dcf", "old.dcf"}));
    IniKeyStore old;
    QVERIFY(old.load(oldName));
    QVERIFY(!old.hasSection("2000"));
    QVERIFY(written().hasSection("2000"));
    QFile::remove(oldName);

    // A folder that cannot be written: the write fails, the file stays whole.
    QFile::setPermissions(mDir->path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // Some accounts, such as root, may write despite the permissions, so the failure cannot be
    // provoked. The rights are given back before skipping so that the temporary folder can be
    // deleted.
    if (QFileInfo(mDir->path()).isWritable()) {
        QFile::setPermissions(mDir->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QSKIP("running with rights that ignore folder permissions");
    }
    // With the file read-only as well, neither replacing it nor writing into it is possible for an
    // ordinary user.
    QFile::setPermissions(mPath, QFileDevice::ReadOwner);
    QVERIFY(writer.addIndex(0x2001, CAN::TYPE_UNSIGNED8, CANopen::Variable, "Other", 0));
    // The result is kept and checked later, because a failing QVERIFY leaves the function at once
    // and would leave the folder locked.
    const bool ok = writer.writeFile();
    QFile::setPermissions(mDir->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QFile::setPermissions(mPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QVERIFY(!ok);
    QVERIFY(written().hasSection("2000"));
    // Section 2000 from the earlier write is still there and the new one is not, so the failed
    // attempt changed nothing on disk.
    QVERIFY(!written().hasSection("2001"));
}

void TestDCFWriter::pendingChangesAreWrittenAtTheEnd()
{
    {
        // There is no writeFile call in this block. The change can reach the disk only through the
        // destructor at its end.
        DCFWriter writer;
        QVERIFY(writer.setDCFFile(mPath));
        QVERIFY(writer.addIndex(0x2000, CAN::TYPE_UNSIGNED8, CANopen::Variable, "Value", 0));
    }
    QCOMPARE(written().value("2000", "ParameterName"), QStringLiteral("Value"));
}

// Without an opened file, the calls that return a result must report false, including the lookup
// of an object that the fixture does contain.
void TestDCFWriter::nothingWithoutAFile()
{
    DCFWriter writer;
    QVERIFY(!writer.addIndex(0x2000, CAN::TYPE_UNSIGNED8, CANopen::Variable, "Value", 0));
    QVERIFY(!writer.addSub(0x2000, 0, CAN::TYPE_UNSIGNED8, "Value", "rw", false, "1"));
    QVERIFY(!writer.existIndex(0x1000));
    QVERIFY(!writer.setParameterValue(0x1000, 0, "1", "x"));
    QVERIFY(!writer.delIndex(0x1000));
    QVERIFY(!writer.writeFile());
    // These two return nothing, so the case only requires that they come back normally.
    writer.updateOptionalObjects({0x2000});
    writer.updateOtherSettings("a", "b", "c");
}

QTEST_MAIN(TestDCFWriter)
#include "tst_dcfwriter.moc"
