#include "base/Sha256.h"

// The one-shot digest of the EVP layer loads OpenSSL's configuration, fetches the algorithm from a
// provider and registers a clean-up at exit: most of the work of a hook process that hashes one
// session id. The plain SHA-256 functions need none of it, and give the same digest.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/sha.h>

namespace orvane {

std::string Sha256::hex(std::string_view bytes)
{
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256_CTX context;
    SHA256_Init(&context);
    SHA256_Update(&context, bytes.data(), bytes.size());
    SHA256_Final(digest, &context);
    static constexpr char digits[] = "0123456789abcdef";
    std::string text(2 * SHA256_DIGEST_LENGTH, '0');
    for (std::size_t index = 0; index < SHA256_DIGEST_LENGTH; ++index) {
        text[2 * index] = digits[digest[index] >> 4];
        text[2 * index + 1] = digits[digest[index] & 0x0f];
    }
    return text;
}

} // namespace orvane
