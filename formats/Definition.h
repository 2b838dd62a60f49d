// What names a record layout of a file: the file, the record it describes, its layout and the
// names of its values, so that a tool can list every layout the programs read and write.
#pragma once

#include <string>
#include <string_view>

#include "records/Layout.h"

namespace formats {

struct Definition {
    std::string_view file;    // FLOWAC.DPL
    std::string_view record;  // diversion
    const records::Layout& layout;
    // The names of the record's first values, blank-separated, as its struct names them (a run
    // of A fields is one value); empty for a group of like values.
    std::string_view fields = {};
};

// A text field written as the file holds it: left-justified and padded with blanks to w
// (the writer right-justifies a short text, as output of an A field does).
inline std::string padded(std::string_view text, std::size_t w) {
    std::string t(text.substr(0, w));
    t.resize(w, ' ');
    return t;
}

}  // namespace formats
