#pragma once

// A whole generation run of a project as the console program starts it:
// without the EDS checker and the progress dialog, the messages collected.
//
//   const QString log = GenerationRun::run(db, folder);   // the check switched off

#include "generatormainhandler.h"
#include "maskedoutput.h"
#include "objectdatabase.h"
#include "outputhandlerbase.h"
#include "projectbuilder.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QString>

#include <algorithm>
#include <functional>

namespace GenerationRun {

class CollectingOutput : public OutputHandlerBase
{
public:
    void appendLogging(QVariant message) override { mText += message.toString() + QLatin1Char('\n'); }
    QString getLogging() override { return mText; }

private:
    QString mText;
};

// The run's messages, one a line.
inline QString run(ObjectDataBase& db, const QString& folder, bool disableCheck = true)
{
    CollectingOutput output;
    GeneratorMainHandler handler(&output, nullptr);
    handler.setProjectData(&db, folder, QStringLiteral("fixture"));
    handler.setSkipEdsCheck(true);
    handler.setHideProgress(true);
    handler.generate(disableCheck);
    return output.getLogging();
}

// A run's log and the files in its folder, dates and the folder masked.
struct MaskedRun
{
    QString log;
    QMap<QString, QByteArray> files;
    // The transmit PGN 60928 of each line after the run, one SPN a line.
    QString claims;
};

// The address claim rows of every line as the project holds them.
inline QString claimRows(ObjectDataBase& db)
{
    constexpr quint32 claimPgn = 60928;
    constexpr quint8 transmit = ObjectDataBase::DirectionTransmit;
    QString text;
    for (const quint8 line : db.getNodes()) {
        ObjectDataBase::PGN pgn;
        if (!db.getPGNData(line, claimPgn, transmit, pgn))
            continue;
        text += QStringLiteral("line %1: %2 | %3 | %4\n").arg(line).arg(pgn.name, pgn.desc).arg(pgn.priority);
        for (const quint32 number : db.getSPNs(line, claimPgn, transmit)) {
            ObjectDataBase::SPN spn;
            db.getSPNData(line, claimPgn, transmit, number, spn);
            text += QStringLiteral("  %1 %2 pos %3 type %4 bit %5 default %6\n")
                        .arg(number)
                        .arg(spn.name)
                        .arg(spn.pos)
                        .arg(spn.datatype)
                        .arg(spn.bitposition)
                        .arg(spn.defaultvalue);
        }
    }
    return text;
}

inline QByteArray maskedIn(const QByteArray& text, const QString& folder)
{
    return MaskedOutput::masked(QString::fromUtf8(text).replace(folder, QStringLiteral("<folder>")).toUtf8());
}

// A run with at most `aheadLimit` generators ahead of their turn (0: one
// after another), the checks switched off.
inline MaskedRun runMasked(ObjectDataBase& db, const QString& folder, int aheadLimit)
{
    MaskedRun result;
    CollectingOutput output;
    GeneratorMainHandler handler(&output, nullptr);
    handler.mAheadLimit = aheadLimit;
    handler.setProjectData(&db, folder, QStringLiteral("fixture"));
    handler.setSkipEdsCheck(true);
    handler.setHideProgress(true);
    handler.generate(true);
    result.log = QString::fromUtf8(maskedIn(output.getLogging().toUtf8(), folder));
    result.claims = claimRows(db);
    for (const QString& name : QDir(folder).entryList(QDir::Files, QDir::Name)) {
        QFile file(folder + QLatin1Char('/') + name);
        if (file.open(QIODevice::ReadOnly))
            result.files.insert(name, maskedIn(file.readAll(), folder));
    }
    return result;
}

// The same for a project `build` makes in a database of its own.
inline MaskedRun runMasked(const std::function<void(ProjectBuilder&)>& build, const QString& folder, int aheadLimit)
{
    ObjectDataBase db;
    ProjectBuilder builder(db);
    build(builder);
    if (!builder.ok())
        return { QStringLiteral("project not built: ") + builder.error(), {}, {} };
    return runMasked(db, folder, aheadLimit);
}

// "name line N: expected "...", got "..."" for the first line that differs.
inline QString firstDifference(const QString& name, const QByteArray& expected, const QByteArray& actual)
{
    const QList<QByteArray> want = expected.split('\n');
    const QList<QByteArray> got = actual.split('\n');
    for (int i = 0; i < std::max(want.size(), got.size()); ++i) {
        const QByteArray a = want.value(i);
        const QByteArray b = got.value(i);
        if (a != b)
            return QStringLiteral("%1 line %2: expected \"%3\", got \"%4\"").arg(name).arg(i + 1).arg(QString::fromUtf8(a), QString::fromUtf8(b));
    }
    return name;
}

} // namespace GenerationRun
