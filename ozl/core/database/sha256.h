#ifndef SHA256_H
#define SHA256_H

#include <QByteArray>
#include <QByteArrayView>

#include <memory>

// SHA-256 for the file hash of a project. Where the processor has the SHA
// instructions they compute it directly; else OpenSSL's libcrypto does, when
// the build found it (loaded on first use, several times faster than
// QCryptographicHash on large projects); else QCryptographicHash. All give
// the same digest.
class Sha256
{
public:
    enum class Engine { Best, Processor, Crypto, Portable };
    // Whether the engine can run here (Best and Portable always can).
    static bool available(Engine engine);

    explicit Sha256(Engine engine = Engine::Best);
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
