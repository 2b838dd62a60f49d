// flowac-check over a folder: the fuzz input is a bundle of files (Bundle.h) written into a
// working folder, a file whose text is "@@FOLDER" made a folder of that name instead, and read as
// the checker reads a run's folder; the checks of the flow-accounting folder (the legacy build's
// limits when the bundle holds a file "legacy") or, when it holds STORAL.SPA, of the storage
// allocation's, with the console answers of "answers". Anything that escapes the checker, or a
// report it cannot write, is a finding. (A FIFO or device is left out: the reading of those is
// tried by the robustness catalogue.)
#include <cstdint>
#include <sys/stat.h>

#include "Bundle.h"
#include "Check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Files files = fuzz::unbundle(data, size);
    fuzz::Files texts;
    std::vector<std::string> folders;
    for (const auto& [name, text] : files) {
        if (name.find('/') != std::string::npos || name == "." || name == "..") continue;
        if (text == "@@FOLDER\n" || text == "@@FOLDER") folders.push_back(name);
        else texts[name] = text;
    }
    fuzz::enterWorkDir(texts);
    for (const std::string& f : folders) ::mkdir(f.c_str(), 0755);
    check::Options o;
    o.legacy = files.count("legacy") > 0;
    o.storal = files.count("STORAL.SPA") > 0;
    if (auto a = files.find("answers"); a != files.end()) o.answers = a->second;
    const check::Files read = check::readFiles(".", o.storal ? check::storalInputs : check::flowInputs);
    std::vector<check::Finding> found = o.storal ? check::checkStoral(read, o) : check::checkFlow(read, o);
    check::sortFindings(found);
    (void)check::textReport(found, "");
    (void)check::jsonReport(found, "");
    (void)check::countsLine(found);
    fuzz::leaveWorkDir();
    return 0;
}
