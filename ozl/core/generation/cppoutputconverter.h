#pragma once

#include <QString>

// Makes C++ copies of the generated object dictionary ("gen_objdict.c" ->
// "gen_objdict.cpp") and of the user header ("gen_user.h" -> "gen_user.hpp",
// its declarations wrapped in an extern "C" block).
class CppOutputConverter
{
public:
    enum class Error {
        None,
        NoFolder,           // folder empty, missing or not writable
        NoObjectDictionary, // no gen_objdict.c in the folder
        CopyFailed,         // gen_objdict.cpp could not be written
        HeaderFailed        // gen_user.h could not be read or gen_user.hpp written
    };

    explicit CppOutputConverter(QString outputDirectory);

    // True when the object dictionary copy was made and, when a user header
    // exists, its C++ header was written too.
    bool convert();

    Error lastError() const;
    QString errorString() const;

    // The C++ header text for a C header's content.
    static QString wrapInExternC(const QString& header);

private:
    bool fail(Error error, const QString& text);

    QString mOutputDirectory;
    Error mError = Error::None;
    QString mErrorString;
};
