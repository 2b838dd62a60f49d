// The tools' reader of a results file (formats::flow::ResultsReader) on its own: the fuzz input is
// the file's text, read line by line with each day held against the file's first day, as
// flowac-diff, flowac-carry, storal-use, flowac-view and flowac-archive read it. Every problem
// goes to the sink; anything else that escapes is a finding.
#include <cstdint>
#include <string>
#include <string_view>

#include "formats/flow/ResultsReader.h"
#include "records/Problems.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    records::CollectingSink sink;
    formats::flow::ResultsReader reader("FLOWAC.NAL", sink);
    formats::flow::ResultRecord record;
    std::size_t at = 0;
    int lineNo = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (reader.read(line, ++lineNo, record)) {
            // A record read is whole: its values can be taken by its type.
            switch (record.frame.type) {
                case 'D': (void)record.diversion(); break;
                case 'R': (void)record.reservoir(); break;
                case 'F': (void)record.reach(); break;
                case 'M': (void)record.system(); break;
                default: break;
            }
        }
        at = end + 1;
    }
    reader.finish();
    return 0;
}
