/*
 * Checks Helper::substituteVariables(), which replaces $ placeholders and then evaluates the
 * JavaScript expressions between braces, and ScriptBudget, which limits the total time such
 * expressions may take and records their failures. The first tests are tables of texts and
 * results; the later ones run expressions that never end. The active budget and the memory of
 * expressions that ran out of time are shared across calls and threads, so the tests keep budgets
 * in local scopes and use texts of their own where a remembered failure would change the outcome.
 */
#include <QTest>

#include "helper.h"
#include "scriptbudget.h"

#include <thread>
#include <vector>

// Qt Test calls the private slots as tests; a slot ending in _data fills the table for the slot of
// the same name, which then runs once per row.
class TestSubstitution : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void substitute_data();
    void substitute();
    void failingExpression_data();
    void failingExpression();
    void nothingSurvivesTheCall();
    void concurrentCalls();
    void scriptErrorIsReported_data();
    void scriptErrorIsReported();
    void budgetEndsEndlessExpressions();
    void budgetIsSharedByThreads();
    void endlessExpressionIsRemembered();
};

void TestSubstitution::substitute_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("subIndex");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("expected");

    QTest::newRow("hex placeholders") << QStringLiteral("obj$I_sub$S") << 0x1A00 << 11 << 0 << QStringLiteral("obj1a00_sub0b");
    QTest::newRow("decimal placeholders") << QStringLiteral("$i/$s/$l") << 0x2000 << 0 << 2 << QStringLiteral("8192/0/2");
    QTest::newRow("hex line and widths") << QStringLiteral("$I.$S.$L") << 0xFFFF << 255 << 10 << QStringLiteral("ffff.ff.0a");
    QTest::newRow("padded small") << QStringLiteral("$I$S$L") << 1 << 2 << 3 << QStringLiteral("00010203");
    // $z is the sub-index minus one, calculated as a signed number: sub-index 0 gives -1 and does
    // not wrap to 255.
    QTest::newRow("$z of sub-index 0") << QStringLiteral("$z") << 0x1000 << 0 << 1 << QStringLiteral("-1");
    QTest::newRow("$z of sub-index 255") << QStringLiteral("$z") << 0 << 255 << 0 << QStringLiteral("254");
    QTest::newRow("$z in expression") << QStringLiteral("{$z}") << 0x1000 << 3 << 1 << QStringLiteral("2");
    QTest::newRow("unknown placeholders") << QStringLiteral("$x and $") << 1 << 2 << 3 << QStringLiteral("$x and $");
    // A $ that starts no known placeholder stays, and the scan goes on with the next character, so
    // $$i with index 5 gives $5.
    QTest::newRow("dollar before placeholder") << QStringLiteral("$$i") << 5 << 0 << 0 << QStringLiteral("$5");
    // Placeholders are replaced before the expression runs: the engine sees 3*4+2 and returns 14.
    QTest::newRow("sub-index arithmetic") << QStringLiteral("od_$I_sub{$s*4+2}") << 0x2000 << 3 << 0 << QStringLiteral("od_2000_sub14");
    QTest::newRow("two expressions") << QStringLiteral("{1+1}-{2+2}") << 0 << 0 << 0 << QStringLiteral("2-4");
    QTest::newRow("shortest number form") << QStringLiteral("{3*2}/{10/4}") << 0 << 0 << 0 << QStringLiteral("6/2.5");
    QTest::newRow("hex literal and conditional") << QStringLiteral("{0x10 > 15 ? 'a' : 'b'}") << 0 << 0 << 0 << QStringLiteral("a");
    QTest::newRow("string concatenation") << QStringLiteral("{'n' + $s}") << 0 << 7 << 0 << QStringLiteral("n7");
    // The expressions of one text share their variables: k is set in the first and doubled in the
    // second.
    QTest::newRow("variable shared in a call") << QStringLiteral("{var k=3;k}-{k*2}") << 0 << 0 << 0 << QStringLiteral("3-6");
    QTest::newRow("closing before opening") << QStringLiteral("x}{1+1}") << 0 << 0 << 0 << QStringLiteral("x}{1+1}");
    QTest::newRow("no closing brace") << QStringLiteral("ab{1+1") << 0 << 0 << 0 << QStringLiteral("ab{1+1");
    // Evaluation stops as soon as the next closing brace comes before the next opening one. After
    // {1} has become 1, the rest x}{2} is such a case and is kept as it is.
    QTest::newRow("later closing before opening") << QStringLiteral("{1}x}{2}") << 0 << 0 << 0 << QStringLiteral("1x}{2}");
    QTest::newRow("declaration gives undefined") << QStringLiteral("a{var v=1}b") << 0 << 0 << 0 << QStringLiteral("aundefinedb");
    // results are not evaluated again
    QTest::newRow("result with braces kept") << QStringLiteral("{'\\x7b'+'2*3'+'\\x7d'}") << 0 << 0 << 0 << QStringLiteral("{2*3}");
    // The search goes on behind the inserted result. If it looked at the result again, this
    // closing brace would come before {1+1} and stop the evaluation.
    QTest::newRow("result with closing brace") << QStringLiteral("{'\\x7d'}{1+1}") << 0 << 0 << 0 << QStringLiteral("}2");
    QTest::newRow("plain text") << QStringLiteral("plain name") << 1 << 1 << 1 << QStringLiteral("plain name");
    QTest::newRow("empty text") << QString() << 1 << 1 << 1 << QString();
    QTest::newRow("only a closing brace") << QStringLiteral("a}b") << 0 << 0 << 0 << QStringLiteral("a}b");
    QTest::newRow("only an opening brace and a variable") << QStringLiteral("a{$s") << 0 << 7 << 0 << QStringLiteral("a{7");
}

void TestSubstitution::substitute()
{
    QFETCH(QString, text);
    QFETCH(int, index);
    QFETCH(int, subIndex);
    QFETCH(int, line);
    QFETCH(QString, expected);
    const QString input = text;
    QCOMPARE(Helper::substituteVariables(text, static_cast<quint16>(index), static_cast<quint8>(subIndex),
                                         static_cast<quint8>(line)),
             expected);
    // The caller's string must be unchanged after the call.
    QCOMPARE(text, input);
}

void TestSubstitution::failingExpression_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("suffix");

    // the error text of the engine replaces the span; later expressions still run
    QTest::newRow("syntax error") << QStringLiteral("a{1+}b{2+2}") << QStringLiteral("a") << QStringLiteral("b4");
    QTest::newRow("undefined name") << QStringLiteral("{nope}-{1+1}") << QStringLiteral("") << QStringLiteral("-2");
    // An expression ends at the first closing brace, without counting nested ones: the engine gets
    // a{b, and c} remains as text.
    QTest::newRow("nested braces") << QStringLiteral("{a{b}c}") << QStringLiteral("") << QStringLiteral("c}");
    // No budget is active here, so the time limit of the single expression has to end the loop
    // before {3} can run.
    QTest::newRow("endless loop") << QStringLiteral("x{while(1);}y{3}") << QStringLiteral("x") << QStringLiteral("y3");
}

void TestSubstitution::failingExpression()
{
    QFETCH(QString, text);
    QFETCH(QString, prefix);
    QFETCH(QString, suffix);
    const QString result = Helper::substituteVariables(text, 0, 0, 0);
    QVERIFY2(result.startsWith(prefix) && result.endsWith(suffix), qPrintable(result));
    // Cuts out what lies between prefix and suffix. Only the word Error is required of it, so the
    // test does not depend on the engine's exact wording.
    const QString errorText = result.mid(prefix.size(), result.size() - prefix.size() - suffix.size());
    QVERIFY2(errorText.contains(QLatin1String("Error")), qPrintable(result));
}

void TestSubstitution::nothingSurvivesTheCall()
{
    QCOMPARE(Helper::substituteVariables("{var leak=1;leak}", 0, 0, 0), QStringLiteral("1"));
    // typeof gives "undefined" for an undeclared name instead of throwing, so a variable left from
    // the call before would show up as "number".
    QCOMPARE(Helper::substituteVariables("{typeof leak}", 0, 0, 0), QStringLiteral("undefined"));
}

void TestSubstitution::concurrentCalls()
{
    constexpr int threadCount = 4;
    constexpr int callsPerThread = 20;
    // Sized before the threads start, and thread t appends only to results[t], so no lock is
    // needed. The comparisons wait until after the joins, in the test's own thread. With t = 2 and
    // s = 3 the text is v2_32.
    std::vector<QStringList> results(threadCount);
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t) {
        threads.emplace_back([t, &results] {
            for (int s = 0; s < callsPerThread; ++s)
                results[t] << Helper::substituteVariables("v$l_{$s*10+$l}", 0x3000, static_cast<quint8>(s),
                                                          static_cast<quint8>(t));
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < threadCount; ++t) {
        for (int s = 0; s < callsPerThread; ++s)
            QCOMPARE(results[t].at(s), QStringLiteral("v%1_%2").arg(t).arg(s * 10 + t));
    }
}

void TestSubstitution::scriptErrorIsReported_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("failedExpression");   // empty: no error

    QTest::newRow("plain text") << QStringLiteral("speed_$s") << QString();
    QTest::newRow("good expression") << QStringLiteral("v{$s*2}") << QString();
    QTest::newRow("undefined name") << QStringLiteral("v{nope}") << QStringLiteral("nope");
    // Both expressions fail, but the error passed back has to name the first one.
    QTest::newRow("first failure of two") << QStringLiteral("{1+}{alsoBad}") << QStringLiteral("1+");
    QTest::newRow("thrown error") << QStringLiteral("x{throw new Error('no')}") << QStringLiteral("throw new Error('no')");
}

// The caller learns which expression failed, the active budget records it,
// and the text still carries the engine's error text as before.
void TestSubstitution::scriptErrorIsReported()
{
    QFETCH(QString, text);
    QFETCH(QString, failedExpression);

    ScriptBudget budget;
    // Filled beforehand to show that a call without an error clears the string.
    QString error = QStringLiteral("stale");
    const QString result = Helper::substituteVariables(text, 0, 3, 0, &error);
    QCOMPARE(result, Helper::substituteVariables(text, 0, 3, 0));
    if (failedExpression.isEmpty()) {
        QCOMPARE(error, QString());
        QCOMPARE(budget.failureCount(), 0);
        return;
    }
    QVERIFY2(error.startsWith(QLatin1Char('{') + failedExpression + QStringLiteral("}: ")), qPrintable(error));
    QVERIFY2(error.contains(QLatin1String("Error")), qPrintable(error));
    // Not an exact count: the text was evaluated twice above, and one row holds two failing
    // expressions.
    QVERIFY(budget.failureCount() >= 1);
    const ScriptBudget::Failure first = budget.failures().first();
    QCOMPARE(first.text, text);
    QCOMPARE(first.expression, failedExpression);
    QVERIFY(result.contains(first.error));
}

// Endless expressions stop at the budget: the first ones are interrupted,
// the rest are not evaluated at all, and plain expressions after the budget
// is used up fail as well.
void TestSubstitution::budgetEndsEndlessExpressions()
{
    // With a limit of 500 ms per expression, 1000 ms are enough for about two endless ones; the
    // check below accepts one to three to leave room for timer inaccuracy.
    ScriptBudget budget(1000);
    QCOMPARE(ScriptBudget::active(), &budget);
    int interrupted = 0;
    int notEvaluated = 0;
    for (int i = 0; i < 50; ++i) {
        QString error;
        // Texts of their own: an expression that ran out once fails at once.
        Helper::substituteVariables(QStringLiteral("v%1{while(1);}").arg(i), 0, 0, 0, &error);
        QVERIFY(!error.isEmpty());
        interrupted += error.contains(QLatin1String("interrupted")) ? 1 : 0;
        notEvaluated += error.contains(QLatin1String("used up")) ? 1 : 0;
    }
    QVERIFY2(interrupted >= 1 && interrupted <= 3, qPrintable(QString::number(interrupted)));
    // Together with the limit on interrupted ones, this shows that the remaining texts were
    // refused without running.
    QCOMPARE(interrupted + notEvaluated, 50);
    QCOMPARE(budget.remainingMs(), 0);
    QCOMPARE(budget.failureCount(), 50);

    QString error;
    QCOMPARE(Helper::substituteVariables(QStringLiteral("{1+1}"), 0, 0, 0, &error).contains(QLatin1String("used up")),
             true);
    QVERIFY(!error.isEmpty());

    // A budget made while another is active takes its place until it ends.
    {
        // The inner budget has time of its own, so {1+1} works again although the outer one is
        // used up; the end of the block brings the outer one back.
        ScriptBudget inner;
        QCOMPARE(ScriptBudget::active(), &inner);
        QCOMPARE(Helper::substituteVariables(QStringLiteral("{1+1}"), 0, 0, 0), QStringLiteral("2"));
    }
    QCOMPARE(ScriptBudget::active(), &budget);
}

void TestSubstitution::budgetIsSharedByThreads()
{
    {
        // Nine endless expressions would need 4500 ms at 500 ms apiece. The budget is made in the
        // test's thread but has to count for the workers too, and must list all nine failures,
        // whether interrupted or refused.
        ScriptBudget budget(600);
        std::vector<std::thread> threads;
        for (int t = 0; t < 3; ++t)
            threads.emplace_back([t] {
                for (int i = 0; i < 3; ++i)
                    Helper::substituteVariables(QStringLiteral("t%1i%2{for(;;);}").arg(t).arg(i), 0, 0, 0);
            });
        for (std::thread& thread : threads)
            thread.join();
        QCOMPARE(budget.failureCount(), 9);
        QCOMPARE(budget.remainingMs(), 0);
    }
    // The block above has ended the budget, so none may be active any more.
    QCOMPARE(ScriptBudget::active(), nullptr);
    // Without a budget only the limit of each expression applies.
    QCOMPARE(Helper::substituteVariables(QStringLiteral("{6*7}"), 0, 0, 0), QStringLiteral("42"));
}

// An expression that ran out of its whole time fails at once when the same
// text comes again (the checks after each change of an MCP session), and
// costs no budget; one cut short by the budget is evaluated again.
void TestSubstitution::endlessExpressionIsRemembered()
{
    const QString text = QStringLiteral("remembered $i{for(;;);}");
    QString first;
    // Run without a budget, so the expression gets its full 500 ms; only then is it remembered.
    Helper::substituteVariables(text, 1, 0, 0, &first);
    QVERIFY2(first.contains(QLatin1String("interrupted after 500 ms")), qPrintable(first));
    {
        ScriptBudget budget(1000);
        QString again;
        const QString result = Helper::substituteVariables(text, 1, 0, 0, &again);
        QCOMPARE(again, first);
        QCOMPARE(result, QStringLiteral("remembered 1Error: Evaluation interrupted after 500 ms"));
        // The repeated failure costs no time but is still recorded as a failure.
        QCOMPARE(budget.remainingMs(), 1000);
        QCOMPARE(budget.failureCount(), 1);
        // Another index makes another text.
        Helper::substituteVariables(text, 2, 0, 0);
        QVERIFY(budget.remainingMs() < 1000);
    }
    {
        // 50 ms are less than the limit of one expression, so the budget, not that limit, ends the
        // loop.
        ScriptBudget shortBudget(50);
        Helper::substituteVariables(QStringLiteral("cut short{for(;;);}"), 0, 0, 0);
        QCOMPARE(shortBudget.remainingMs(), 0);
    }
    ScriptBudget budget(1000);
    Helper::substituteVariables(QStringLiteral("cut short{for(;;);}"), 0, 0, 0);
    // Time was spent, so the same text really ran again and was not answered from memory.
    QVERIFY(budget.remainingMs() < 1000);
}

QTEST_GUILESS_MAIN(TestSubstitution)
#include "tst_substitution.moc"
