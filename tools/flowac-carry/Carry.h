// flowac-carry: the carried-over files FLOWAC.ALD, FLOWAC.ALR and FLOWAC.ALM of one date, taken
// from a results file FLOWAC.NAL, so that a run whose day 4 is that date can start from them.
#pragma once

#include <iosfwd>
#include <stdexcept>
#include <string>

#include "platform/Files.h"

namespace carry {

// A results file or a command line that cannot give the carried-over files; the message names
// the file and the line where there is one.
class CarryError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The text of the three carried-over files of one date.
struct CarriedFiles {
    std::string ald, alr, alm;
    int diversions = 0, reservoirs = 0;
};

// The records of `dateKey` in the results file: one ALD record per D record (diversion number,
// date key, storage used to date, storage remaining), the R records and the three M records as
// they stand. Throws CarryError (or records::ReadError for an unreadable field).
CarriedFiles carriedFiles(platform::InputFile& nal, int dateKey);

// Writes FLOWAC.ALD, FLOWAC.ALR and FLOWAC.ALM into `folder`. None may exist yet: an existing
// one is left untouched and nothing is written. Throws CarryError.
void writeCarriedFiles(const CarriedFiles& files, const std::string& folder);

// The command: flowac-carry RESULTS DATEKEY FOLDER. Returns the exit status (0 done, 1 error).
int run(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

}  // namespace carry
