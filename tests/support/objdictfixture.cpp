/*
 * Fills a database with a small object dictionary, generates code from it and writes the headers
 * needed to compile that code. buildProject() comes first: it sets up the lines and general
 * settings and has buildLine() add the same objects to each line. runGenerator() then writes the
 * tables, and writeCompileHeaders() derives a matching gen_define.h from the same database, so
 * both must see the same settings and folder. Builders report success as a bool, while the
 * generator runs return an error text that is empty on success.
 */
#include "objdictfixture.h"

#include "abstractgenerator.h"
#include "ctext.h"
#include "generatorregistry.h"
#include "projectbuilder.h"

#include <QDir>
#include <QFile>
#include <QThread>

#include <memory>

namespace ObjDictFixture {

// Fills the fields every entry needs; the setters below add the rest. Each returns the object
// itself, so calls can be chained on a temporary inside a list, which copies the finished entry.
Sub::Sub(quint8 subIndex, quint16 type, const QString& access, const QString& value)
    : subIndex(subIndex)
{
    record.name = QStringLiteral("entry %1").arg(subIndex);
    record.datatype = type;
    record.accesstype = access;
    record.defaultvalue = value;
}

// constant(), variable() and virtualObject() write the same field, so the last one called wins.
// With none of them the record keeps its default implementation.
Sub& Sub::constant()
{
    record.implementation = 1;
    return *this;
}

// buildLine() passes names such as appValue$l; app.h declares the same names with a line number, 0
// to 2, in place of $l.
Sub& Sub::variable(const QString& name)
{
    record.implementation = 2;
    record.varname = name;
    return *this;
}

Sub& Sub::virtualObject()
{
    record.implementation = 3;
    return *this;
}

// The size is in bytes, not characters: the one-letter UTF-8 text in 0x2200 takes two bytes and is
// given size 2.
Sub& Sub::sized(quint32 size)
{
    record.size = size;
    return *this;
}

// The flag and both bounds are set together. The bounds are texts and may be decimal, hexadecimal
// or fractional, as in "-100", "0x64" and "2.5".
Sub& Sub::limits(const QString& low, const QString& high)
{
    record.limitineds = true;
    record.lowlimit = low;
    record.uplimit = high;
    return *this;
}

Sub& Sub::mappable()
{
    record.pdomapping = PDOMapping(PDOMapping::Optional);
    return *this;
}

Sub& Sub::shared()
{
    record.sharedlines = true;
    return *this;
}

Sub& Sub::stored()
{
    record.nvstorage = true;
    return *this;
}

// The object has to exist before its entries are added. The first failure ends the call and leaves
// in the database what was added so far.
bool addObject(ObjectDataBase& db, quint8 line, quint16 index, int objectCode, const QList<Sub>& subs)
{
    ObjectDataBase::INDEX_DATA_T object;
    // Four hexadecimal digits, padded with zeros: 0x2000 gives "object 2000".
    object.name = QStringLiteral("object %1").arg(index, 4, 16, QLatin1Char('0'));
    object.objecttype = CANopen::ObjectCode(objectCode);
    if (!db.addIndex(line, index, object))
        return false;
    for (const Sub& sub : subs) {
        if (!db.addSubIndex(line, index, sub.subIndex, sub.record))
            return false;
    }
    return true;
}

// Adds the same objects to whichever line is given; the first failing one ends the chain. In
// objects with several entries, sub-index 0 is a constant holding the highest sub-index, so an
// added entry means raising that value too.
bool buildLine(ObjectDataBase& db, quint8 line)
{
    const QString ro = QStringLiteral("ro");
    const QString rw = QStringLiteral("rw");
    const QString cnst = QStringLiteral("const");
    // Sub-index 0 says 5 and the loop adds the entries 1 to 5; the two numbers have to stay equal.
    QList<Sub> array { Sub(0, 5, cnst, QStringLiteral("5")).constant() };
    for (quint8 i = 1; i <= 5; ++i)
        array << Sub(i, 5, rw, QStringLiteral("0x05")).mappable();
    // Many defaults are awkward to write as C: texts with a comment end or quotes, a negative
    // number, a value of 64 bits, one of 24 bits, an octet string, a two-byte character and a
    // node-id formula. The variable entries need matching declarations: appText has 12 bytes and
    // appOctets 4, here and in app.h.
    return addObject(db, line, 0x1000, 7, { Sub(0, 7, ro, QStringLiteral("0x00000191")).constant() })
        && addObject(db, line, 0x1001, 7, { Sub(0, 5, ro, QStringLiteral("0")).mappable() })
        && addObject(db, line, 0x1008, 7, { Sub(0, 9, cnst, QStringLiteral("Device */ \"name\"")).constant().sized(16) })
        && addObject(db, line, 0x1017, 7, { Sub(0, 6, rw, QStringLiteral("1000")) })
        && addObject(db, line, 0x1018, 9,
                     { Sub(0, 5, cnst, QStringLiteral("4")).constant(), Sub(1, 7, ro, QStringLiteral("0x123")).constant(),
                       Sub(2, 7, ro, QStringLiteral("0x10")).constant(), Sub(3, 7, ro, QStringLiteral("3")).constant(),
                       Sub(4, 7, ro, QStringLiteral("12345678")).constant() })
        && addObject(db, line, 0x2000, 8, array)
        && addObject(db, line, 0x2100, 7, { Sub(0, 6, rw, QStringLiteral("7")).variable(QStringLiteral("appValue$l")).mappable() })
        && addObject(db, line, 0x2200, 9,
                     { Sub(0, 5, cnst, QStringLiteral("9")).constant(),
                       Sub(1, 3, rw, QStringLiteral("-5")).limits(QStringLiteral("-100"), QStringLiteral("0x64")).mappable(),
                       Sub(2, 8, rw, QStringLiteral("1.5")).limits(QStringLiteral("-2.5"), QStringLiteral("2.5")),
                       Sub(3, 27, rw, QStringLiteral("0x1122334455667788")),
                       Sub(4, 22, rw, QStringLiteral("0x123456")),
                       Sub(5, 1, rw, QStringLiteral("1")).mappable(),
                       Sub(6, 9, rw, QStringLiteral("hello */ world")).variable(QStringLiteral("appText$l")).sized(12),
                       Sub(7, 10, ro, QStringLiteral("|x01020304")).variable(QStringLiteral("appOctets$l")).sized(4),
                       Sub(8, 7, rw, QStringLiteral("$NODEID+0x180")).stored(),
                       Sub(9, 124, cnst, QString::fromUtf8("\xc3\xa4")).constant().sized(2) })
        && addObject(db, line, 0x2300, 2, { Sub(0, 15, rw, QString()).variable(QStringLiteral("appDomain")) });
}

bool buildProject(ObjectDataBase& db, int lines)
{
    ProjectBuilder project(db);
    // app.h is the header writeCompileHeaders() writes. The function name has blanks around it,
    // while gen_indication.h declares plain appNmtInd, so the blanks must not become part of the
    // name.
    project.line(0, LineKind::CANopen)
        .general(QStringLiteral("generate_string_defaults"), QStringLiteral("1"))
        .general(QStringLiteral("init_static_variables"), QStringLiteral("1"))
        .general(QStringLiteral("applicationheader"), QStringLiteral("app.h"))
        .general(QStringLiteral("fct_nmt"), QStringLiteral(" appNmtInd "));
    if (lines > 1)
        project.line(1, LineKind::CANopen);
    // One check covers all builder calls above, before any object is added.
    if (!project.ok())
        return false;
    for (quint8 line = 0; line < lines; ++line) {
        if (!buildLine(db, line))
            return false;
    }
    return true;
}

namespace {

// True only if the whole text was accepted; a short write counts as failure.
bool writeText(const QString& path, const QByteArray& text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
}

} // namespace

// Runs in the caller's thread until the generator is done. A kind that is not registered and a
// refused start return texts of their own, so they differ from an error of the generation itself.
QString runGenerator(ObjectDataBase& db, const QString& folder, bool v4, bool cam)
{
    GeneratorRequest request;
    request.kind = GeneratorKind::ObjDict;
    request.v4 = v4;
    request.cia510SdoServer = cam;
    std::unique_ptr<AbstractGenerator> generator(GeneratorRegistry::create(request));
    if (!generator)
        return QStringLiteral("generator not registered");
    generator->setDatabase(&db);
    generator->setOutputDirectory(folder);
    generator->setBaseName(QStringLiteral("fixture"));
    generator->setNode(0);
    if (generator->start() != 0)
        return QStringLiteral("start refused");
    generator->waitForFinished();
    // The generator is destroyed on return, so its thread must have ended by then.
    if (QThread* thread = generator->mThread.data())
        thread->wait();
    return generator->hasGeneratorError() ? generator->generatorErrorText() : QString();
}

// Follows the same sequence as runGenerator() for the external declarations, which
// writeCompileHeaders() needs in the folder before the tables are compiled.
QString runDeclarations(ObjectDataBase& db, const QString& folder, bool v4)
{
    GeneratorRequest request;
    request.kind = GeneratorKind::ExtDecl;
    request.v4 = v4;
    std::unique_ptr<AbstractGenerator> generator(GeneratorRegistry::create(request));
    if (!generator)
        return QStringLiteral("generator not registered");
    generator->setDatabase(&db);
    generator->setOutputDirectory(folder);
    generator->setBaseName(QStringLiteral("fixture"));
    generator->setNode(0);
    if (generator->start() != 0)
        return QStringLiteral("start refused");
    generator->waitForFinished();
    if (QThread* thread = generator->mThread.data())
        thread->wait();
    return generator->hasGeneratorError() ? generator->generatorErrorText() : QString();
}

bool writeCompileHeaders(const QString& folder, bool v4, ObjectDataBase& db)
{
    // Nodes numbered 32 and above do not count as lines, neither here nor in the routing check
    // below.
    int lines = 0;
    for (const quint8 node : db.getNodes()) {
        if (node < 32)
            ++lines;
    }
    // The application variables the tables point to, as the run declares
    // them.
    if (!runDeclarations(db, folder, v4).isEmpty())
        return false;
    // One line can still be generated in the multi-line form when generateML is "true".
    const bool multiLine = lines > 1 || db.getMiscSetting(QStringLiteral("generateML")) == QLatin1String("true");
    // What gen_define.h tells the stack of the tables' columns: limit
    // columns with limit checking, RPDO routing columns with PDO routing,
    // ISO-TP counts with ISO-TP or UDS.
    QByteArray extra;
    // Base 0 accepts "1" as well as "0x1"; a missing or non-numeric setting reads as 0 and leaves
    // the columns out.
    if (db.getGeneralSetting(QStringLiteral("limit_check")).toInt(nullptr, 0) > 0)
        extra += "#define CO_CONFIG_LIMIT_CHECK 1u\n";
    // One line with entries at 0x1F2C is enough, as the define applies to all lines.
    for (const quint8 node : db.getNodes()) {
        if (node < 32 && !db.getSubIndices(node, 0x1F2C, 1).isEmpty()) {
            extra += "#define CO_NETWORK_ROUTING_CNT 1u\n";
            break;
        }
    }
    // All three settings lead to the same defines, so the first one that is on ends the loop.
    for (const char* item : { "isotp_supported", "udsserver_supported", "udsclient_supported" }) {
        if (db.getGeneralSetting(QLatin1String(item)).toInt() == 1) {
            extra += "#define ISOTP_SUPPORTED 1u\n#define ISOTP_CLIENT_CONNECTION_CNT 1u\n";
            break;
        }
    }
    // 0 stands for the single-line form. Two lines pass 2; one line with generateML passes 1,
    // which still writes the multi-line defines.
    return writeCompileHeaders(folder, v4, multiLine ? qMax(lines, 1) : 0,
                               db.getGeneralSetting(QStringLiteral("canfd_supported")).toInt() > 0,
                               db.getGeneralSetting(QStringLiteral("new_init_structure")).toUInt() == 1,
                               extra);
}

// For tables of a single line without options: no database is consulted and no declarations are
// generated.
bool writeCompileHeaders(const QString& folder, bool v4)
{
    return writeCompileHeaders(folder, v4, 0, false, false);
}

bool writeCompileHeaders(const QString& folder, bool v4, int multiLines, bool canFd, bool newInit, const QByteArray& extra)
{
    QByteArray define = "#ifndef GEN_DEFINE_H\n#define GEN_DEFINE_H 1\n";
    define += v4 ? "#define CORE_COB_CNT 10u\n" : "#define CO_COB_CNT 10u\n";
    // With v4 and two lines this writes CAN_MULTI_LINE 1u and CAN_MULTI_LINE_CNT 2u; the classic
    // stack gets the prefix CO.
    if (multiLines > 0)
        define += QStringLiteral("#define %1_MULTI_LINE 1u\n#define %1_MULTI_LINE_CNT %2u\n")
                      .arg(v4 ? QStringLiteral("CAN") : QStringLiteral("CO"))
                      .arg(multiLines)
                      .toLatin1();
    if (canFd)
        define += v4 ? "#define CORE_CANFD_SUPPORTED 1u\n" : "#define CO_CANFD_SUPPORTED 1u\n";
    if (newInit)
        define += "#define STUB_NEW_INIT_STRUCTURE 1\n";
    // The extra defines go in before the closing #endif, so the include guard covers them.
    define += extra;
    define += "#define CO_EXTENDED_DATA_TYPES 1u\n#define CO_UTF8_DATA_TYPE 1u\n#endif\n";
    QByteArray application = "#include <co_canopen.h>\n";
    for (int line = 0; line < 3; ++line) {
        application += QStringLiteral("extern UNSIGNED16 appValue%1;\n"
                                      "extern char appText%1[12];\n"
                                      "extern UNSIGNED8 appOctets%1[4];\n")
                           .arg(line)
                           .toLatin1();
    }
    // The folder is created first, and the first failed write skips the rest. appNmtInd takes
    // different parameters in the two stacks, so its prototype follows v4.
    return QDir().mkpath(folder) && writeText(folder + QStringLiteral("/gen_define.h"), define)
        && writeText(folder + QStringLiteral("/gen_indication.h"),
                     v4 ? "RET_T appNmtInd(CORE_STUB_LINE_ARG(CAN_LINE_TYPE) CO_EVENT_NMT_SERVICE_T service, "
                          "CO_NMT_STATE_T newState);\n"
                        : "RET_T appNmtInd(CORE_STUB_LINE_ARG(UNSIGNED8) BOOL_T execute, CO_NMT_STATE_T nmtState);\n")
        && writeText(folder + QStringLiteral("/app.h"), application);
}

} // namespace ObjDictFixture
