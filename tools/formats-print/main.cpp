// formats-print: lists every record layout the programs read and write, one CSV row each
// (file, record, layout in the files' notation, names of the values), from the definitions in
// formats/; with --input-files, the names of a flow run's input files instead.
#include <iostream>
#include <span>
#include <string>
#include <string_view>

#include "Arguments.h"
#include "StandardOutput.h"
#include "Text.h"
#include "formats/Definition.h"
#include "formats/flow/Inputs.h"
#include "formats/flow/ReportHeading.h"
#include "formats/flow/Results.h"
#include "formats/flow/Totals.h"
#include "formats/storal/Files.h"
#include "platform/Stop.h"

namespace {

// The definitions of each program's files.
const std::span<const formats::Definition* const> definitionLists[] = {
    formats::flow::inputDefinitions,
    formats::flow::totalsDefinitions,
    formats::flow::resultsDefinitions,
    formats::flow::reportDefinitions,
    formats::storal::storalDefinitions,
};

using tools::csvField;

constexpr const char* usage =
    "usage: formats-print [--input-files | --help | --version]\n"
    "Writes every record layout of the programs' files to standard output as CSV: a header row,\n"
    "then one row per layout with its file (FLOWAC.DPL), its record (diversion), the layout in the\n"
    "files' notation (Iw, Fw.d, Aw, nX, ...) and the names of its first values, blank-separated\n"
    "(a run of A fields is one value; none for a group of like values).\n"
    "--input-files: the input files of a flow-accounting run instead, one name a line, in the order\n"
    "the program opens them.\n"
    "Exit status 0; 1 when standard output cannot be written; 2 for an unknown argument.\n";

// The command line's work and its exit status; main checks that what it wrote arrived.
int run(int argc, char** argv) {
    bool inputFiles = false;
    tools::Arguments line(argc, argv, {{"--input-files"}});
    for (tools::Arguments::Item item{}; line.next(item);) {
        if (item.kind == tools::Arguments::Kind::Flag) {
            inputFiles = true;
            continue;
        }
        if (item.kind == tools::Arguments::Kind::Help) {
            std::cout << usage;
            return 0;
        }
        if (item.kind == tools::Arguments::Kind::Version) {
            std::cout << "formats-print 1.0\n";
            return 0;
        }
        std::cerr << "formats-print: unknown argument \"" << item.text << "\"\n" << usage;
        return 2;
    }
    if (inputFiles) {
        std::string out;
        for (std::string_view name : formats::flow::runInputFiles) out += std::string(name) + "\n";
        tools::writeStandardOutput(out);
        return 0;
    }
    std::string out = "file,record,layout,fields\n";
    for (const auto& list : definitionLists)
        for (const formats::Definition* d : list)
            out += csvField(d->file) + "," + csvField(d->record) + "," + csvField(d->layout.source()) + "," + csvField(d->fields) + "\n";
    tools::writeStandardOutput(out);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    platform::startProgram(argc, argv);
    return tools::endStandardOutput("formats-print", run(argc, argv));
}
