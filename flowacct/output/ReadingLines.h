// The lines of what the readers tell in the report: each repaired daily value's message, the
// message of a key diversion not in the list and the rights listing, written to the current
// stream (state.reportStream at the time). Each repair and key diversion not found is then
// passed on, as a warning, to the run's problems (the run summary counts the repairs; a checker
// lists them).
#pragma once

#include <optional>

#include "flowacct/ReportStreams.h"
#include "flowacct/input/ReadingReport.h"
#include "flowacct/output/Listings.h"
#include "network/State.h"
#include "records/Problems.h"

namespace flowacct::output {

class ReadingLines final : public input::ReadingReport {
public:
    ReadingLines(ReportStreams& streams, const network::State& state, records::ProblemSink& problems)
        : streams_(streams), state_(state), problems_(problems) {}

    void valueRepaired(const records::Problem& repair) override;
    void keyDiversionNotFound(const records::Problem& problem) override;
    void listingRightBegins() override;
    void rightListed(const network::State& s, int i, const formats::flow::RightRecord& record) override;

private:
    ReportStreams& streams_;
    const network::State& state_;
    records::ProblemSink& problems_;
    std::optional<RightsListing> listing_;  // from the first right listed, on the stream of that time
};

}  // namespace flowacct::output
