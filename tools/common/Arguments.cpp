/*
 * Sorts a command line into typed items, one per next() call, with at_ as the shared position.
 * Help and version are matched before the tool's own options. helpOrVersion() is a separate scan
 * that leaves at_ alone.
 */
#include "Arguments.h"

namespace tools {

Arguments::Arguments(std::vector<std::string> args, std::initializer_list<Option> options, Dash dash)
    : args_(std::move(args)), options_(options), dash_(dash) {}

// With argc 0 both ends are argv itself, an empty range.
Arguments::Arguments(int argc, const char* const* argv, std::initializer_list<Option> options, Dash dash)
    : Arguments(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0)), options, dash) {}

bool Arguments::next(Item& item) {
    if (at_ >= args_.size()) return false;
    item = Item{Kind::Operand, args_[at_++], {}, nullptr};
    const std::string& a = item.text;
    if (a == "--help" || a == "-h") {
        item.kind = Kind::Help;
        return true;
    }
    if (a == "--version") {
        item.kind = Kind::Version;
        return true;
    }
    for (const Option& o : options_) {
        if (a != o.name) continue;
        // Points into options_, so the item must not outlive this object.
        item.option = &o;
        if (o.value.empty()) {
            item.kind = Kind::Flag;
        } else if (at_ >= args_.size()) {
            item.kind = Kind::NoValue;
        } else {
            item.kind = Kind::Valued;
            item.value = args_[at_++];
        }
        return true;
    }
    // "-5" and "--" land here too; an empty argument stays an operand.
    if (a.size() > 1 && a[0] == '-') item.kind = Kind::Unknown;
    if (a == "-" && dash_ == Dash::Unknown) item.kind = Kind::Unknown;
    return true;
}

// Knows no options: "--answers --help" gives Help here, but a Valued item in next().
Arguments::Kind Arguments::helpOrVersion(const std::vector<std::string>& args) {
    for (const std::string& a : args) {
        if (a == "--help" || a == "-h") return Kind::Help;
        if (a == "--version") return Kind::Version;
    }
    return Kind::Operand;
}

}  // namespace tools
