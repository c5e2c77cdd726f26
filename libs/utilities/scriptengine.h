#pragma once

#include <QString>
#include <QtGlobal>

// The script engine lives in a module of its own (libTarrowScript.so beside
// libTarrow.so), loaded on the first evaluation, so that a program that
// evaluates no expression never loads the QML engine and the network and
// security libraries it brings.

// The result of one evaluation.
struct ScriptValue
{
    bool error = false;   // an exception, a syntax error or an interruption
    QString text;         // the value as a script text ("Error: ..." for an error)
    quint32 unsignedValue = 0;  // the value converted to a 32-bit unsigned number
};

// What the module exports under the name "tarrowScriptEngine".
struct ScriptEngineInterface
{
    int version;
    void* (*create)();
    void (*destroy)(void* engine);
    // Thread-safe: called by the watchdog while an evaluation runs.
    void (*setInterrupted)(void* engine, bool interrupted);
    // Evaluates program; `interrupted` tells whether the evaluation was cut off.
    void (*evaluate)(void* engine, const QString& program, ScriptValue* result, bool* interrupted);
};

constexpr int kScriptEngineInterfaceVersion = 1;
