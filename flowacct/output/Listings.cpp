/*
 * Lays out rights in two paged listings, each with its own line counter that decides when a
 * heading block starts a new page. For the rights listing the caller pairs beginRight, which turns
 * the page, with right, which prints one line. writePartyListing runs on its own once the state is
 * filled, and scans all the rights again for each diversion.
 */
#include "flowacct/output/Listings.h"

#include <string_view>

#include "records/Layout.h"

namespace flowacct::output {

using network::State;
using records::Layout;

namespace {

// Rights listing.
constexpr Layout rightsHeading{"10X, ' ORDER', 1X, 'PARTY OR CANAL', 12X, 'DATE', 10X, 'CFS', 10X, 'REACH'"};
constexpr Layout rightLine{"10X, I4, 3X, 4A4, 7X, A3, I3, ',', I4, 1X, F10.3, 4X, 6A4"};
constexpr Layout undefinedRightLine{"10X, I4, 26X, A3, I3, ',', I4, 1X, F10.3, 4X, 'UNDEFINED'"};

// Party listing.
constexpr Layout partyHeading{"12X, 'NUMBER', 4X, 'PARTY OR CANAL', 10X, 'YR-MO-DY', 9X, 'CFS', 3X, 'REACH'"};
constexpr Layout partyLine{"10X, I10, 2X, 4A4, 6X, I10, 2X, F10.3, 3X, 6A4"};
constexpr Layout partyTotalLine{"22X, 'TOTAL', 29X, F10.3"};

constexpr const char* months[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                    "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

// The 1 in the first column is the Fortran carriage control for a new page; the whole block takes
// five lines.
void headingBlock(ReportStreams& streams, int stream, const Layout& heading) {
    streams.write(stream, "1\n\n\n");
    streams.line(stream, heading);
    streams.write(stream, "\n");
}

// The name of a diversion's reach; blanks for a diversion without a reach.
std::string_view reachNameOf(const State& s, int diversion) {
    const int reach = s.divReach(diversion);
    return reach >= 1 ? std::string_view(s.reachName(reach)) : std::string_view();
}

}  // namespace

const char* monthName(int month) { return months[month - 1]; }

void RightsListing::beginRight() {
    // The counter starts at 74, so the first call already passes the limit and writes a heading.
    // The reset to 0 leaves the right that follows uncounted: a page holds 75 rights.
    if (++lineCounter_ > 74) {
        headingBlock(streams_, stream_, rightsHeading);
        lineCounter_ = 0;
    }
}

void RightsListing::right(const State& s, int i, const formats::flow::RightRecord& r) {
    const int mid = s.rightDiv(i);
    if (mid == 0)
        streams_.line(stream_, undefinedRightLine, i, monthName(r.month), r.day, r.year, s.rightAmount(i));
    else
        streams_.line(stream_, rightLine, i, s.divName(mid), monthName(r.month), r.day, r.year, s.rightAmount(i),
                      reachNameOf(s, mid));
}

void writePartyListing(const State& s, ReportStreams& streams) {
    if (s.control.partyListing < 1) return;
    const int out = s.reportStream;
    headingBlock(streams, out, partyHeading);
    int lineCounter = 9;
    for (int k = 1; k <= s.control.diversionCount; ++k) {
        float total = 0;
        int rights = 0;
        for (int j = 1; j <= s.control.rightCount; ++j) {
            if (s.rightDiv(j) != k) continue;
            ++rights;
            // Tested before the blank line is written, so a diversion that begins on a new page
            // still has its blank line under the heading.
            if (++lineCounter >= 82) {
                headingBlock(streams, out, partyHeading);
                lineCounter = 9;
            }
            if (rights == 1) {
                ++lineCounter;
                streams.write(out, " \n");
            }
            streams.line(out, partyLine, s.divNumber(k), s.divName(k), s.rightDate(j), s.rightAmount(j),
                         reachNameOf(s, k));
            total = static_cast<float>(total + s.rightAmount(j));
        }
        if (total > 0 && rights > 1) {
            ++lineCounter;
            streams.line(out, partyTotalLine, total);
        }
        // A lower limit than the 82 above, applied between diversions: a count of 74 turns the
        // page here, but not in the middle of a diversion's rights.
        if (lineCounter >= 74) {
            headingBlock(streams, out, partyHeading);
            lineCounter = 9;
        }
    }
}

}  // namespace flowacct::output
