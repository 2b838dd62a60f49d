// flowac-carry: the carried-over files FLOWAC.ALD, FLOWAC.ALR and FLOWAC.ALM of one date, taken
// from a results file FLOWAC.NAL, so that a run whose day 4 is that date can start from them.
#pragma once

#include <iosfwd>
#include <stdexcept>
#include <string>
#include <vector>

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

// Writes FLOWAC.ALD, FLOWAC.ALR and FLOWAC.ALM into `folder`, each beside its name first and then
// put in place. None may exist yet, or with `replaceEmpty` only as an empty file (a file with
// records is never replaced): otherwise every file is left untouched and nothing is written.
// Returns the names of the empty files replaced. Throws CarryError or platform::FileError.
std::vector<std::string> writeCarriedFiles(const CarriedFiles& files, const std::string& folder,
                                           bool replaceEmpty = false);

// The date key of day 4 of the run whose flow file this is: its fourth day (the records of a
// day share their date). Throws CarryError when the file holds fewer than four days.
int dayFour(platform::InputFile& hsf);

// The command: flowac-carry [--replace] RESULTS [DATE] FOLDER. Without DATE the day is day 4 of
// FOLDER/FLOWAC.HSF; a DATE given must be that day where FOLDER has a FLOWAC.HSF. Returns the
// exit status (0 done, 1 error, 2 wrong command line).
int run(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

}  // namespace carry
