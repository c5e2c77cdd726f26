#ifndef XMLERRORTEXT_H
#define XMLERRORTEXT_H

#include <QCoreApplication>
#include <QXmlStreamReader>

// The stream reader's error text with the place where it stopped.
inline QString xmlErrorText(const QXmlStreamReader& xml)
{
    return QCoreApplication::translate("XmlImport", "%1 (line %2, column %3)")
        .arg(xml.errorString())
        .arg(xml.lineNumber())
        .arg(xml.columnNumber());
}

#endif // XMLERRORTEXT_H
