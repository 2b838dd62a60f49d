// The programs' command line: none runs, --help and --version end with 0, anything else with 2.
#include "platform/Arguments.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace {

// The help text carries its own line end because it is printed unchanged, whereas the version line
// gets one added.
const platform::ProgramAbout about{"PROG", "1.0", "PROG: what it is\n"};

struct Case {
    // The whole argv with the program name first. No null pointer follows the last entry, so the
    // code under test must go by the count alone.
    std::vector<const char*> args;
    std::optional<int> status;
    const char* out;
    const char* err;
};

// Runs the overload that takes streams, so that both texts can be compared exactly.
TEST(Arguments, EndTheProgramOnlyWhenGiven) {
    const Case cases[] = {
        {{"PROG"}, std::nullopt, "", ""},
        {{"PROG", "--help"}, 0, "PROG: what it is\n", ""},
        {{"PROG", "-h"}, 0, "PROG: what it is\n", ""},
        {{"PROG", "--version"}, 0, "PROG 1.0\n", ""},
        {{"PROG", "--verbose"}, 2, "",
         "PROG: takes no arguments (it runs in the current folder); \"--verbose\" was given; see PROG --help\n"},
        {{"PROG", "--help", "x"}, 2, "",
         "PROG: takes no arguments (it runs in the current folder); \"--help\" was given; see PROG --help\n"},
        {{"PROG", ""}, 2, "",
         "PROG: takes no arguments (it runs in the current folder); \"\" was given; see PROG --help\n"},
    };
    for (const Case& c : cases) {
        // Names the argument in a failure message, as the cases share the same checks; both
        // `--help` cases show the same label.
        SCOPED_TRACE(c.args.size() > 1 ? c.args[1] : "(none)");
        std::ostringstream out, err;
        EXPECT_EQ(platform::endByArguments(static_cast<int>(c.args.size()), c.args.data(), about, out, err),
                  c.status);
        EXPECT_EQ(out.str(), c.out);
        EXPECT_EQ(err.str(), c.err);
    }
}

}  // namespace
