// flowac-diff on two results files: the fuzz input is both texts, the first ending at the first
// line "@@" (the second is the first where there is none, so that a seed compares a file with
// itself), compared and reported as text and as CSV. A file the tool refuses is DiffError;
// anything else that escapes is a finding, and so is a file found to differ from itself.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Diff.h"
#include "records/Read.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string all(reinterpret_cast<const char*>(data), size);
    const std::size_t cut = all.find("\n@@\n");
    const std::string a = cut == std::string::npos ? all : all.substr(0, cut + 1);
    const std::string b = cut == std::string::npos ? all : all.substr(cut + 4);
    try {
        const diff::Comparison c = diff::compareResults("a/FLOWAC.NAL", a, "b/FLOWAC.NAL", b, {});
        (void)diff::textReport(c);
        (void)diff::csvReport(c);
        if (cut == std::string::npos && !c.same()) std::abort();  // a file against itself
    } catch (const diff::DiffError&) {
    } catch (const records::ReadError&) {
    }
    return 0;
}
