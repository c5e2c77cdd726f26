/*
 * Records the messages of a run in one list in order of arrival, so that a test can search them
 * for content and sequence or react to each one through a callback.
 */
#pragma once

#include "outputhandlerbase.h"

#include <QRegularExpression>
#include <QStringList>

#include <functional>

// Collects every message of a run; raw texts are marked with a leading "raw:".
class TestOutputHandler : public OutputHandlerBase
{
public:
    void appendLogging(QVariant message) override
    {
        messages << message.toString();
        // Called after the append, so a callback that looks into messages already finds this one.
        // For raw texts it gets the text without the mark.
        if (onMessage)
            onMessage(message.toString());
    }
    void appendLoggingRaw(QVariant text) override
    {
        messages << QStringLiteral("raw:") + text.toString();
        if (onMessage)
            onMessage(text.toString());
    }
    QString getLogging() override
    {
        QString text;
        for (const QString& m : messages) {
            QString plain = m;
            // Strips tags from a copy, so <b>done</b> reads as done while the stored message keeps
            // its markup.
            plain.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
            text += plain + QLatin1Char('\n');
        }
        return text;
    }

    int indexOf(const QString& text, int from = 0) const
    {
        for (int i = from; i < messages.size(); ++i) {
            if (messages.at(i) == text)
                return i;
        }
        return -1;
    }
    // Returns -1 when nothing matches. Passing a found index plus 1 as from checks that another
    // message came later.
    int indexContaining(const QString& text, int from = 0) const
    {
        for (int i = from; i < messages.size(); ++i) {
            if (messages.at(i).contains(text))
                return i;
        }
        return -1;
    }
    int countContaining(const QString& text) const
    {
        int n = 0;
        for (const QString& m : messages)
            n += m.contains(text) ? 1 : 0;
        return n;
    }

    QStringList messages;
    std::function<void(const QString&)> onMessage;
};
