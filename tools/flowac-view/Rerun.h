// The accounting of a run re-run in memory from its working folder's inputs, to tell what the
// results file cannot: which rights were cut, on which days, and where the natural flow of a
// reach never ran out. Nothing is written.
#pragma once

#include <string>

#include "Season.h"
#include "network/Profile.h"

namespace view {

// Re-runs the run of the season's results file `source` (its folder and answers, Source) and
// adds the days that file gives to the season: each right's days and volumes, each reach's
// days, each canal's allowance, the call of season.callDay. Each measured day of the re-run is
// checked against the file's own day; a re-run that differs, or that stops, is a ViewError.
void rerun(Season& season, std::size_t source, const network::Profile& profile = network::currentProfile);

// Re-runs the run in folder `dir` (the answers to the start-up questions as the operator typed
// them, one a line) and adds each right's season and each reach's days to `season`: a season of
// one results file (or of none, when every accounted day counts). A run that stops is a
// ViewError with the stop's message.
// `profile`: the build that made the run (FLOWACPC's or the legacy FLOWAC's).
void rerun(Season& season, const std::string& dir, const std::string& answers,
           const network::Profile& profile = network::currentProfile);

// The answers of a run folder: its file "answers" when there is one, else "N" (the totals
// carried over from the run before).
std::string answersOf(const std::string& dir);

}  // namespace view
