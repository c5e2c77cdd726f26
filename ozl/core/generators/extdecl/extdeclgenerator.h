#pragma once

#include "abstractgenerator.h"
#include "codewriter.h"
#include "nametable.h"
#include "objdict/objdictgeneratorbase.h"
#include "objdict/objdictmodel.h"
#include "objectdatabase.h"
#include "projectsnapshot.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>

// "gen_extern_decl.h" (an extern declaration of every application variable
// of an SPN or raw CAN data element, and of the CANopen objects when the
// multi-protocol file holds their tables) and "gen_var_decl.c" (the matching
// definitions, compiled when the application defines
// OZL_USE_GENERATED_VARIABLES), for the classic or the V4 stack. What the
// two stacks do differently is a row of StackForm.
class ExtDeclGenerator : public AbstractGenerator
{
    Q_OBJECT

public:
    struct StackForm
    {
        ProjectOptions::Stack stack;
        const char* variantTag;       // after the version in the file heads
        bool projectMultiLine;        // the project's multi-line setting counts
        int lineLimit;                // lines from this id on are not declared
        bool coreDataTypes;           // core_datatype.h whatever the project says
        bool safetyPgns;              // safety PGNs declared, but not defined
        bool multiSourceArrays;       // a variable of a multi-source PGN is an array per source
    };
    static const StackForm& form(ProjectOptions::Stack stack);

    explicit ExtDeclGenerator(ProjectOptions::Stack stack);
    ~ExtDeclGenerator() override;

    bool checkOutputWritable() override;
    int start() override;

public slots:
    void doJob() override;

private:
    // gen_var_decl.c is written at the end: an array named with an index
    // ("abc[2]") is defined with the size its highest index needs. Its text
    // is collected in mVarText but for these sizes, which go at `at` (a
    // byte position in the text).
    struct ArraySize
    {
        qsizetype at = 0;
        QString base;
    };

    void writeHeads(CodeWriter& ext);
    void declareAllVariables(CodeWriter& ext, bool multiLine);
    void declarePgnVariables(CodeWriter& ext, const ProjectSnapshot::Line& rows, quint8 direction);
    void declareCanIdVariables(CodeWriter& ext, const ProjectSnapshot::Line& rows, quint8 direction);
    // The application variables of the line's objects that the object
    // dictionary tables point to.
    void declareObjectVariables(CodeWriter& ext, quint8 line);
    // Declares and defines the record's variable once per run. `arraySuffix`
    // follows the type's own array part (a variable of a multi-source PGN);
    // without `define` only the declaration is written.
    void declareVariable(CodeWriter& ext, const ObjectDataBase::SPN& spn, const QString& arraySuffix, bool define);
    // Declares (and with `define` defines) `name` of the C type `type` once
    // per run; `arrayPart` follows the name (in the declaration
    // `externArrayPart` when it is given). A name with an index ("abc[2]")
    // declares the array; names of members, addresses or calls nothing.
    void declareName(CodeWriter& ext, const QString& type, const QString& name, const QString& arrayPart,
                     const QString& comment, bool define, const QString* externArrayPart = nullptr);
    void writeGroupComment(CodeWriter& ext, const QString& comment, bool toVarDecl);
    void writeVarDecl(CodeWriter& var) const;
    // The C type of a data type's variable, and whether it is a string's.
    struct WrittenType
    {
        QString name;
        bool isString = false;
    };
    const WrittenType& writtenTypeOf(quint16 dataType);

    const StackForm& mForm;
    NameTable<bool> mDeclaredNames;
    CodeWriter mVarText;
    QList<ArraySize> mArrayDefinitions;
    QHash<QString, quint64> mArraySizes;
    QHash<quint16, WrittenType> mWrittenTypes;
    // The application variables of the objects (of all lines, a line's in
    // the order of its objects), when the multi-protocol file holds their
    // tables.
    std::shared_ptr<const ObjDictGeneratorBase::NamedVariables> mObjectVariables;
    // The comment being made: one buffer for all of them.
    QString mComment;
};
