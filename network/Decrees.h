// The two court decrees of the rights list, HALVERN and DASKE: the priority dates at which a
// block of decree rights restarts lower in the list, and the delivery percentage the report
// prints for the number of such blocks in priority. The engine counts the blocks (the decree
// steps), the driver refuses a list with more blocks than the tables cover, the report prints
// the percentages; all three take the dates and tables from here.
#pragma once

#include <iterator>

namespace network::decree {

// The three priority dates that may stand lower than the right before them in the rights list.
inline constexpr int halvernDate = 18640601;  // a HALVERN block: one more HALVERN step
inline constexpr int daskeDate = 18940702;    // a DASKE block: one more DASKE step
inline constexpr int date1911 = 19110113;     // restarts the dates, counts for neither decree

inline constexpr bool isDecreeDate(int date) { return date == halvernDate || date == daskeDate || date == date1911; }

// The percentages by decree steps (1 with no block in priority, one more for each block):
// `halvernPercent` by `halvernSteps` 1..3, `daskePercent` by `daskeSteps` 1..4.
inline constexpr int halvernPercent[] = {60, 75, 100};
inline constexpr int daskePercent[] = {0, 60, 75, 100};

// The most blocks the percentage tables cover (steps = blocks + 1): 2 HALVERN, 3 DASKE.
inline constexpr int halvernBlocks = static_cast<int>(std::size(halvernPercent)) - 1;
inline constexpr int daskeBlocks = static_cast<int>(std::size(daskePercent)) - 1;

}  // namespace network::decree
