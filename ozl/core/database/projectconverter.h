#ifndef PROJECTCONVERTER_H
#define PROJECTCONVERTER_H

#include <QObject>
#include <QPointer>

class ObjectDataBase;

// Rewrites settings and records that older versions stored under old names
// or in old forms. Run after a project file was opened; a second run
// changes nothing. Create it on the stack, set the database, then run
// doGenericCorrection, doCANopenCorrection and the correction of the edition.
class ProjectConverter : public QObject
{
    Q_OBJECT

public:
    explicit ProjectConverter(QObject* parent = nullptr);

    bool setDatabase(ObjectDataBase* database);

    bool doGenericCorrection();
    bool doCANopenCorrection();
    bool doEnergyBusCorrection();
    bool doJ1939Correction();
    bool doRawCANCorrection();

    // Reads text the way a C literal is read ("0x" hexadecimal, a leading 0
    // octal, else decimal); text that is no number gives 0.
    static qulonglong parseNumber(const QString& text);

private:
    QPointer<ObjectDataBase> mDatabase;
};

#endif // PROJECTCONVERTER_H
