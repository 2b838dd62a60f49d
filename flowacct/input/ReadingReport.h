// What the readers tell as they go: a daily value repaired, a key diversion not in the list, a
// right read for the rights listing. The readers say what happened; the report (flowacct/output/
// ReadingLines) lays out the lines and passes the repairs on to the run's list of problems.
#pragma once

#include "formats/flow/RightsFile.h"
#include "network/State.h"
#include "records/Problems.h"

namespace flowacct::input {

class ReadingReport {
public:
    // A daily value the reader could not use and replaced (a warning: its kind, the record's
    // number and day, what was taken instead); its message is the line the report shows.
    virtual void valueRepaired(const records::Problem& repair) = 0;
    // A key diversion whose number is not in the diversion list (a warning of kind keyNotFound).
    virtual void keyDiversionNotFound(const records::Problem& problem) = 0;
    // Right i is about to be read for the rights listing (rightsListing 1 or more).
    virtual void listingRightBegins() = 0;
    // Right i as read for the rights listing, once its diversion is known (rightDiv 0: an
    // undefined right).
    virtual void rightListed(const network::State& s, int i, const formats::flow::RightRecord& record) = 0;

protected:
    ~ReadingReport() = default;
};

}  // namespace flowacct::input
