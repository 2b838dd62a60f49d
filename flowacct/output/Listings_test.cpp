// The rights and party listings against their layouts: pages, blank lines, totals, undefined
// rights, and the blank reach name of a diversion without a reach.
#include "flowacct/output/Listings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/TextLines.h"

namespace flowacct::output {
namespace {

using network::State;
using testtext::lines;

// Three diversions: two in reach 1, one in reach 2 (reach 0 with `noReach`).
State threeDiversions(bool noReach = false) {
    State s(network::currentProfile);
    s.reportStream = 2;
    s.control.reachCount = 2;
    s.reachName(1) = "REACH 1 ABOVE GAUGE     ";
    s.reachName(2) = "REACH 2 AT THE MILL     ";
    s.control.diversionCount = 3;
    const char* names[] = {"ALDER CANAL     ", "BIRCH DITCH     ", "CEDAR CANAL     "};
    for (int k = 1; k <= 3; ++k) {
        s.divNumber(k) = 13190000 + 100 * k;
        s.divReach(k) = k == 3 ? (noReach ? 0 : 2) : 1;
        s.divName(k) = names[k - 1];
    }
    return s;
}

// The rights as the reader leaves them: date, amount and the position of the diversion (0 for
// an undefined right).
struct Right {
    int date;
    double amount;
    int div;
};
void setRights(State& s, const std::vector<Right>& rights) {
    s.control.rightCount = static_cast<int>(rights.size());
    for (int i = 1; i <= s.control.rightCount; ++i) {
        s.rightDate(i) = rights[i - 1].date;
        s.rightAmount(i) = rights[i - 1].amount;
        s.rightDiv(i) = rights[i - 1].div;
    }
}

const std::string partyHeading = "            NUMBER    PARTY OR CANAL          YR-MO-DY         CFS   REACH";

TEST(PartyListing, BlankLineBeforeEachDiversionAndTotalOnlyForSeveralRights) {
    State s = threeDiversions();
    s.control.partyListing = 1;
    setRights(s, {{18700101, 1.0, 3},
                  {18710101, 2.0, 1},
                  {18720101, 3.0, 3},
                  {18730101, 4.0, 0},  // undefined
                  {18740101, 5.0, 0},
                  {18750101, 6.0, 2},
                  {18760630, 0.125, 3}});
    ReportStreams streams;
    writePartyListing(s, streams);
    const std::vector<std::string> want = {
        "1",
        "",
        "",
        partyHeading,
        "",
        " ",
        "            13190100  ALDER CANAL             18710101       2.000   REACH 1 ABOVE GAUGE     ",
        " ",
        "            13190200  BIRCH DITCH             18750101       6.000   REACH 1 ABOVE GAUGE     ",
        " ",
        "            13190300  CEDAR CANAL             18700101       1.000   REACH 2 AT THE MILL     ",
        "            13190300  CEDAR CANAL             18720101       3.000   REACH 2 AT THE MILL     ",
        "            13190300  CEDAR CANAL             18760630       0.125   REACH 2 AT THE MILL     ",
        "                      TOTAL                                  4.125",
    };
    EXPECT_EQ(lines(streams.text(2)), want);
}

TEST(PartyListing, NewPageWhenTheCounterReachesItsLimits) {
    // One diversion with 80 rights: the counter starts at 9; with the blank line and 71 rights
    // it is 81, and the 72nd right brings it to 82 and starts a new page.
    State s = threeDiversions();
    s.control.partyListing = 1;
    setRights(s, std::vector<Right>(80, Right{19000101, 1.0, 1}));
    ReportStreams streams;
    writePartyListing(s, streams);
    std::vector<std::string> l = lines(streams.text(2));
    ASSERT_EQ(l[5], " ");
    for (int i = 6; i < 6 + 71; ++i) EXPECT_EQ(l[i].substr(12, 8), "13190100") << i;
    EXPECT_EQ(l[77], "1");
    EXPECT_EQ(l[82].substr(12, 8), "13190100");
    // Rights 72 to 80 and the total bring the counter to 19: no further page.
    ASSERT_EQ(l.size(), 77u + 5u + 9u + 1u);
    EXPECT_EQ(l.back(), "                      TOTAL                                 80.000");
}

TEST(Listings, ADiversionWithoutAReachShowsBlanksForTheReachName) {
    State s = threeDiversions(true);
    s.control.partyListing = 1;
    setRights(s, {{18700214, 0.35, 3}, {18700214, 1.5, 0}});
    ReportStreams streams;
    RightsListing listing(streams, 2);
    const formats::flow::RightRecord read[] = {{1870, 2, 14, 0.35, 13190300}, {1870, 2, 14, 1.5, 13199999}};
    for (int i = 1; i <= 2; ++i) {
        listing.beginRight();
        listing.right(s, i, read[i - 1]);
    }
    writePartyListing(s, streams);
    const std::vector<std::string> l = lines(streams.text(2));
    ASSERT_EQ(l.size(), 5u + 2u + 5u + 2u);
    EXPECT_EQ(l[5], "             1   CEDAR CANAL            FEB 14,1870      0.350    " + std::string(24, ' '));
    EXPECT_EQ(l[6], "             2                          FEB 14,1870      1.500    UNDEFINED");
    EXPECT_EQ(l[10], partyHeading);
    EXPECT_EQ(l[13], "            13190300  CEDAR CANAL             18700214       0.350   " + std::string(24, ' '));
}

}  // namespace
}  // namespace flowacct::output
