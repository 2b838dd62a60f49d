// storal-use's reading of a results file: the fuzz input is the file's text, its first line the
// day ("2025191"; empty: October 31, the tool's default), read as the tool reads it and made
// into STORAL.USE and STORAL.IND with a fixed user list and accounts file. A file the tool
// refuses is UseError or ReadError; anything else that escapes is a finding.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "StoralUse.h"
#include "platform/Files.h"
#include "records/Read.h"

namespace {

constexpr const char* users =
    "13201991 FEDERAL POOL            100      200    90000\n12345678 ANOTHER USER              1        2        3\n"
    "       0\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string all(reinterpret_cast<const char*>(data), size);
    const std::size_t nl = all.find('\n');
    if (nl == std::string::npos || nl > 12) return 0;
    std::optional<int> day;
    if (nl > 0) day = std::atoi(all.substr(0, nl).c_str());
    platform::InputFile nal = platform::InputFile::fromText("FLOWAC.NAL", all.substr(nl + 1));
    try {
        const storaluse::SeasonResults season = storaluse::readSeason(nal, day);
        platform::InputFile spa = platform::InputFile::fromText("STORAL.SPA", users);
        std::vector<storaluse::User> missing;
        (void)storaluse::storageUseFile(storaluse::readUsers(spa), season, missing);
    } catch (const storaluse::UseError&) {
    } catch (const records::ReadError&) {
    } catch (const platform::FileError&) {
    }
    return 0;
}
