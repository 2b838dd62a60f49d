// The SHA-256 of the archive's files, in lower-case hex: from the system's own hashing
// library (libcrypto on Linux, the CNG primitives of bcrypt.dll on Windows).
#pragma once

#include <string>
#include <string_view>

namespace archive {

// The 64 hex digits of the SHA-256 of bytes; throws ArchiveError when the system cannot hash.
std::string sha256Hex(std::string_view bytes);

}  // namespace archive
