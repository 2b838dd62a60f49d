// Each reader of the storage allocation on its own: the fuzz input is one file's text, read by
// the reader that the first byte chooses.
#include <cstdint>
#include <string>

#include "platform/Files.h"
#include "platform/Stop.h"
#include "records/Read.h"
#include "storage/Inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    auto s = std::make_unique<storage::Storal>();
    try {
        switch (data[0] % 5) {
            case 0: {
                auto f = platform::InputFile::fromText("STORAL.SPA", text);
                storage::readUsers(f, *s);
                break;
            }
            case 1: {
                auto spa = platform::InputFile::fromText("STORAL.SPA", "13201991 FEDERAL POOL            100      200    90000\n12345678 ANOTHER USER              1        2        3\n");
                storage::readUsers(spa, *s);
                auto f = platform::InputFile::fromText("STORAL.CRY", text);
                storage::readCarryover(f, *s);
                break;
            }
            case 2: {
                auto f = platform::InputFile::fromText("STORAL.UNC", text);
                storage::readUnc(f);
                break;
            }
            case 3: {
                auto f = platform::InputFile::fromText("STORAL.IND", text);
                storage::readAccounts(f, *s);
                break;
            }
            case 4: {
                auto spa = platform::InputFile::fromText("STORAL.SPA", "13201991 FEDERAL POOL            100      200    90000\n12345678EANOTHER USER              1        2        3\n");
                storage::readUsers(spa, *s);
                auto f = platform::InputFile::fromText("STORAL.USE", text);
                storage::readStorageUsed(f, *s);
                break;
            }
        }
    } catch (const records::ReadError&) {  // a field that is not a number
    } catch (const storage::Refusal&) {   // a refusal of the reader
    }  // anything else escapes: a finding
    return 0;
}
