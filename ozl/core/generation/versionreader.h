#pragma once

#include <QObject>
#include <QString>

// Reads the tool version that a feature-information file of a protocol stack
// installation requires (its element "required_tool_version").
class VersionReader : public QObject
{
    Q_OBJECT

public:
    explicit VersionReader(QObject* parent = nullptr);

    // Stores `path` when a file exists there; false leaves the file unchanged.
    bool setFile(QString path);
    // The text of the first "required_tool_version" element, untrimmed;
    // "0.0" when the file cannot be read or parsed or has no such element.
    QString getRequiredToolVersion();

private:
    QString mFileName;
};
