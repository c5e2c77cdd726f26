// The INI reader and writer of the project text form, checked against
// QSettings::IniFormat: what QSettings wrote reads back the same, and what
// the writer writes is what QSettings writes, byte for byte.

#include "inireader.h"
#include "iniwriter.h"

#include <QFile>
#include <QMap>
#include <QRandomGenerator>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <iterator>

namespace {

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every key of a parsed text with its value, keyed like QSettings::allKeys().
QMap<QString, QVariant> readAll(const IniReader& reader)
{
    QMap<QString, QVariant> values;
    for (const IniReader::Section& section : reader.sections()) {
        for (const IniReader::Entry& entry : section.entries) {
            // Entries of the top level have an empty section name and keep their bare key, while b
            // in [S] becomes S/b, the form QSettings uses.
            const QString key = section.name.isEmpty() ? reader.key(entry) : section.name + QLatin1Char('/') + reader.key(entry);
            // insert() replaces, so of a key given twice the later entry remains: k=x then k=y
            // leaves y. The map also drops the order of the text.
            values.insert(key, reader.value(entry));
        }
    }
    return values;
}

// Where the reader gives a value as ASCII bytes of the text, value() gives
// the same characters as a text.
QString asciiTextsDiffer(const IniReader& reader)
{
    for (const IniReader::Section& section : reader.sections()) {
        for (const IniReader::Entry& entry : section.entries) {
            QByteArrayView bytes;
            if (!reader.asciiText(entry, &bytes))
                continue;
            const QVariant value = reader.value(entry);
            // isNull() is asked separately because a null and an empty QString compare equal.
            // Latin-1 suits the conversion as it agrees with ASCII on the bytes below 0x80.
            if (value.metaType().id() != QMetaType::QString || value.toString().isNull()
                || value.toString() != QString::fromLatin1(bytes))
                return reader.key(entry) + QStringLiteral(": ") + QString::fromLatin1(bytes);
        }
    }
    return QString();
}

QMap<QString, QVariant> readAll(QSettings& settings)
{
    QMap<QString, QVariant> values;
    for (const QString& key : settings.allKeys())
        values.insert(key, settings.value(key));
    return values;
}

// length counts the picks, not the UTF-16 units: a surrogate pair adds two units in one pick.
QString randomText(QRandomGenerator& random, int length)
{
    // Mostly the characters that need care, some plain ones and non-ASCII.
    static const char16_t pool[] = {u' ', u'\t', u'\n', u'\r', u'"', u'\\', u';', u',', u'=', u'@', u'%', u'[', u']',
                                    u'#', u'\'', u'0', u'7', u'a', u'f', u'x', u'Z', u'(', u')', u'/', 0x01, 0x1F,
                                    0x7F, 0xE9, 0x20AC, 0x4E2D, 0};
    QString text;
    for (int i = 0; i < length; ++i) {
        // The pool has 31 entries, its final 0 being a nul character to pick and no terminator. Of
        // the 33 possible picks, 0 to 30 index the pool, 31 gives the surrogate pair and 32 a
        // random lower-case letter.
        const quint32 pick = random.bounded(quint32(sizeof pool / sizeof pool[0]) + 2);
        if (pick == sizeof pool / sizeof pool[0])
            text += QString::fromUtf8("\xF0\x9F\x98\x80");  // outside the BMP: a surrogate pair
        else if (pick > sizeof pool / sizeof pool[0])
            text += QChar(u'a' + char16_t(random.bounded(26)));
        else
            text += QChar(pool[pick]);
    }
    return text;
}

} // namespace

class TstIniFormat : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void writerWritesWhatQSettingsWrites_data();
    void writerWritesWhatQSettingsWrites();
    void readerReadsWhatQSettingsReads_data();
    void readerReadsWhatQSettingsReads();
    void randomValuesRoundTrip();
    void largeTextsReadAsOne_data();
    void largeTextsReadAsOne();
    void formatErrorsAreReported();

private:
    // Replaced by init(); the destructor of the old QTemporaryDir removes its folder with the
    // files.
    std::unique_ptr<QTemporaryDir> mDir;
};

void TstIniFormat::init()
{
    // QTest calls init() before each data row too. The rows of a test reuse one file name, and
    // QSettings keeps the keys a file already has, so without a new folder the output of one row
    // would show up in the next.
    mDir = std::make_unique<QTemporaryDir>();
    QVERIFY(mDir->isValid());
}

void TstIniFormat::writerWritesWhatQSettingsWrites_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value");

    auto text = [](const char* name, const QString& key, const QString& value) {
        QTest::newRow(name) << key << QVariant(value);
    };
    text("plain", "Objects0/0x1000/name", "Device type");
    text("empty", "GeneralSettings/empty", "");
    text("blank", "GeneralSettings/blank", " ");
    text("leading and trailing blanks", "GeneralSettings/padded", "  a  b ");
    text("list separator", "SubObjects0/0x1000/0x0/allowedaccesstypes", "ro,rw");
    text("semicolon and equals", "GeneralSettings/defines", "A=1;B=2");
    text("quotes and backslashes", "GeneralSettings/path", "say \"C:\\dir\\\"");
    text("control characters", "GeneralSettings/control", "a\nb\r\tc\a\b\f\v");
    // The digits 9 and b directly after a hex escape would be read as part of it, so this checks
    // how the writer keeps them apart.
    text("escaped character before hex digits", "GeneralSettings/hex", QString("x") + QChar(1) + "9bz");
    // Put together from pieces because a const char* text ends at its first nul.
    text("nul character", "GeneralSettings/nul", QString("a") + QChar(0) + "1b");
    text("at sign", "GeneralSettings/at", "@foo");
    text("lone at sign", "GeneralSettings/at2", "@");
    text("delete character", "GeneralSettings/del", QString("a") + QChar(0x7F) + "b");
    text("non-ASCII", "DescriptionSettings/VendorName_1", QString::fromUtf8("Grüße € 中文 \xF0\x9F\x98\x80"));
    text("key with blanks", "GeneralSettings/item with blanks", "x");
    text("key with specials", QString::fromUtf8("GeneralSettings/k%é€#[]=;"), "x");
    // [General] is the header of the top level in this format, so a section of that name needs
    // another spelling, [%General].
    text("section named General", "General/k", "v");
    text("section with blank", "Odd section/k", "v");
    // The size is given because the literal contains nul bytes; 17 are spelled out and the 18th is
    // the literal's own terminating nul.
    QTest::newRow("bytes") << "Objects0/0x1000/metadata"
                           << QVariant(QByteArray("\0\0\0\x01\0e\0d\x7f\xff\"\\,;= 0", 18));
    QTest::newRow("bytes 0") << "SubObjects0/0x1000/0x0/metadata" << QVariant(QByteArray("0"));
}

void TstIniFormat::writerWritesWhatQSettingsWrites()
{
    QFETCH(QString, key);
    QFETCH(QVariant, value);

    const QString file = mDir->filePath(QStringLiteral("qsettings.ini"));
    {
        // The inner scope ends the QSettings object before the file is read, since its destructor
        // writes pending changes out.
        QSettings settings(file, QSettings::IniFormat);
        settings.setValue(key, value);
    }
    // Cuts at the first slash: Objects0/0x1000/name gives section Objects0 and key 0x1000/name,
    // whose further slash is left to the writer.
    const qsizetype cut = key.indexOf(QLatin1Char('/'));
    QByteArray written;
    IniWriter::appendSection(written, QStringView(key).left(cut));
    if (value.metaType().id() == QMetaType::QByteArray)
        IniWriter::appendBytes(written, QStringView(key).mid(cut + 1), value.toByteArray());
    else
        IniWriter::appendText(written, QStringView(key).mid(cut + 1), value.toString());
    QCOMPARE(written, readFile(file));

    // A text of ASCII characters given as its bytes is written the same.
    const QString text = value.toString();
    // all_of() is true for an empty text, so the empty row is checked here too. Byte arrays and
    // texts with a character from 0x80 up are left out.
    if (value.metaType().id() == QMetaType::QString
        && std::all_of(text.cbegin(), text.cend(), [](QChar ch) { return ch.unicode() < 0x80; })) {
        QByteArray fromText;
        IniWriter::appendTextValue(fromText, text);
        QByteArray fromBytes;
        IniWriter::appendAsciiTextValue(fromBytes, text.toLatin1());
        QCOMPARE(fromBytes, fromText);
    }

    IniReader reader;
    QVERIFY(reader.parse(written));
    QCOMPARE(readAll(reader), (QMap<QString, QVariant>{{key, value}}));
}

void TstIniFormat::readerReadsWhatQSettingsReads_data()
{
    QTest::addColumn<QByteArray>("text");

    QTest::newRow("keys before any section") << QByteArray("a=1\n[S]\nb=2\n");
    // a comes out as the bare key a, b as General/b.
    QTest::newRow("General section is the top level") << QByteArray("[General]\na=1\n[%General]\nb=2\n");
    QTest::newRow("byte order mark and comments") << QByteArray("\xef\xbb\xbf; comment\n[S]\n  ; indented\nk=v\n");
    QTest::newRow("blanks around keys and values") << QByteArray("[S]\n  key one  =  value one  \n");
    QTest::newRow("comment after a value") << QByteArray("[S]\nk=a ; rest\n");
    QTest::newRow("quoted value with semicolon") << QByteArray("[S]\nk = \"quoted ; x\" after\n");
    QTest::newRow("list") << QByteArray("[S]\nk=a, b ,c\nq=\"a\",b\n");
    QTest::newRow("continued line") << QByteArray("[S]\nk=line\\\n  continued\n");
    QTest::newRow("line end inside quotes") << QByteArray("[S]\nk=\"a\nb\"\n");
    QTest::newRow("key given twice") << QByteArray("[S]\nk=x\nk=y\n");
    QTest::newRow("section given twice") << QByteArray("[S]\na=1\n[T]\nb=2\n[S]\nc=3\n");
    QTest::newRow("escaped section name") << QByteArray("[S%20x]\nk=1\n");
    QTest::newRow("escapes") << QByteArray("[S]\nk=\\x41\\101\\q\\?\\'\nh=\\x4142\nt=a\\t  \n");
    QTest::newRow("at forms") << QByteArray("[S]\na=@@x\nb=@ByteArray(ab\\x41)\nc=@Invalid()\nd=@String(s)\n");
    QTest::newRow("levels in keys") << QByteArray("[S]\nk\\sub=1\nk/sl=2\n0x1000\\0x0\\name=n\n");
    QTest::newRow("escaped keys") << QByteArray("[S]\nk%E9y\\%FC%U20AC=v\n100%=x\n");
    QTest::newRow("empty values") << QByteArray("[S]\ne=\nq=\"\"\nb=\" \"\n");
    QTest::newRow("quoted as a whole or in part")
        << QByteArray("[S]\na=\"x,y\"\nb=\"@x\"\nc=\"@@x\"\nd=\"a\"b\ne=a\"b\"\nf=\"a\\\"b\"\ng=\"a\" \nh=\"a\";c\n");
    QTest::newRow("carriage return line ends") << QByteArray("[S]\r\na=1\r\nb=2\r\n");
    // The literal is split before the e, which would otherwise be taken as a third hex digit of
    // \x9f.
    QTest::newRow("non-ASCII") << QByteArray("[S]\nk=Gr\xc3\xbc\xc3\x9f" "e \xe2\x82\xac\n");
}

void TstIniFormat::readerReadsWhatQSettingsReads()
{
    QFETCH(QByteArray, text);

    const QString file = mDir->filePath(QStringLiteral("hand.ini"));
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(text);
    out.close();
    QSettings settings(file, QSettings::IniFormat);
    QCOMPARE(settings.status(), QSettings::NoError);

    IniReader reader;
    QVERIFY(reader.parse(text));
    QCOMPARE(readAll(reader), readAll(settings));
    QCOMPARE(asciiTextsDiffer(reader), QString());
}

void TstIniFormat::randomValuesRoundTrip()
{
    // Random texts and byte arrays: the writer's file is QSettings' file,
    // and both readers get the values back.
    QRandomGenerator random(1939);
    const QString file = mDir->filePath(QStringLiteral("random.ini"));
    QMap<QString, QVariant> values;
    for (int i = 0; i < 400; ++i) {
        // Padded to three digits, 7 giving S/k007, so the sorted order of the map is also the
        // order of the numbers.
        const QString key = QStringLiteral("S/k%1").arg(i, 3, 10, QLatin1Char('0'));
        // One value in five is a byte array of 0 to 11 bytes, 80 of the 400; the rest are texts of
        // 0 to 9 picks.
        if (i % 5 == 0) {
            QByteArray bytes;
            for (int b = int(random.bounded(12)); b > 0; --b)
                bytes += char(random.bounded(256));
            values.insert(key, bytes);
        } else {
            values.insert(key, randomText(random, int(random.bounded(10))));
        }
    }
    {
        QSettings settings(file, QSettings::IniFormat);
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            settings.setValue(it.key(), it.value());
    }
    QByteArray written;
    IniWriter::appendSection(written, u"S");
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const QString key = it.key().mid(2);
        if (it.value().metaType().id() == QMetaType::QByteArray)
            IniWriter::appendBytes(written, key, it.value().toByteArray());
        else
            IniWriter::appendText(written, key, it.value().toString());
    }
    const QByteArray expected = readFile(file);
    QCOMPARE(written, expected);

    IniReader reader;
    QVERIFY(reader.parse(written));
    QSettings settings(file, QSettings::IniFormat);
    QCOMPARE(readAll(reader), readAll(settings));
    QCOMPARE(asciiTextsDiffer(reader), QString());
    // Lone surrogates and the like aside, every value comes back as it was.
    const QMap<QString, QVariant> back = readAll(reader);
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        QVERIFY2(back.value(it.key()) == it.value(), qPrintable(it.key()));
}

void TstIniFormat::largeTextsReadAsOne_data()
{
    // A text of some megabytes is read in stretches side by side, cut at
    // line ends near its halves, thirds or quarters; `piece` ("#" in it
    // numbered) stands at each of those places, which must not show.
    QTest::addColumn<QByteArray>("piece");

    const QByteArray line(1000, 'v');
    QByteArray plain;
    // The [x] lines lie inside an open quote and belong to the value; a stretch begun there on its
    // own would take them for section headers. The closing quote is added with the row.
    QByteArray quoted = "q#=\"";
    QByteArray continued = "c#=";
    QByteArray sections = "[T#]\n";
    QByteArray comments;
    for (int i = 0; i < 20; ++i) {
        const QByteArray n = QByteArray::number(i);
        plain += "p#_" + n + "=" + line + "\n";
        quoted += line + "\n[x]\n";
        continued += line + "\\\n";
        // Entries 0 to 9 go to T#, then [S] is opened again for 10 to 19, so one piece feeds two
        // sections.
        sections += (i == 10 ? "[S]\nt#_" : "t#_") + n + "=" + line + "\n";
        comments += "; " + line + "\n\n";
    }
    QTest::newRow("lines of one section") << plain;
    QTest::newRow("a quoted value with line ends and a section line") << quoted + "\"\n";
    QTest::newRow("a continued line") << continued + "end\n";
    QTest::newRow("sections, one given again") << sections;
    QTest::newRow("comments and blank lines") << comments;
    QTest::newRow("carriage return line ends") << QByteArray(plain).replace("\n", "\r\n");
}

void TstIniFormat::largeTextsReadAsOne()
{
    QFETCH(QByteArray, piece);

    constexpr qsizetype size = 8 * 1024 * 1024 + 512 * 1024;
    // In ascending order, as fillTo() can only lengthen the text.
    const double places[] = {1.0 / 4, 1.0 / 3, 1.0 / 2, 2.0 / 3, 3.0 / 4};
    QByteArray text = "[S]\n";
    int filler = 0;
    // Appends whole lines until the text has at least end bytes, so it may run past by less than
    // one line. The numbers run on across calls, which keeps the keys distinct.
    const auto fillTo = [&](qsizetype end) {
        while (text.size() < end) {
            const int key = filler++;
            text += "k" + QByteArray::number(key) + "=" + QByteArray(900, char('a' + filler % 26)) + "\n";
        }
    };
    for (int p = 0; p < int(std::size(places)); ++p) {
        // Centres the piece on the place: with the 20130 bytes of the first row, the one at 1/2 of
        // 8912896 starts at or shortly after 4456448 - 10065 = 4446383.
        fillTo(qsizetype(places[p] * double(size)) - piece.size() / 2);
        // The place number replaces #, so p#_0 becomes p0_0 to p4_0 and the places do not
        // overwrite each other's keys.
        text += QByteArray(piece).replace('#', QByteArray::number(p));
        // S is opened once more after each piece, so its entries come from at least six headers
        // and have to be gathered into one section.
        text += "[S]\n";
    }
    fillTo(size);

    const QString file = mDir->filePath(QStringLiteral("large.ini"));
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(text);
    out.close();
    QSettings settings(file, QSettings::IniFormat);
    QCOMPARE(settings.status(), QSettings::NoError);

    IniReader reader;
    QVERIFY(reader.parse(text));
    QCOMPARE(readAll(reader), readAll(settings));
    // The entries of a section in the order of the text.
    const IniReader::Section* s = reader.section(QStringLiteral("S"));
    QVERIFY(s);
    // k0 opens the text and the last fillTo() ends it, so these two must be first and last in S.
    QCOMPARE(reader.key(s->entries.first()), QStringLiteral("k0"));
    QCOMPARE(reader.key(s->entries.last()), QStringLiteral("k%1").arg(filler - 1));
    qsizetype previous = -1;
    for (const IniReader::Entry& entry : s->entries) {
        // Strictly rising offsets show that stretches read separately were joined in the order of
        // the text, which the compared maps cannot tell.
        QVERIFY(entry.keyStart > previous);
        previous = entry.keyStart;
    }
}

void TstIniFormat::formatErrorsAreReported()
{
    IniReader reader;
    // A line without = makes parse() return false, and the error offset lies in it: the third
    // line, counted from 1.
    QVERIFY(!reader.parse("[S]\nk=1\nno equals sign here\nb=2\n"));
    QCOMPARE(reader.lineAt(reader.errorOffset()), 3);
    // The rest is read all the same.
    QCOMPARE(reader.section(QStringLiteral("S"))->entries.size(), 2);
    QVERIFY(!reader.parse("[S\nk=1\n"));
    QVERIFY(reader.parse("; only a comment\n\n"));
    // The reader is the same object as in the failed parses, so the empty section list also shows
    // that none of their sections are left.
    QVERIFY(reader.sections().isEmpty());
}

QTEST_GUILESS_MAIN(TstIniFormat)
#include "tst_iniformat.moc"
