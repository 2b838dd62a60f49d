// The run control: the counts and switches of the run, as control group 1 of FLOWAC.IND gives
// them (the driver fills it from that record at start-up). The engine may change a switch during
// the run (the allocation's trace is switched on and off); the file's record stays as read.
#pragma once

namespace network {

struct RunControl {
    int diversionCount = 0;         // diversions in the list
    int reachCount = 0;
    int rightCount = 0;
    int convergenceReach = 0;       // the reach whose flow decides when the allocation has settled
    int routingPasses = 0;
    int iterationTrace = 0;         // 1: every take of the allocation traced in the report
    int reservoirCount = 0;
    int rightsListing = 0;          // 1: rights listed; 2 or more: a listing-only run
    int extraDiversionRecords = 0;  // records after the list's, read and not used
    int storageTableInterval = 0;
    int storageRightCount = 0;
    int partyListing = 0;
    int fullDiversionTable = 0;
    int keyDiversionCount = 0;
    int flowStationCount = 0;
    int resultsListingLimit = 0;    // records of the results file listed at the end of the run
    int projectedDays = 0;
    int shortReportDays = 0;        // days at the end of the period that streams 3 and 4 receive
};

}  // namespace network
