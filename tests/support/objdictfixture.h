#pragma once

// Small CANopen projects for the object dictionary tests, built through
// ObjectDataBase's API, and the files a compile of gen_objdict.c needs
// beside the stack stub.

#include "objectdatabase.h"

#include <QList>
#include <QString>

namespace ObjDictFixture {

using Record = ObjectDataBase::SUBINDEX_DATA_T;

// A sub-object record: a managed variable of the type with the default
// value; the chained calls change one property each.
struct Sub
{
    quint8 subIndex = 0;
    Record record;

    Sub(quint8 subIndex, quint16 type, const QString& access, const QString& value);
    Sub& constant();                       // Managed Const
    Sub& variable(const QString& name);    // application variable
    Sub& virtualObject();
    Sub& sized(quint32 size);
    Sub& limits(const QString& low, const QString& high);
    Sub& mappable();
    Sub& shared();
    Sub& stored();
};

bool addObject(ObjectDataBase& db, quint8 line, quint16 index, int objectCode, const QList<Sub>& subs);

// The fixture line: 0x1000, 0x1001, 0x1017, 0x1018 (RECORD), the device
// name as a Managed Const VISIBLE_STRING (0x1008), an ARRAY of five alike
// UNSIGNED8 (0x2000), an application variable (0x2100), a RECORD with
// mixed types, limits, strings and 64-bit values (0x2200) and a DOMAIN
// (0x2300).
bool buildLine(ObjectDataBase& db, quint8 line);

// The project around it: line 0 (and line 1 when `lines` is 2) of type
// CANopen, string defaults, initialised variables, an application header
// and one static indication function.
bool buildProject(ObjectDataBase& db, int lines = 1);

// Runs the generator of gen_objdict.c (the CAM11/CAM21 SDO server with
// `cam`) on line 0 as the generation run does; its error text.
QString runGenerator(ObjectDataBase& db, const QString& folder, bool v4, bool cam = false);

// Runs the generator of gen_extern_decl.h on the project as the
// generation run does; its error text.
QString runDeclarations(ObjectDataBase& db, const QString& folder, bool v4);

// Writes stand-ins of gen_define.h and gen_indication.h and the
// application header of the fixture into `folder`; with the project, also
// its gen_extern_decl.h. gen_define.h holds what the project asks of the
// stack: the multi-line form for more than one line (or "generateML"),
// CAN FD and the form of the init structures.
bool writeCompileHeaders(const QString& folder, bool v4, ObjectDataBase& db);
// The headers of a single-line project without CAN FD and the new init
// structures.
bool writeCompileHeaders(const QString& folder, bool v4);
// `multiLines` 0: single-line; `extra` goes into gen_define.h.
bool writeCompileHeaders(const QString& folder, bool v4, int multiLines, bool canFd, bool newInit,
                         const QByteArray& extra = QByteArray());

} // namespace ObjDictFixture
