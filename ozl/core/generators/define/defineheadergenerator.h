#ifndef DEFINEHEADERGENERATOR_H
#define DEFINEHEADERGENERATOR_H

#include "abstractgenerator.h"

#include <QList>
#include <QPointer>
#include <QSaveFile>
#include <QString>

class QTextStream;

// Common frame of the two "gen_define.h" generators: the job, the file head,
// the kept user sections and every section writer. The classic stack
// (CoDefineGenerator) and the V4 stack (GenDefineGenerator) differ only in
// define names and a few rules; each writer keeps both forms side by side,
// chosen by isV4().
class DefineHeaderGenerator : public AbstractGenerator
{
    Q_OBJECT

public:
    ~DefineHeaderGenerator() override;

    bool checkOutputWritable() override;
    int start() override;

    // The lines kept from the user sections of the previous file; read by the
    // driver after the job.
    QString userSection() const { return mUserSection; }

    bool isV4() const { return mV4; }

    // Per-line element of a comma-separated GeneralSettings item; the last
    // element for lines beyond the list, the whole text without commas.
    QString getLineSetting(QString item, quint8 line);

    // Sum of a per-line list of queue sizes, or the single size.
    static QString combineLineValues(QString text);

    QString extractUserSection();
    quint32 extractGenerationCount();

    quint16 getJ1939CobCount(quint8 line);
    quint16 getCanopenCobCount(quint8 line);
    QString getNVSDefine();

public slots:
    void doJob() override;

protected:
    explicit DefineHeaderGenerator(bool v4);

    // Section writers, in the order of the job.
    bool prepareOutputFile();
    bool generateLineSettings();
    bool generateEnergyBusDefines();
    bool generateIndicationDefines();
    bool generateCanDriverDefines();
    bool generateJ1939Defines();
    bool generateCanRawDefines();
    bool generateIsoTpUdsDefines();
    bool generateVirtualObjectDefines();
    bool generateHardwareSettings();
    bool writeApplicationDefines();
    bool generateMultiProtocolCobDefines();
    bool checkUdsAuthentication();

    QPointer<QSaveFile> mOutputFile;
    QString mUserSection;
    quint32 mGenerationCount = 0;
    bool mMultiLineDefined = false;
    bool mBufferCountsDefined = false;
    bool mInhibitDefined = false;
    bool mSdoServerCountDefined = false;
    bool mSdoClientCountDefined = false;
    bool mDeviceProfilePresent = false; // V4 only
    quint8 mNodeCount = 0;              // V4 only
    bool mDynamicCanEventDefined = false;
    bool mCanFdSupported = false;

private:
    // Settings as the sections read them: missing items are empty texts,
    // texts that are no number count 0.
    QString general(const QString& item);
    QString j1939(const QString& item);
    static qint64 decimal(const QString& text);
    static quint64 cStyle(const QString& text);
    static qint64 cStyleSigned(const QString& text);

    // The classic define name, or the V4 one.
    QString name(const char* classic, const char* v4) const;
    QString outputPath() const;
    void computeDeviceProfile();
    void writeBootLoaderBufferCounts(QTextStream& out);
    void writeJ1939FeatureSwitches(QTextStream& out, bool multiLine);
    void writeJ1939CobAndBuffers(QTextStream& out, bool multiLine);
    void writeClosingBlock();
    bool finishOutputFile();
    QString bufferCountText(QString text) const;
    quint8 lineType(quint8 line);

    const bool mV4;
};

#endif // DEFINEHEADERGENERATOR_H
