#pragma once

#include "abstractgenerator.h"
#include "objectdatabase.h"

#include <QHash>
#include <QPointer>
#include <QSaveFile>
#include <QStringList>

// What the classic and the V4 declaration generators share: they write
// "gen_extern_decl.h" (an extern declaration of every application variable
// of an SPN or raw CAN data element) and "gen_var_decl.c" (the matching
// definitions, compiled when the application defines
// OZL_USE_GENERATED_VARIABLES). The V4 differences stand beside the classic
// texts here.
class ExtDeclGeneratorBase : public AbstractGenerator
{
    Q_OBJECT

public:
    ~ExtDeclGeneratorBase() override;

    bool checkOutputWritable() override;
    int start() override;

    bool prepareOutputFiles();
    bool declareAllVariables(bool multiLine);
    // Declares and defines the record's variable once per run. `arraySuffix`
    // follows the type's own array part (a variable of a multi-source PGN);
    // without `define` only the declaration is written.
    void declareVariable(ObjectDataBase::SPN spn, const QString& arraySuffix = QString(), bool define = true);

public slots:
    void doJob() override;

protected:
    explicit ExtDeclGeneratorBase(bool v4);

    QPointer<QSaveFile> mExtDeclFile;
    QPointer<QSaveFile> mVarDeclFile;
    QStringList mDeclaredNames;

private:
    void writeGroupComment(const QString& comment, bool toVarDecl);
    int lineType(quint8 line);
    bool isJ1939Type(int type) const;
    bool isRawCanType(int type) const;

    const bool mV4;
    QString mExtText;
    // Definitions of gen_var_decl.c; an array named with an index ("abc[2]")
    // is defined with the size its highest index needs, known at the end.
    struct Definition
    {
        QString text;    // the whole line, or the part before the size
        QString arrayBase;
        QString rest;    // after the size
    };
    QList<Definition> mDefinitions;
    QHash<QString, quint64> mArraySizes;
};
