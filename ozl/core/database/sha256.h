#ifndef SHA256_H
#define SHA256_H

#include <QByteArray>
#include <QByteArrayView>

#include <memory>

// SHA-256 for the file hash of a project, from OpenSSL's libcrypto when the
// build found it (several times faster than QCryptographicHash on large
// projects), else from QCryptographicHash. Both give the same digest.
class Sha256
{
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void addData(QByteArrayView data);
    // The digest as 64 lower-case hexadecimal characters.
    QString hexResult();

private:
    struct State;
    std::unique_ptr<State> mState;
};

#endif // SHA256_H
