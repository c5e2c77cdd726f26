/*
 * Wraps QJSEngine in a table of plain functions working on an opaque handle, so that the loading
 * side resolves a single exported name and needs no QML headers.
 */
#include "scriptengine.h"

#include <QJSEngine>
#include <QJSValue>

namespace {

void* create()
{
    return new QJSEngine;
}

void destroy(void* engine)
{
    delete static_cast<QJSEngine*>(engine);
}

void setInterrupted(void* engine, bool interrupted)
{
    static_cast<QJSEngine*>(engine)->setInterrupted(interrupted);
}

void evaluate(void* handle, const QString& program, ScriptValue* result, bool* interrupted)
{
    QJSEngine* engine = static_cast<QJSEngine*>(handle);
    // A flag that the watchdog set too late for the previous evaluation would otherwise stop this
    // one.
    engine->setInterrupted(false);
    const QJSValue value = engine->evaluate(program, QString(), 1);
    *interrupted = engine->isInterrupted();
    // Cleared only after it was read, and before toString, which may run script code itself.
    engine->setInterrupted(false);
    result->error = value.isError();
    result->text = value.toString();
    result->unsignedValue = value.toUInt();
}

const ScriptEngineInterface kInterface{kScriptEngineInterfaceVersion, create, destroy, setInterrupted, evaluate};

} // namespace

extern "C" Q_DECL_EXPORT const ScriptEngineInterface* tarrowScriptEngine()
{
    return &kInterface;
}
