/*
 * Computes the SHA-256 of a byte string as hex text, through CNG on Windows and libcrypto
 * elsewhere. Both builds of sha256Hex fill a local buffer with the raw digest and pass it to the
 * shared hex helper, so the text has the same form on either system. When the system library
 * fails, the caller gets an ArchiveError and no digest.
 */
#include "Sha256.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "Archive.h"

#ifdef _WIN32
#include <windows.h>
#include <bcrypt.h>
#else
#include <openssl/evp.h>
#endif

namespace archive {

namespace {

std::string hex(const unsigned char* digest, std::size_t n) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(2 * n);
    for (std::size_t i = 0; i < n; ++i) {
        // The high half of the byte comes first: 0xba gives 'b' (11), then 'a' (10).
        out += digits[digest[i] >> 4];
        out += digits[digest[i] & 15];
    }
    return out;
}

}  // namespace

#ifdef _WIN32

std::string sha256Hex(std::string_view bytes) {
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    if (!BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0)))
        throw ArchiveError("SHA-256 failed: the system's SHA-256 provider cannot be opened");
    BCRYPT_HASH_HANDLE hash = nullptr;
    unsigned char digest[32];
    bool ok = BCRYPT_SUCCESS(BCryptCreateHash(algorithm, &hash, nullptr, 0, nullptr, 0, 0));
    // BCryptHashData takes at most 4 GiB - 1 at a time.
    for (std::size_t done = 0; ok && done < bytes.size();) {
        const ULONG n = static_cast<ULONG>(
            std::min<std::size_t>(bytes.size() - done, std::numeric_limits<ULONG>::max()));
        ok = BCRYPT_SUCCESS(BCryptHashData(
            hash, reinterpret_cast<PUCHAR>(const_cast<char*>(bytes.data() + done)), n, 0));
        done += n;
    }
    ok = ok && BCRYPT_SUCCESS(BCryptFinishHash(hash, digest, sizeof digest, 0));
    // Both handles are released before the throw below, since no destructor does it.
    if (hash) BCryptDestroyHash(hash);
    BCryptCloseAlgorithmProvider(algorithm, 0);
    if (!ok) throw ArchiveError("SHA-256 failed");
    return hex(digest, sizeof digest);
}

#else

std::string sha256Hex(std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &n, EVP_sha256(), nullptr) != 1)
        throw ArchiveError("SHA-256 failed");
    return hex(digest, n);
}

#endif

}  // namespace archive
