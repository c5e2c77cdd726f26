#pragma once

#include "abstractgenerator.h"

#include <QList>
#include <QString>

class CodeWriter;

// What the classic and the V4 generators of "gen_indication.h" share: the
// header that declares the application functions the project binds to the
// stack's indications statically (the settings "fct_*" and the USDO
// "*_ind_function" items; their values name the functions). One header
// serves every line; in multi-line code each prototype takes the line
// first. The stacks differ in data only (CodeForm): the prototypes, the line
// parameter, which lines count and how the USDO switches read, and the V4
// stack's section of UDS indications.
class IndicationGeneratorBase : public AbstractGenerator
{
    Q_OBJECT

public:
    // When a prototype is declared: always, or only with the USDO server or
    // client on.
    enum class Condition { Always, UsdoServer, UsdoClient };
    // Short names for the prototype tables of the stacks' forms.
    static constexpr Condition Always = Condition::Always;
    static constexpr Condition Server = Condition::UsdoServer;
    static constexpr Condition Client = Condition::UsdoClient;

    // One application function: the setting that names it, its return type
    // (with the blank before the name) and the parameters after the line's
    // (ending the prototype and its line).
    struct Prototype
    {
        const char* item;
        Condition condition;
        const char* returnType;
        const char* parameters;
    };

    // One UDS indication, declared when its guard macro is set.
    struct UdsPrototype
    {
        const char* item;
        const char* guard;
        const char* returnType;
        const char* parameters;
    };

    struct CodeForm
    {
        const char* titleSuffix;      // after the base name in the head: "" or " (V4)"
        const char* lineParameter;    // the first parameter in multi-line code
        QList<Prototype> prototypes;
        QList<UdsPrototype> udsPrototypes;  // empty: the stack has no static UDS indications
        // V4: a line that exists counts even with fewer than two objects,
        // and each counted line's "usdo_*_enabled" entry must read "1".
        bool everyExistingLine;
    };

    static QString fileName() { return QStringLiteral("gen_indication.h"); }

    bool checkOutputWritable() override;
    int start() override;

    // The lines 0 to 31 the header counts for its multi-line form.
    QList<quint8> countedLines() const;
    // Whether prototypes of the condition are declared for these lines:
    // classic, when the whole "usdo_*_enabled" value is a number other than
    // 0; V4, when the entry of a line is exactly "1".
    bool usdoOn(Condition condition, const QList<quint8>& lines) const;
    // True when at least one prototype of the CANopen table is written.
    bool hasStaticIndications() const;

    const CodeForm& form() const { return mForm; }

public slots:
    void doJob() override;

protected:
    explicit IndicationGeneratorBase(const CodeForm& form);

private:
    // The function a setting names, made a C identifier; empty when unset.
    QString functionName(const char* item) const;
    bool declared(const Prototype& prototype, const QList<quint8>& lines) const;
    void writePrototypes(CodeWriter& out, const QList<quint8>& lines, bool multiLine) const;
    void writeUdsPrototypes(CodeWriter& out, bool multiLine) const;

    const CodeForm& mForm;
};
