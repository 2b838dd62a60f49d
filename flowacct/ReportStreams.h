// The report streams of the flow-accounting program: stream 2 is FLOWAC.RPT, created at
// start-up; any other stream n is FLOWAC.R0n / FLOWAC.Rnn, created when its first line is
// written. Every listing, message and stop message goes to the current stream.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "network/State.h"
#include "platform/Files.h"
#include "records/Fixed.h"
#include "records/Problems.h"
#include "records/Write.h"

namespace flowacct {

class ReportStreams {
public:
    // Writing to files: FLOWAC.RPT already created by the driver.
    explicit ReportStreams(std::unique_ptr<platform::OutputFile> rpt);
    // Writing to files kept in memory (platform::OutputFile::inMemory): FLOWAC.RPT already made
    // by the driver, each other stream's file made in memory into (*texts)[its name].
    ReportStreams(std::unique_ptr<platform::OutputFile> rpt, std::map<std::string, std::string>* texts);
    // Collecting each stream's text in memory (tests).
    ReportStreams();

    // Appends text (whole lines, each ending in '\n') to stream n.
    void write(int stream, std::string_view text);
    // A record laid out by `layout`, to stream n, assembled straight in its buffer.
    template <class... A>
    void line(int stream, const records::Layout& layout, const A&... args) {
        if (dropping_) return;
        if (inMemory_)
            records::append(kept(stream), layout, args...);
        else
            file(stream).record(layout, args...);
    }
    // A record of a layout known when the program is compiled, to stream n: a layout of text
    // alone (header lines) laid out once for the run, a one-line layout by the writer made for
    // it (records::appendFixed), any other as `line` writes it.
    template <const records::Layout& L, class... A>
    void fixedLine(int stream, const A&... args) {
        if (dropping_) return;
        if constexpr (L.recordValues() == 0 && sizeof...(A) == 0) {
            static const std::string text = records::format(L);
            write(stream, text);
        } else if constexpr (L.lineCount() != 1) {
            line(stream, L, args...);
        } else if (inMemory_) {
            records::appendFixed<L>(kept(stream), args...);
        } else {
            file(stream).fixedRecord<L>(args...);
        }
    }
    void flushAll();
    // In memory: what is written from now on is dropped (a checker's day loop, whose pages and
    // trace no one reads).
    void stopKeeping() { dropping_ = inMemory_; }
    // What stream n received (in memory mode; in file mode, empty).
    std::string text(int stream) const;
    // As text, leaving the stream empty.
    std::string take(int stream);
    // In memory: stream n's text is collected from now on in `room` (emptied first; its
    // capacity kept, so that text laid out day after day is not grown afresh each day).
    void collectIn(int stream, std::string&& room);

    // Collecting in memory (a checker, tests): no file of the folder is made or looked at.
    bool collecting() const { return inMemory_; }
    static std::string fileName(int stream);  // FLOWAC.RPT, FLOWAC.R03, FLOWAC.R120
    std::vector<std::string> createdFiles() const;  // the files of the streams written so far

private:
    platform::OutputFile& file(int stream);  // created on first use
    std::string& kept(int stream) {           // in memory: the text of stream n
        if (!kept_ || stream != keptStream_) {  // lines mostly go where the last one went
            kept_ = &memory_[stream];
            keptStream_ = stream;
        }
        return *kept_;
    }

    bool inMemory_;
    std::map<std::string, std::string>* fileTexts_ = nullptr;  // the files in memory
    bool dropping_ = false;
    std::map<int, std::unique_ptr<platform::OutputFile>> files_;
    int lastStream_ = 0;
    platform::OutputFile* last_ = nullptr;  // the file of lastStream_
    std::map<int, std::string> memory_;
    int keptStream_ = 0;
    std::string* kept_ = nullptr;  // the text of keptStream_
};

// A message to the current report stream (state.reportStream), e.g. a repair of a daily value.
void reportMessage(ReportStreams& streams, const network::State& state, std::string_view text);

// An orderly stop for bad input: the problem's message (if any) to the current report stream,
// then platform::Stop on the problem (runProgram writes the message to standard error). Pausing
// is further subject to the profile.
[[noreturn]] void stopRun(ReportStreams& streams, const network::State& state, records::Problem problem);

}  // namespace flowacct
