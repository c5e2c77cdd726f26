#include "sha256.h"

#include <QString>

#ifdef OZL_OPENSSL_SHA
#include <openssl/evp.h>
#else
#include <QCryptographicHash>
#endif

struct Sha256::State
{
#ifdef OZL_OPENSSL_SHA
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    ~State() { EVP_MD_CTX_free(context); }
#else
    QCryptographicHash hash{QCryptographicHash::Sha256};
#endif
};

Sha256::Sha256()
    : mState(std::make_unique<State>())
{
#ifdef OZL_OPENSSL_SHA
    EVP_DigestInit_ex(mState->context, EVP_sha256(), nullptr);
#endif
}

Sha256::~Sha256() = default;

void Sha256::addData(QByteArrayView data)
{
#ifdef OZL_OPENSSL_SHA
    EVP_DigestUpdate(mState->context, data.data(), size_t(data.size()));
#else
    mState->hash.addData(data);
#endif
}

QString Sha256::hexResult()
{
#ifdef OZL_OPENSSL_SHA
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(mState->context, digest, &length);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest), int(length)).toHex());
#else
    return QString::fromLatin1(mState->hash.result().toHex());
#endif
}
