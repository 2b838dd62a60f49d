// A tool's command line, taken in order: --help (-h) and --version, the tool's options (a flag,
// or an option followed by its value) and its operands. The tool says what each means and
// writes its own messages; this only tells them apart, the same way in every tool.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

// An option of a tool: its name ("--answers") and, for one that takes a value, what the value
// is ("a file"), for the message when it is missing: "--answers needs a file".
struct Option {
    std::string_view name;
    std::string_view value = {};  // empty: a flag
};

class Arguments {
public:
    enum class Kind {
        Help,      // --help or -h
        Version,   // --version
        Flag,      // one of the options without a value
        Valued,    // one of the options with its value
        Operand,   // anything that is not an option (a lone "-" too, unless told otherwise)
        Unknown,   // an argument starting with '-' that is none of the options
        NoValue,   // an option that takes a value, last on the line
    };
    struct Item {
        Kind kind;
        std::string text;      // the argument as given (the option's name for Flag and Valued)
        std::string value;     // Valued: its value
        const Option* option;  // Flag, Valued, NoValue: which
        // NoValue: "--answers needs a file".
        std::string missing() const { return text + " needs " + std::string(option->value); }
    };
    // A lone "-": an operand (the usual reading), or an unknown option.
    enum class Dash { Operand, Unknown };

    Arguments(std::vector<std::string> args, std::initializer_list<Option> options, Dash dash = Dash::Operand);
    Arguments(int argc, const char* const* argv, std::initializer_list<Option> options, Dash dash = Dash::Operand);

    // The next argument, or false at the end of the line.
    bool next(Item& item);

    // Whether any argument asks for the help (Kind::Help) or the version (Kind::Version), for a
    // tool that answers those before anything else on its line; Kind::Operand when none does.
    static Kind helpOrVersion(const std::vector<std::string>& args);

private:
    std::vector<std::string> args_;
    std::vector<Option> options_;
    Dash dash_;
    std::size_t at_ = 0;
};

}  // namespace tools
