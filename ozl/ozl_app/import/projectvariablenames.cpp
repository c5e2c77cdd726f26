/*
 * Gathers the variable names used in a project into one set and hands out new names that differ
 * from all of them. The project is read once, in the constructor; afterwards only claim() extends
 * the set.
 */
#include "import/projectvariablenames.h"

#include "j1939dbcimporter.h"
#include "objectdatabase.h"
#include "projectsnapshot.h"

ProjectVariableNames::ProjectVariableNames(ObjectDataBase& project)
{
    const auto take = [this](const QString& name) {
        const QString trimmed = name.trimmed();
        if (!trimmed.isEmpty())
            mTaken.insert(trimmed);
    };
    for (const quint8 line : project.getNodes()) {
        ProjectSnapshot rows;
        // A line whose rows cannot be read contributes no names.
        if (!project.getLineRows(line, ProjectSnapshot::AllLineParts, rows))
            continue;
        const ProjectSnapshot::Line& records = rows.line(line);
        for (auto sub = records.subs.cbegin(); sub != records.subs.cend(); ++sub)
            take(sub->varname);
        for (const QList<ProjectSnapshot::SpnRow>& group : records.spns) {
            for (const ProjectSnapshot::SpnRow& spn : group)
                take(spn.data.varname);
        }
        for (const QList<ProjectSnapshot::ElementRow>& frame : records.elements) {
            for (const ProjectSnapshot::ElementRow& element : frame)
                take(element.data.varname);
        }
    }
}

QString ProjectVariableNames::claim(const QString& name)
{
    const QString base = DBCImporter::makeVariableName(name);
    QString candidate = base;
    // The number is appended to the base, not to the last candidate: with "Speed" and "Speed_2"
    // taken, the base "Speed" gives "Speed_3".
    for (int number = 2; mTaken.contains(candidate); ++number)
        candidate = base + QLatin1Char('_') + QString::number(number);
    mTaken.insert(candidate);
    return candidate;
}
