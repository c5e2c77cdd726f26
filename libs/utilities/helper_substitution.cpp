#include "helper.h"

#include "scriptbudget.h"
#include "scriptevaluator.h"

#include <QElapsedTimer>
#include <QSet>

#include <mutex>

namespace {

// Expressions that ran out of the full time of one evaluation, keyed by the
// text they stand in (after the $ variables) and their place in it. Each
// call evaluates in a fresh engine, so the same key runs out again: it
// fails at once instead of costing its time in every later run (a check
// after each change of an MCP session).
class EndlessExpressions
{
public:
    bool contains(const QString& key)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mKeys.contains(key);
    }
    void insert(const QString& key)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (mKeys.size() >= kMaxKeys)
            mKeys.clear();
        mKeys.insert(key);
    }

private:
    static constexpr int kMaxKeys = 4096;
    std::mutex mMutex;
    QSet<QString> mKeys;
};

EndlessExpressions& endlessExpressions()
{
    static EndlessExpressions expressions;
    return expressions;
}

// Whether `text` holds a $ variable or a {} pair that may be an
// expression: one pass over it (most texts are short names without either).
bool mayHoldSubstitution(const QString& text)
{
    bool open = false;
    bool close = false;
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'$': return true;
        case u'{': open = true; break;
        case u'}': close = true; break;
        default: break;
        }
    }
    return open && close;
}

} // namespace

QString Helper::substituteVariables(const QString& text, quint16 index, quint8 subIndex, quint8 line)
{
    if (!mayHoldSubstitution(text))
        return text;
    return substituteVariables(text, index, subIndex, line, nullptr);
}

QString Helper::substituteVariables(const QString& text, quint16 index, quint8 subIndex, quint8 line,
                                    QString* scriptError)
{
    if (scriptError)
        scriptError->clear();
    // Most texts hold neither a variable nor an expression.
    if (!mayHoldSubstitution(text))
        return text;
    const QString hexIndex = QStringLiteral("%1").arg(index, 4, 16, QLatin1Char('0'));
    const QString hexSubIndex = QStringLiteral("%1").arg(subIndex, 2, 16, QLatin1Char('0'));
    const QString hexLine = QStringLiteral("%1").arg(line, 2, 16, QLatin1Char('0'));

    QString result = text;
    result.replace(QLatin1String("$i"), QString::number(index));
    result.replace(QLatin1String("$I"), hexIndex);
    result.replace(QLatin1String("$s"), QString::number(subIndex));
    result.replace(QLatin1String("$S"), hexSubIndex);
    result.replace(QLatin1String("$l"), QString::number(line));
    result.replace(QLatin1String("$L"), hexLine);
    result.replace(QLatin1String("$z"), QString::number(static_cast<int>(subIndex) - 1));

    if (!result.contains(QLatin1Char('{')) || !result.contains(QLatin1Char('}')))
        return result;

    // One engine per call: variables of an earlier expression are visible to
    // later ones. The search goes on behind each inserted result, so a result
    // is never evaluated again.
    ScriptEvaluator evaluator;
    const QString substituted = result;
    qsizetype from = 0;
    for (;;) {
        const qsizetype close = result.indexOf(QLatin1Char('}'), from);
        if (close < 0)
            break;
        const qsizetype open = result.indexOf(QLatin1Char('{'), from);
        if (open < 0 || close < open)
            break;
        const QString expression = result.mid(open + 1, close - open - 1);
        ScriptBudget* budget = ScriptBudget::active();
        const int limit = budget ? budget->grant(ScriptEvaluator::defaultTimeLimitMs)
                                 : ScriptEvaluator::defaultTimeLimitMs;
        const QString endlessKey = substituted + QChar(0x1F) + QString::number(open);
        QString value;
        QString error;
        if (endlessExpressions().contains(endlessKey)) {
            error = QStringLiteral("Error: Evaluation interrupted after %1 ms").arg(ScriptEvaluator::defaultTimeLimitMs);
            value = error;
        } else if (limit <= 0) {
            error = QStringLiteral("Error: not evaluated, the %1 ms for script expressions of this run are used up")
                        .arg(budget->totalMs());
            value = error;
        } else {
            QElapsedTimer clock;
            clock.start();
            const ScriptValue evaluated = evaluator.evaluate(expression, limit);
            if (budget)
                budget->spend(clock.elapsed());
            value = evaluated.text;
            if (evaluated.error)
                error = value;
            if (evaluated.error && limit == ScriptEvaluator::defaultTimeLimitMs && evaluator.wasInterrupted())
                endlessExpressions().insert(endlessKey);
        }
        if (!error.isEmpty()) {
            if (budget)
                budget->recordFailure({text, expression, error});
            if (scriptError && scriptError->isEmpty())
                *scriptError = QStringLiteral("{%1}: %2").arg(expression, error);
        }
        result.replace(open, close - open + 1, value);
        from = open + value.size();
        if (result.indexOf(QLatin1Char('{'), from) < 0)
            break;
    }
    return result;
}
