// flowac-carry's reading of a results file: the fuzz input is the file's text, its first line
// the date to carry over ("2025107"; none: the file's fourth day's key, as in the seeds), the
// three files made of that day's records. A file the tool refuses is CarryError or ReadError;
// anything else that escapes is a finding, and so is a carried file without its line ends.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Carry.h"
#include "platform/Files.h"
#include "records/Read.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string all(reinterpret_cast<const char*>(data), size);
    const std::size_t nl = all.find('\n');
    if (nl == std::string::npos || nl > 12) return 0;
    char* end = nullptr;
    const std::string first = all.substr(0, nl);
    const long date = std::strtol(first.c_str(), &end, 10);
    if (end == first.c_str()) return 0;
    platform::InputFile nal = platform::InputFile::fromText("FLOWAC.NAL", all.substr(nl + 1));
    try {
        const carry::CarriedFiles f = carry::carriedFiles(nal, static_cast<int>(date));
        for (const std::string* t : {&f.ald, &f.alr, &f.alm})
            if (!t->empty() && t->back() != '\n') std::abort();
    } catch (const carry::CarryError&) {
    } catch (const records::ReadError&) {
    } catch (const platform::FileError&) {
    }
    return 0;
}
