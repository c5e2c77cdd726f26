// Edits in the raw CAN page and in the two UDS tables reach the code that the
// console program generates from the saved project, and that code compiles.
#include "ccompiler.h"
#include "guitestsupport.h"
#include "projectbuilder.h"
#include "rawcan/cansignalform.h"
#include "rawcan/cansignalformui.h"
#include "testpaths.h"
#include "uds/udsindicationform.h"
#include "uds/udsservicesmodel.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QProcess>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

namespace {

// Gives an empty string when the file cannot be opened, which the test reports as a missing file.
QString readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The row is the position of the service in the keys of getSIDNames(), so this relies on the model
// listing the services in that same order.
QModelIndex serviceCell(const UDSServicesModel& model, UDS::SID sid, int column)
{
    return model.index(int(UDSSIDDefinitions::getSIDNames().keys().indexOf(sid)), column);
}

} // namespace

// Takes one project through three editors that share a single database, then saves it, runs the
// console generator on it and searches the generated C file for traces of each edit. A second run
// without the static indications yields the code that is handed to the compiler.
class TestRawCanUdsGeneration : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { setUpGuiTestApplication(); }

    void editsReachTheGeneratedCode_data()
    {
        QTest::addColumn<bool>("bootLoader");
        QTest::addColumn<QString>("file");
        // Pieces of text that must each occur somewhere in the file; their order and position are
        // not checked.
        QTest::addColumn<QStringList>("pieces");
        const QStringList uds{"/* Tester Present */", "{ 0x3e, 0u,", "}, 2u}", " = appCommgt;"};
        QTest::newRow("raw CAN with UDS server")
            << false << "gen_rawcan.c" << (uds + QStringList{"valveState", "50u, /* cycletime in ms */"});
        // A boot loader runs UDS alone: the CAN-IDs are not configured there.
        QTest::newRow("UDS boot loader") << true << "gen_uds.c" << uds;
    }
    void editsReachTheGeneratedCode()
    {
        QFETCH(bool, bootLoader);
        QFETCH(QString, file);
        QFETCH(QStringList, pieces);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString project = dir.filePath(QStringLiteral("edited.pxap"));
        ObjectDataBase db;
        {
            // The block ends the builder before the pages start to edit the same database.
            ProjectBuilder p(db);
            p.line(0, LineKind::RawCan)
                .general(QStringLiteral("use_core_headers"), QStringLiteral("V4"))
                .general(QStringLiteral("new_init_structure"), QStringLiteral("1"))
                .general(QStringLiteral("udsserver_supported"), QStringLiteral("1"))
                .general(QStringLiteral("co_timer_interval"), QStringLiteral("1000"))
                .general(QStringLiteral("udsserver_version"), QStringLiteral("5"))
                .canId(0, Tx, 0x181, QStringLiteral("Valve"), {TestSpn::managed(0, 5)}, 20);
            // Both rows differ in this setting alone and go through the same edits; only the file
            // and the expected pieces change with it.
            if (bootLoader)
                p.general(QStringLiteral("uds_bl_setting"), QStringLiteral("1"));
            QVERIFY2(p.ok(), qPrintable(p.error()));
        }

        // The raw CAN page: a second signal with a variable of the application.
        CANSignalForm page;
        page.setDatabase(&db);
        page.lineHandle(0);
        QTreeWidgetItem* item = page.canIdItem(Tx, 0x181);
        QVERIFY(item);
        // Setting the current item in code does not emit itemClicked, so the slot is called
        // directly to have the page react as to a click.
        page.form()->treeWidget->setCurrentItem(item);
        page.on_treeWidget_itemClicked(item, 0);
        page.form()->tableDataElement->setCurrentCell(0, 0);
        // The identifier was built with one element, so the two rows checked next show that this
        // action added one.
        page.elementMenuActions().first()->trigger();
        QCOMPARE(page.form()->tableDataElement->rowCount(), 2);
        // Row 1 is the signal just added; its variable has to turn up in gen_rawcan.c.
        page.form()->tableDataElement->item(1, 4)->setText(QStringLiteral("valveState"));
        page.form()->tableWidget->item(0, 0)->setText(QStringLiteral("50"));
        // generate() saves only what is in db, so the page has to hand over its edits before that.
        page.saveData();

        // The service table: Tester Present in the default and a manufacturer session.
        UDSServicesModel services;
        services.setDatabase(&db);
        services.setLine(0);
        // A new project has default services: Tester Present starts from none.
        for (int column : {int(UDSServicesModel::ActiveColumn), int(UDSServicesModel::DefaultSessionColumn),
                           int(UDSServicesModel::ProgrammingSessionColumn),
                           int(UDSServicesModel::ExtendedSessionColumn), int(UDSServicesModel::SafetySessionColumn)})
            services.setData(serviceCell(services, UDS::TesterPresent, column), Qt::Unchecked, Qt::CheckStateRole);
        QVERIFY(services.setData(serviceCell(services, UDS::TesterPresent, UDSServicesModel::ActiveColumn),
                                 Qt::Checked, Qt::CheckStateRole));
        QVERIFY(services.setData(serviceCell(services, UDS::TesterPresent, UDSServicesModel::DefaultSessionColumn),
                                 Qt::Checked, Qt::CheckStateRole));
        QVERIFY(services.setData(serviceCell(services, UDS::TesterPresent, UDSServicesModel::ManufacturerColumn),
                                 QStringLiteral("0x41")));

        // The indication table: a statically bound session control function.
        UDSIndicationForm indications;
        indications.setDatabase(&db);
        indications.cbStaticIndication->setChecked(true);
        // The blanks around the name are deliberate: the expected piece " = appCommgt;" has the
        // semicolon right behind the name, so it is found only if they were trimmed.
        indications.tblFunctions->item(9, UDSIndicationForm::FunctionColumn)->setText(QStringLiteral(" appCommgt "));
        indications.saveData();

        // The files go beside the project.
        const QString out = dir.path();
        // Returns an empty string on success and otherwise the reason. It captures db by
        // reference, so each call saves the state the database has at that moment.
        const auto generate = [&]() -> QString {
            if (!db.saveDatabase(project))
                return QStringLiteral("not saved");
            QProcess cli;
            cli.setWorkingDirectory(out);
            cli.start(TestPaths::binaryDir() + QStringLiteral("/bin/ozl_cli"), {QStringLiteral("-project"), project});
            // Also false when the program could not be started, not only after 60 seconds.
            if (!cli.waitForFinished(60000))
                return QStringLiteral("ozl_cli did not finish");
            const QString log = QString::fromLocal8Bit(cli.readAllStandardOutput() + cli.readAllStandardError());
            // A crash counts as a failure whatever the exit code says.
            return cli.exitStatus() == QProcess::NormalExit && cli.exitCode() == 0 ? QString() : log;
        };
        QString failure = generate();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        const QString text = readFile(out + QLatin1Char('/') + file);
        QVERIFY2(!text.isEmpty(), qPrintable(file + QStringLiteral(" is missing")));
        for (const QString& piece : pieces)
            QVERIFY2(text.contains(piece), qPrintable(QStringLiteral("missing: ") + piece));

        // The stack stand-in has no header of the static indications: the
        // code is compiled as generated without them.
        indications.cbStaticIndication->setChecked(false);
        indications.saveData();
        failure = generate();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        // The second run writes to the same path, so the missing name also shows that the file was
        // generated anew.
        QVERIFY(!readFile(out + QLatin1Char('/') + file).contains(QLatin1String("appCommgt")));
        QString message;
        // With -fsyntax-only the compiler checks the code without producing an object file, so
        // nothing has to be linked.
        QVERIFY2(CCompiler::run(CCompiler::flags({out}) << QStringLiteral("-DSTUB_NEW_INIT_STRUCTURE")
                                                        << QStringLiteral("-fsyntax-only") << out + QLatin1Char('/') + file,
                                &message),
                 qPrintable(message));
    }
};

QTEST_MAIN(TestRawCanUdsGeneration)
#include "tst_rawcanudsgeneration.moc"
