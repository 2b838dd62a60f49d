// The six tables of STORAL.RPT and the lines of CARRYOUT. Each function returns the text of
// its lines (every line ending in '\n'), from the values of the state.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "records/Layout.h"

#include "storage/Storal.h"

namespace storage {

// The layout of each table's rows, by table ("1", "2", "3", "3 continued", "4", "5", "6"):
// what a reader of the report takes a table's values back through (its total line holds
// TOTAL in or before the user's name).
std::vector<std::pair<std::string, const records::Layout*>> tableRowLayouts();

std::string table1(const Storal& s);  // stored water by reservoir
std::string table2(const Storal& s);  // reservoir space by user
std::string table3(const Storal& s);  // reservoir storage accounts
std::string table3Continued(const Storal& s);  // last-fill accounts and user totals
std::string table4(const Storal& s);  // net storage by user
std::string table5(const Storal& s);  // storage accounts on October 31
std::string table6Page(const Storal& s);  // the Table 6 page up to its run date
std::string table6Rest(const Storal& s);  // the rest of Table 6, after the late-season fill
std::string carryout(const Storal& s);  // one CarryoutRecord per user

}  // namespace storage
