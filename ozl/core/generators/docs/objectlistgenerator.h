#pragma once

#include "docgeneratorbase.h"
#include "projectsnapshot.h"

#include <QStringList>

// Common job of the CSV and ICSV object lists: a header, then the rows of
// every object of the line in ascending order, with a blank separator line
// where the list enters the manufacturer (0x2000) and the device profile
// (0x6000) segments.
class ObjectListGenerator : public DocGeneratorBase
{
    Q_OBJECT

public:
    void doJob() override;

    // The field as it reads back as one field: quoted (inner quotes doubled)
    // when it holds a comma, a quote, a line break or surrounding blanks.
    static QString csvField(const QString& text);
    static void writeField(CodeWriter& out, QStringView text);

    // The value column: the stored default re-written in decimal when it
    // parses as a number of the data type; `wide` parses the 64-bit integer
    // types as 64 bits (CSV), else as 32 bits (ICSV).
    static QString valueColumn(quint16 dataType, const QString& stored, bool wide);
    // "ManagedVariable", "ManagedConst", "Variable", "VirtualObject"; empty
    // for any other code.
    static QString implementationWord(quint8 implementation);
    // Number of separator lines before `index`; `previous` < 0 for the first.
    static int separatorLines(int previous, quint16 index);

protected:
    virtual void writeHeader() = 0;
    virtual void writeObjectRows(quint16 index) = 0;
    // Writes one finished row.
    void writeRow(const QStringList& fields);
    // A row written field by field as the fields are made, as writeRow()
    // writes them; the line ends with the row.
    class Row
    {
    public:
        explicit Row(CodeWriter& out) : mOut(out) {}
        ~Row();
        Row(const Row&) = delete;
        Row& operator=(const Row&) = delete;
        Row& operator<<(QStringView field);
        Row& operator<<(QLatin1String field);
        // The number as cHex() writes it: "0x" and at least `width` digits.
        Row& hex(quint64 value, int width);
        // The number in decimal.
        Row& number(qint64 value);
        // `count` empty fields.
        Row& skip(int count);

    private:
        void separate()
        {
            if (!mFirst)
                mOut << ',';
            mFirst = false;
        }

        CodeWriter& mOut;
        bool mFirst = true;
    };
    static QString yesNo(bool value);
    // The records of the line, read once per job.
    const ProjectSnapshot::Line& lineRows() const { return mRows.line(mNode); }

private:
    ProjectSnapshot mRows;
};
