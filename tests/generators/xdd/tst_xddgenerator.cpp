/*
 * Runs an XDD generator on small projects built in memory and checks the files it writes.
 * fillProject builds the project most tests start from, docsfixture::run has a generator write it
 * below the temporary folder, and the result is then read back as plain text, through elementsOf,
 * through xmllint or through an importer. The last of these ways loads the document into a second,
 * fresh database, so that two databases, or the EDS files made from them, can be compared. Tests
 * with a _data twin run once for each row of it. Except for the file that the rows of elements()
 * share, a test builds its own database and output, so the tests do not depend on each other's
 * results.
 */
#include "docsfixture.h"
#include "eds/edsgenerator.h"
#include "edsimporter.h"
#include "edsinifile.h"
#include "testfixtures.h"
#include "generatorregistry.h"
#include "helper.h"
#include "importrunner.h"
#include "objectdatabase.h"
#include "xdd/xddgenerator.h"
#include "xddimporter.h"

#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include <memory>

// The XDD writer: the file names, the attributes of the data objects and
// elements, a document that stays well-formed whatever the project's texts
// hold, and the round trip through the XDD importer.
class TestXddGenerator : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls the private slots in the order of declaration, with initTestCase() before the
    // tests. A slot whose name ends in _data is not a test: it fills the table for the slot of the
    // same name without the ending, so the two names must change together.
    void initTestCase();
    void fileName_data();
    void fileName();
    void elements_data();
    void elements();
    void document();
    void hostileTexts();
    void roundTrip();
    void edsThroughXdd_data();
    void edsThroughXdd();
    void emptyObjectList();
    void registeredFamily();

private:
    // Holds the output of the tests in subfolders and is deleted with the test object. The path
    // that elements() keeps between its rows points into it.
    QTemporaryDir mDir;
};

namespace {

using Sub = ObjectDataBase::SUBINDEX_DATA_T;
using docsfixture::addObject;
using docsfixture::sub;

// Takes the sub-object by value and returns the changed copy, so that calls can be nested inside
// the initializer lists of fillProject. The same holds for defaults() below.
Sub mapped(Sub data, PDOMapping::PDOMappingType type)
{
    data.pdomapping = PDOMapping(type);
    return data;
}

// writeDefault is 0 for never, 1 for only if inEds is set, and 2 for always. So (0, true) and (1,
// false) leave the default value out of the document, while (2, false) writes it.
Sub defaults(Sub data, quint8 writeDefault, bool inEds)
{
    data.writedefaulttoeds = writeDefault;
    data.defaultineds = inEds;
    return data;
}

// The docs fixture with awkward texts, plus the access and mapping forms, the
// default-value rules, placeholders in names, a sub-index above 9 and an
// object beyond the list's range.
bool fillProject(ObjectDataBase& db, const QString& vendorId = QStringLiteral("0x1234"))
{
    // The steps are chained with || here and && below, so the first one that fails ends the set-up
    // and the function returns false. Callers must check the result, or they would test a
    // half-filled project.
    if (!db.createNewDataBase() || !db.setGeneralSetting(QStringLiteral("line0type"), QStringLiteral("1"))
        || !docsfixture::fillCanopen(db, 0, true))
        return false;
    // Eleven entries take the sub-indices 0 to 10. The last one shows that the attribute is
    // written in hexadecimal, 0a, while the $s in its name becomes the decimal 10.
    QList<Sub> many;
    for (int i = 0; i <= 10; ++i)
        many << sub("Entry $s", 5, "rw", "1");
    // The place of an entry in a list is its sub-index: in 0x2100 "Read only" is 1 and "Never" is
    // 6, which is also the value of "Highest" at 0. The rows of elements_data() name these
    // positions, so an entry put in the middle shifts the expected results after it. New cases
    // belong at the end, with "Highest" raised to match.
    return db.setSubIndexValue(0, 0x1018, 1, vendorId)
        && addObject(db, 0, 0x2100, QStringLiteral("Access"), CANopen::Record, 0x40, QString(),
                     { sub("Highest", 5, "const", "6"), sub("Read only", 7, "ro", "1"), sub("Write only", 7, "wo", "2"),
                       mapped(sub("Both", 7, "rw", "3"), PDOMapping::Optional),
                       mapped(sub("Written by PDO", 7, "rww", "4"), PDOMapping::RPDO),
                       mapped(sub("Read by PDO", 7, "rwr", "5"), PDOMapping::TPDO),
                       defaults(sub("Never", 7, "rw", "6"), 0, true) })
        && addObject(db, 0, 0x2101, QStringLiteral("Defaults"), CANopen::Record, 0x40, QString(),
                     { sub("Highest", 5, "const", "3"), defaults(sub("Not in EDS", 7, "rw", "1"), 1, false),
                       defaults(sub("Always", 7, "rw", "2"), 2, false), defaults(sub("Empty", 7, "rw", ""), 2, true) })
        && addObject(db, 0, 0x2a00, QStringLiteral("Object $I"), CANopen::Array, 5, QString(), many)
        && addObject(db, 0, 0xC000, QStringLiteral("Beyond"), CANopen::Variable, 5, QString(), { sub("Beyond", 5, "ro", "1") })
        && db.setDescriptionSetting(QStringLiteral("VendorName"), QStringLiteral("Acme & <Sons>"))
        && db.setDescriptionSetting(QStringLiteral("ProductName"), QStringLiteral("Box \"FD\""))
        && db.setDescriptionSetting(QStringLiteral("CreatedBy"), QStringLiteral("me"))
        && db.setDescriptionSetting(QStringLiteral("FileVersion"), QStringLiteral("2"));
}

// The attributes of every element named `element`, by its key attribute.
QMap<QString, QXmlStreamAttributes> elementsOf(const QString& path, const QString& element, const QString& key,
                                               QString* error)
{
    // The map sorts its keys, and a second element with the same key replaces the first. Callers
    // that compare the number of entries therefore count distinct keys.
    QMap<QString, QXmlStreamAttributes> found;
    QFile file(path);
    // A file that cannot be opened gives an empty map and a text in *error. On success *error is
    // left untouched, so callers must pass in an empty string.
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot open ") + path;
        return found;
    }
    QXmlStreamReader xml(&file);
    QString object;
    while (!xml.atEnd()) {
        // A parse error also makes atEnd() true, so the loop ends on malformed input, and the
        // error is picked up after it.
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        // Remembers the index of the object opened last, because the elements nested in it carry
        // only their sub-index.
        if (xml.name() == QLatin1String("CANopenFDDataObject"))
            object = xml.attributes().value(QLatin1String("index")).toString();
        if (xml.name() == element) {
            QString name = xml.attributes().value(key).toString();
            // Sub-indices repeat from object to object, so the index goes in front: sub-index 00
            // inside object 2100 gets the key "2100/00". Without it the elements of later objects
            // would overwrite earlier ones.
            if (element == QLatin1String("CANopenFDDataElement"))
                name = object + QLatin1Char('/') + name;
            found.insert(name, xml.attributes());
        }
    }
    // Elements read before the error stay in the map, so a caller has to look at the error before
    // it relies on the contents.
    if (xml.hasError())
        *error = xml.errorString();
    return found;
}

// xmllint's verdict on the file: empty when it accepts it; "-" without xmllint.
QString xmllint(const QString& path)
{
    QProcess lint;
    // xmllint reports on the error channel. Merging the channels lets readAll() below return those
    // messages for the failure text.
    lint.setProcessChannelMode(QProcess::MergedChannels);
    lint.start(QStringLiteral("xmllint"), { QStringLiteral("--noout"), path });
    // A program that does not start is no verdict on the file. The "-" keeps that case apart from
    // the empty string for an accepted file, and callers turn it into a skip.
    if (!lint.waitForStarted(30000))
        return QStringLiteral("-");
    if (!lint.waitForFinished(30000))
        return QStringLiteral("xmllint did not finish");
    // A crash counts as a refusal too. The exit code is always added, so the result is not empty
    // even when xmllint printed nothing.
    if (lint.exitStatus() != QProcess::NormalExit || lint.exitCode() != 0)
        return QString::fromLocal8Bit(lint.readAll()) + QStringLiteral(" (exit %1)").arg(lint.exitCode());
    return QString();
}

} // namespace

void TestXddGenerator::initTestCase()
{
    // Sends the standard locations for settings and data to test folders, so that a run does not
    // touch the user's own files. It has to come before any code that asks for those locations.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(mDir.isValid());
}

void TestXddGenerator::fileName_data()
{
    QTest::addColumn<QString>("vendorId");
    QTest::addColumn<bool>("multiLine");
    QTest::addColumn<QString>("fileName");

    // The vendor-ID becomes eight hexadecimal digits whichever notation the project uses: 0x1234
    // and 4660 are the same number and give 00001234, and 011 is octal for 9. A text that is no
    // number, or an empty one, gives zeros.
    QTest::newRow("hexadecimal vendor") << "0x1234" << false << "00001234_myproject.xdd";
    QTest::newRow("line 1 of two") << "0x1234" << true << "00001234_myproject_1.xdd";
    QTest::newRow("decimal vendor") << "4660" << false << "00001234_myproject.xdd";
    QTest::newRow("octal vendor") << "011" << false << "00000009_myproject.xdd";
    QTest::newRow("missing vendor") << "" << false << "00000000_myproject.xdd";
    QTest::newRow("no number") << "$NODEID" << false << "00000000_myproject.xdd";
}

void TestXddGenerator::fileName()
{
    QFETCH(QString, vendorId);
    QFETCH(bool, multiLine);
    QFETCH(QString, fileName);

    // The row's tag is part of the folder name, so every row starts with an empty folder. The
    // check of the directory listing below needs that, as it expects exactly one file.
    const QString folder = mDir.filePath(QStringLiteral("name_") + QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(QDir().mkpath(folder));
    ObjectDataBase db;
    QVERIFY(fillProject(db, vendorId));
    const quint8 line = multiLine ? 1 : 0;
    if (multiLine) {
        QVERIFY(db.addNode(1, ObjectDataBase::NODE_DATA_T()));
        QVERIFY(docsfixture::fillCanopen(db, 1, false));
        QVERIFY(db.setSubIndexValue(1, 0x1018, 1, vendorId));
    }
    XDDGenerator generator;
    QVERIFY(docsfixture::run(generator, db, folder, line, multiLine, QStringLiteral("myproject")));
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList { fileName });

    QString error;
    const auto profiles = elementsOf(generator.outputFilePath(), QStringLiteral("ProfileBody"), QStringLiteral("xsi:type"), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // The bodies are keyed by xsi:type, so two entries mean two bodies of different types. Both
    // have to repeat the name of the file they are in.
    QCOMPARE(profiles.size(), 2);
    for (const QXmlStreamAttributes& body : profiles)
        QCOMPARE(body.value(QLatin1String("fileName")).toString(), fileName);
    // The identity keeps the vendor-ID as stored.
    QVERIFY(docsfixture::readText(generator.outputFilePath())
                .contains(QStringLiteral("<vendorID>%1</vendorID>").arg(vendorId.toHtmlEscaped())));
}

void TestXddGenerator::elements_data()
{
    QTest::addColumn<QString>("element");   // "<index>/<subIndex>" as written
    QTest::addColumn<QString>("expected");  // attribute=value pairs; "attribute=-": absent

    // The expected texts are split at spaces, so an underscore stands for a space inside a value.
    // Attributes that a row does not list are not checked.
    QTest::newRow("const") << "2100/00" << "name=Highest dataType=05 modification=false accessUSDO=ro accessPDO=no defaultValue=6";
    QTest::newRow("ro") << "2100/01" << "modification=true accessUSDO=ro dataType=07";
    QTest::newRow("wo") << "2100/02" << "modification=true accessUSDO=wo";
    QTest::newRow("rw both ways") << "2100/03" << "accessUSDO=rw accessPDO=tr";
    QTest::newRow("rww") << "2100/04" << "modification=true accessUSDO=rw accessPDO=r";
    QTest::newRow("rwr") << "2100/05" << "accessUSDO=rw accessPDO=t";
    // The four default-value rows cover the rule in turn: 0 with the EDS flag set, 1 without the
    // flag, 2 without the flag, and 2 with an empty value. Only the third leaves an attribute
    // behind.
    QTest::newRow("never default") << "2100/06" << "defaultValue=-";
    QTest::newRow("default not in EDS") << "2101/01" << "defaultValue=-";
    QTest::newRow("default always") << "2101/02" << "defaultValue=2";
    QTest::newRow("empty default") << "2101/03" << "defaultValue=-";
    QTest::newRow("placeholder, sub-index 10") << "2a00/0a" << "subIndex=0a name=Entry_10";
    QTest::newRow("node-id expression kept") << "2000/01" << "defaultValue=0x10";
}

void TestXddGenerator::elements()
{
    QFETCH(QString, element);
    QFETCH(QString, expected);

    const QString folder = mDir.filePath(QStringLiteral("elements"));
    // The first row generates the document and the later rows reuse it, as they all read the same
    // project. The path is set last, so if a step before it fails the next row tries again. Any
    // row can also be run alone.
    static QString path;
    if (path.isEmpty()) {
        QVERIFY(QDir().mkpath(folder));
        ObjectDataBase db;
        QVERIFY(fillProject(db));
        XDDGenerator generator;
        QVERIFY(docsfixture::run(generator, db, folder, 0));
        path = generator.outputFilePath();
    }
    QString error;
    const auto elements = elementsOf(path, QStringLiteral("CANopenFDDataElement"), QStringLiteral("subIndex"), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY2(elements.contains(element), qPrintable(QStringList(elements.keys()).join(' ')));
    const QXmlStreamAttributes attributes = elements.value(element);
    // "name=Entry_10" gives the attribute "name" and the value "Entry 10". The value is everything
    // after the first equals sign, so it may hold further ones.
    for (const QString& pair : expected.split(QLatin1Char(' '))) {
        const QString name = pair.section(QLatin1Char('='), 0, 0);
        const QString value = pair.section(QLatin1Char('='), 1).replace(QLatin1Char('_'), QLatin1Char(' '));
        // value() returns an empty text for a missing attribute as well as for an empty one, so
        // absence has to be asked for with hasAttribute().
        if (value == QLatin1String("-"))
            QVERIFY2(!attributes.hasAttribute(name), qPrintable(name));
        else
            QCOMPARE(attributes.value(name).toString(), value);
    }
}

// The frame of the document: container, two profiles with their headers
// and bodies, the identity and the data objects in index order.
void TestXddGenerator::document()
{
    const QString folder = mDir.filePath(QStringLiteral("document"));
    QVERIFY(QDir().mkpath(folder));
    ObjectDataBase db;
    QVERIFY(fillProject(db));
    XDDGenerator generator;
    // The spy has to be connected before the run, because it records only signals emitted after
    // its creation.
    QSignalSpy progress(&generator, &AbstractGenerator::progress);
    QVERIFY(docsfixture::run(generator, db, folder, 0));
    QCOMPARE(progress.first().at(0).toInt(), 20);
    QCOMPARE(progress.last().at(0).toInt(), 100);
    const QString text = docsfixture::readText(generator.outputFilePath());

    // The opening comment holds text that changes from run to run, so its start and its end are
    // checked separately and the middle is left open.
    QVERIFY(text.startsWith(QLatin1String("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!--XDD file for proj - generated by ")));
    QVERIFY(text.contains(QLatin1String("Z)\n-->\n<ISO15745ProfileContainer xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                                        "xsi:noNamespaceSchemaLocation=\"CANopenFD.xsd\">\n")));
    QVERIFY(text.contains(QLatin1String("        <ProfileHeader>\n"
                                        "            <ProfileIdentification>CAN device profile</ProfileIdentification>\n"
                                        "            <ProfileRevision>1</ProfileRevision>\n"
                                        "            <ProfileName></ProfileName>\n")));
    QVERIFY(text.contains(QLatin1String("<ProfileClassID>CommunicationNetwork</ProfileClassID>")));
    QVERIFY(text.contains(QLatin1String("<ProfileTechnology>CANopenFD</ProfileTechnology>")));
    QVERIFY(text.contains(QLatin1String("<vendorName>Acme &amp; &lt;Sons&gt;</vendorName>")));
    QVERIFY(text.contains(QLatin1String("<label lang=\"en\">Use of CANopen FD</label>")));
    QVERIFY(text.contains(QLatin1String("<label lang=\"en\">yes</label>")));
    const QString date = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    // The count is two because each of the two profiles carries these attributes.
    QCOMPARE(text.count(QStringLiteral("fileCreator=\"me\" fileCreationDate=\"%1\" fileModifiedBy=\"\" fileVersion=\"2\"").arg(date)), 2);

    QString error;
    const auto objects = elementsOf(generator.outputFilePath(), QStringLiteral("CANopenFDDataObject"), QStringLiteral("index"), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(QStringList(objects.keys()),
             (QStringList { "1000", "1018", "2000", "2001", "2002", "2100", "2101", "2a00", "6000" }));
    QCOMPARE(objects.value("2a00").value(QLatin1String("name")).toString(), QStringLiteral("Object 2a00"));
    QCOMPARE(objects.value("2000").value(QLatin1String("objectType")).toString(), QStringLiteral("8"));
    QCOMPARE(objects.value("2000").value(QLatin1String("dataType")).toString(), QStringLiteral("06"));
    QVERIFY(!objects.value("2100").hasAttribute(QLatin1String("dataType")));  // a RECORD
    const QString lint = xmllint(generator.outputFilePath());
    // QSKIP leaves the function, so this check stays last: all the others have then run even where
    // xmllint is missing.
    if (lint == QLatin1String("-"))
        QSKIP("xmllint is not installed (tools/bootstrap.sh installs it)");
    QVERIFY2(lint.isEmpty(), qPrintable(lint));
}

// Texts that hold markup, quotes, line breaks, control characters and the
// end of a comment leave a well-formed document that gives them back.
void TestXddGenerator::hostileTexts()
{
    const QString folder = mDir.filePath(QStringLiteral("hostile"));
    QVERIFY(QDir().mkpath(folder));
    ObjectDataBase db;
    QVERIFY(fillProject(db));
    // U+0001, U+FFFF and a lone surrogate may not appear in XML 1.0 at all, not even as character
    // references, so the writer can only drop them. The other characters are allowed and have to
    // survive by escaping.
    const QString name = QStringLiteral("a\"b'<c>&d\nnext") + QChar(0x01) + QStringLiteral(" ]]> --> ") + QChar(0xFFFF)
                       + QChar(0xD800) + QStringLiteral(" end");
    Sub hostile = sub("", 5, "rw", "");
    hostile.name = name;
    // Written without escaping, this value would close the attribute and its element and open a
    // new element.
    hostile.defaultvalue = QStringLiteral("\"/><injected x=\"1");
    QVERIFY(addObject(db, 0, 0x2200, name, CANopen::Variable, 5, QString(), { hostile }));
    QVERIFY(db.setDescriptionSetting(QStringLiteral("ProductName"), QStringLiteral("</productName><x>\x02")));
    QVERIFY(db.setDescriptionSetting(QStringLiteral("ModifiedBy"), QStringLiteral("\x1b[31m\"")));

    XDDGenerator generator;
    // The base name appears in the comment at the top of the document, where XML forbids a double
    // hyphen and a hyphen right before the closing mark. This name has both.
    QVERIFY(docsfixture::run(generator, db, folder, 0, false, QStringLiteral("base--name-")));

    QString error;
    const auto elements = elementsOf(generator.outputFilePath(), QStringLiteral("CANopenFDDataElement"), QStringLiteral("subIndex"), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // The three forbidden characters are gone, and the spaces that stood around the last two now
    // meet, hence the double space before "end". The line break is kept only if it is written as a
    // character reference, because a parser turns a raw one inside an attribute into a space.
    const QString kept = QStringLiteral("a\"b'<c>&d\nnext ]]> -->  end");
    QCOMPARE(elements.value("2200/00").value(QLatin1String("name")).toString(), kept);
    QCOMPARE(elements.value("2200/00").value(QLatin1String("defaultValue")).toString(), hostile.defaultvalue);
    QVERIFY(!docsfixture::readText(generator.outputFilePath()).contains(QLatin1String("<injected")));
    const QString lint = xmllint(generator.outputFilePath());
    if (lint == QLatin1String("-"))
        QSKIP("xmllint is not installed (tools/bootstrap.sh installs it)");
    QVERIFY2(lint.isEmpty(), qPrintable(lint));
}

// What the importer reads back: every object of the list with its name, code
// and type, every sub-object with name, type, access and default value.
void TestXddGenerator::roundTrip()
{
    const QString folder = mDir.filePath(QStringLiteral("roundtrip"));
    QVERIFY(QDir().mkpath(folder));
    ObjectDataBase db;
    QVERIFY(fillProject(db));
    XDDGenerator generator;
    QVERIFY(docsfixture::run(generator, db, folder, 0));

    ObjectDataBase back;
    QVERIFY(back.createNewDataBase());
    XDDImporter importer;
    const importrunner::Outcome outcome = importrunner::run(importer, &back, generator.outputFilePath(), 0);
    QVERIFY2(outcome.succeeded, qPrintable(outcome.errors.join('\n')));

    // Only the range the generator writes is taken from the project, but the imported database is
    // asked for its whole range. An object that should have been left out, such as 0xC000, would
    // show up as a difference.
    const QList<quint16> written = db.getIndices(0, 0x1000, 0xBFFF);
    QCOMPARE(back.getIndices(0, 0, 0xFFFF), written);
    for (quint16 index : written) {
        ObjectDataBase::INDEX_DATA_T object;
        ObjectDataBase::INDEX_DATA_T read;
        QVERIFY(db.getIndexData(0, index, object));
        QVERIFY(back.getIndexData(0, index, read));
        // The project holds the placeholder and the document the finished name, so the original
        // has to be expanded first: "Object $I" at 0x2a00 is compared as "Object 2a00".
        QCOMPARE(read.name, Helper::substituteVariables(object.name, index, 0, 0));
        QCOMPARE(read.objecttype, object.objecttype);
        // The document has no data type for a record, so there is nothing to compare for it.
        if (object.objecttype != CANopen::Record)
            QCOMPARE(read.datatype, object.datatype);
        QCOMPARE(back.getSubIndices(0, index, 0), db.getSubIndices(0, index, 0));
        for (quint8 s : db.getSubIndices(0, index, 0)) {
            Sub original;
            Sub imported;
            QVERIFY(db.getSubIndexData(0, index, s, original));
            QVERIFY(back.getSubIndexData(0, index, s, imported));
            const QString where = QStringLiteral("0x%1:%2").arg(index, 4, 16, QLatin1Char('0')).arg(s);
            QVERIFY2(imported.name == Helper::substituteVariables(original.name, index, s, 0), qPrintable(where));
            QVERIFY2(imported.datatype == original.datatype, qPrintable(where));
            // rww and rwr keep their direction through the mapping.
            QVERIFY2(imported.accesstype == original.accesstype, qPrintable(where + QLatin1Char(' ') + imported.accesstype));
            // Works out whether the generator wrote the default value, by the rule described at
            // defaults(). Where it did not, the import must give an empty value and not the
            // original one. This name hides the list of indices outside the loop.
            const bool written = original.writedefaulttoeds == 2 || (original.writedefaulttoeds == 1 && original.defaultineds);
            QVERIFY2(imported.defaultvalue == (written ? original.defaultvalue : QString()), qPrintable(where));
            QVERIFY2(imported.pdomapping.isMappable() == original.pdomapping.isMappable(), qPrintable(where));
        }
    }
}

void TestXddGenerator::edsThroughXdd_data()
{
    QTest::addColumn<QString>("source");
    // The relative path serves as the tag of the row, and the full path of the fixture is its
    // data.
    for (const char* name : { "eds/small_device.eds", "eds/pdo_strings.eds", "eds/irregular/io_module.eds",
                              "eds/irregular/type_catalogue.eds", "dcf/device.eds", "objdict/device.eds" })
        QTest::newRow(name) << TestFixtures::own(QLatin1String(name));
}

// EDS -> project -> XDD -> project -> EDS keeps the device data, and of
// every object and sub-object its type, access, PDO mapping, default value
// and limits, compared key by key with the EDS written without the XDD and
// with what the original file says.
void TestXddGenerator::edsThroughXdd()
{
    QFETCH(QString, source);
    // Only the base name of the source goes into the folder name, so the two sources called
    // device.eds share a folder. mkpath() also succeeds when the folder exists.
    const QString folder = mDir.filePath(QStringLiteral("through_") + QFileInfo(source).completeBaseName());
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/direct")));
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/xdd")));

    ObjectDataBase first;
    QVERIFY(first.createNewDataBase());
    EDSImporter edsImporter;
    QVERIFY(importrunner::run(edsImporter, &first, source, 0).succeeded);
    // Built with the same arguments as throughXdd below, so that a difference between the two EDS
    // files comes from the detour through the XDD and not from the settings.
    EDSGenerator direct(QString(), true, false);
    QVERIFY(docsfixture::run(direct, first, folder + QStringLiteral("/direct"), 0));
    XDDGenerator xdd;
    QVERIFY(docsfixture::run(xdd, first, folder, 0));

    ObjectDataBase second;
    QVERIFY(second.createNewDataBase());
    second.setDescriptionLine(0);
    XDDImporter xddImporter;
    const importrunner::Outcome outcome = importrunner::run(xddImporter, &second, xdd.outputFilePath(), 0);
    QVERIFY2(outcome.succeeded, qPrintable(outcome.errors.join('\n')));
    // Success is not enough here: the importer must have nothing to report about a document that
    // the generator wrote.
    QVERIFY2(outcome.log.isEmpty(), qPrintable(outcome.log.join('\n')));
    EDSGenerator throughXdd(QString(), true, false);
    QVERIFY(docsfixture::run(throughXdd, second, folder + QStringLiteral("/xdd"), 0));

    // The source file, the EDS written directly from its import, and the EDS written after the
    // detour. Comparing the last two shows what the detour loses, and comparing with the source
    // shows what the first import lost already.
    EdsIniFile original;
    EdsIniFile expected;
    EdsIniFile back;
    QVERIFY(original.load(source));
    QVERIFY(expected.load(direct.outputFilePath()));
    QVERIFY(back.load(throughXdd.outputFilePath()));

    // The device data, key by key.
    for (const char* section : { "DeviceInfo", "DummyUsage" }) {
        const QString name = QLatin1String(section);
        // The key lists are compared first, since the loop below looks only at expected keys and
        // would miss an additional one.
        QCOMPARE(back.keys(name), expected.keys(name));
        for (const QString& key : expected.keys(name))
            QVERIFY2(back.value(name, key) == expected.value(name, key), qPrintable(name + QLatin1Char('/') + key));
    }
    for (const char* key : { "FileVersion", "CreatedBy", "ModifiedBy" })
        QCOMPARE(back.value(QStringLiteral("FileInfo"), QLatin1String(key)),
                 expected.value(QStringLiteral("FileInfo"), QLatin1String(key)));
    // What the file itself says of the device.
    for (const char* key : { "VendorName", "ProductName", "OrderCode", "BaudRate_125", "BaudRate_250", "BaudRate_500",
                             "BaudRate_1000", "SimpleBootUpSlave", "SimpleBootUpMaster", "LSS_Supported", "Granularity" }) {
        const QString name = QLatin1String(key);
        // Keys the source does not have are skipped. The numbers are compared with base 0, so 0x1
        // equals 1. A text that is no number converts to 0 on both sides, so names and the order
        // code are also compared as text, with the source trimmed. The numeric settings skip that,
        // as their notation may change.
        if (original.hasKey(QStringLiteral("DeviceInfo"), name))
            QVERIFY2(back.value(QStringLiteral("DeviceInfo"), name).toInt(nullptr, 0)
                             == original.value(QStringLiteral("DeviceInfo"), name).toInt(nullptr, 0)
                         && (name.startsWith(QLatin1String("Baud")) || name == QLatin1String("Granularity")
                             || name.startsWith(QLatin1String("Simple")) || name == QLatin1String("LSS_Supported")
                             || back.value(QStringLiteral("DeviceInfo"), name)
                                    == original.value(QStringLiteral("DeviceInfo"), name).trimmed()),
                     qPrintable(name));
    }

    // Every object section with its keys.
    const QStringList objects = expected.sectionNames().filter(QRegularExpression(QStringLiteral("^[0-9a-f]{4}")));
    // With an empty list the loop below would pass without checking anything. The pattern is tied
    // only to the start of the name, so sub-object sections such as 2000sub1 are included.
    QVERIFY(!objects.isEmpty());
    QCOMPARE(back.sectionNames().filter(QRegularExpression(QStringLiteral("^[0-9a-f]{4}"))), objects);
    for (const QString& section : objects) {
        for (const char* key : { "ParameterName", "ObjectType", "SubNumber", "DataType", "AccessType", "PDOMapping",
                                 "DefaultValue", "LowLimit", "HighLimit" }) {
            const QString name = QLatin1String(key);
            // The presence of the key is compared besides its value, so a key that is empty in one
            // file and absent in the other counts as a difference.
            QVERIFY2(back.hasKey(section, name) == expected.hasKey(section, name)
                         && back.value(section, name) == expected.value(section, name),
                     qPrintable(QStringLiteral("[%1] %2: %3 / %4")
                                    .arg(section, name, back.value(section, name), expected.value(section, name))));
        }
    }
    // The limits and mappings of the original file.
    int limits = 0;
    for (const QString& section : original.sectionNames()) {
        if (original.hasKey(section, QStringLiteral("LowLimit"))) {
            ++limits;
            // Compared as 64-bit numbers, as the limits of an unsigned 32-bit object do not fit an
            // int, and with base 0 so that the notation does not matter.
            QCOMPARE(back.value(section, QStringLiteral("LowLimit")).toLongLong(nullptr, 0),
                     original.value(section, QStringLiteral("LowLimit")).toLongLong(nullptr, 0));
            QCOMPARE(back.value(section, QStringLiteral("HighLimit")).toLongLong(nullptr, 0),
                     original.value(section, QStringLiteral("HighLimit")).toLongLong(nullptr, 0));
        }
        // A compact array gives the mapping of its elements, which are
        // written as sub-sections.
        if (original.hasKey(section, QStringLiteral("PDOMapping")) && back.hasSection(section)
            && !original.hasKey(section, QStringLiteral("CompactSubObj")))
            QVERIFY2(back.value(section, QStringLiteral("PDOMapping")).toInt(nullptr, 0)
                         == original.value(section, QStringLiteral("PDOMapping")).toInt(nullptr, 0),
                     qPrintable(section));
    }
    // Makes sure that the limits were really compared: this source has exactly one section with a
    // LowLimit, and a count of 0 would mean that the check above never ran.
    if (source.endsWith(QLatin1String("pdo_strings.eds")))
        QCOMPARE(limits, 1);
}

void TestXddGenerator::emptyObjectList()
{
    const QString folder = mDir.filePath(QStringLiteral("empty"));
    QVERIFY(QDir().mkpath(folder));
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    // One object lies below the range of the list and the next one above it, so the project is not
    // empty but the list is.
    QVERIFY(addObject(db, 0, 0x0007, QStringLiteral("Type"), CANopen::Variable, 5, QString(), { sub("Type", 5, "ro", "") }));
    QVERIFY(addObject(db, 0, 0xC000, QStringLiteral("High"), CANopen::Variable, 5, QString(), { sub("High", 5, "ro", "") }));
    XDDGenerator generator;
    QVERIFY(docsfixture::run(generator, db, folder, 0));
    const QString text = docsfixture::readText(generator.outputFilePath());
    QVERIFY2(text.contains(QLatin1String("<CANopenFDObjectList/>")), qPrintable(text));
    // This project never sets a vendor-ID. The identity keeps it empty, while the file name uses
    // eight zeros in its place.
    QVERIFY(text.contains(QLatin1String("<vendorID></vendorID>")));
    QVERIFY(text.contains(QLatin1String("fileName=\"00000000_proj.xdd\"")));
}

void TestXddGenerator::registeredFamily()
{
    GeneratorRequest request;
    request.kind = GeneratorKind::Xdd;
    // The caller owns the generator that the registry creates, so it goes straight into a smart
    // pointer.
    std::unique_ptr<AbstractGenerator> created(GeneratorRegistry::create(request));
    // The cast gives null for a null pointer and for a generator of another class, so this one
    // check covers both.
    QVERIFY(qobject_cast<XDDGenerator*>(created.get()));
}

// Provides main() with a QCoreApplication, so the test needs no display. The .moc file has to be
// included after it because the class with Q_OBJECT is declared in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestXddGenerator)
#include "tst_xddgenerator.moc"
