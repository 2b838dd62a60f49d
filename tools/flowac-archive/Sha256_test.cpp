// The archive's SHA-256 (libcrypto on Linux, bcrypt.dll on Windows) on the standard's own test
// messages, so that both builds name a stored file by the same digest.
#include "Sha256.h"

#include <gtest/gtest.h>

#include <string>

namespace archive {
namespace {

TEST(Sha256, DigestsOfTheStandardsTestMessages) {
    const struct {
        const char* what;
        std::string bytes;
        const char* hex;
    } cases[] = {
        {"empty", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"two blocks", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"a million a's", std::string(1000000, 'a'),
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
        {"a NUL byte and CR LF", std::string("\0\r\n", 3),
         "5016d27e02b85de4602313289699acbf145b3b1e47d8f94320cce8ded4a6ceef"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(sha256Hex(c.bytes), c.hex);
    }
}

}  // namespace
}  // namespace archive
