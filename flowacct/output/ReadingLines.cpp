/*
 * Passes what the readers tell to the report and the problem sink, and drives one RightsListing
 * that is created on first use.
 */
#include "flowacct/output/ReadingLines.h"

namespace flowacct::output {

void ReadingLines::valueRepaired(const records::Problem& repair) {
    streams_.write(state_.reportStream, repair.message);
    problems_.warning(repair);
}

void ReadingLines::keyDiversionNotFound(const records::Problem& problem) {
    streams_.write(state_.reportStream, problem.message);
    problems_.warning(problem);
}

void ReadingLines::listingRightBegins() {
    if (!listing_) listing_.emplace(streams_, state_.reportStream);
    listing_->beginRight();
}

void ReadingLines::rightListed(const network::State& s, int i, const formats::flow::RightRecord& record) {
    // Created here too, so a right can be listed without listingRightBegins; its line then has no
    // heading above it.
    if (!listing_) listing_.emplace(streams_, state_.reportStream);
    listing_->right(s, i, record);
}

}  // namespace flowacct::output
