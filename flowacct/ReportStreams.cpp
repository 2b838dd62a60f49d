/*
 * Sends report text by stream number either to output files or to strings in memory, the
 * constructor used fixing the mode for the object's life. Each mode keeps a map by stream and
 * remembers the last target, so a run of lines to one stream needs one lookup. Messages take the
 * same path to the state's current stream, and a stop flushes the files before it throws.
 */
#include "flowacct/ReportStreams.h"

#include "platform/Console.h"
#include "platform/Stop.h"

namespace flowacct {

ReportStreams::ReportStreams(std::unique_ptr<platform::OutputFile> rpt) : inMemory_(false) {
    // With stream 2 already in the map, file(2) finds this file and does not create FLOWAC.RPT
    // again.
    files_[2] = std::move(rpt);
}

ReportStreams::ReportStreams() : inMemory_(true) {}

std::vector<std::string> ReportStreams::createdFiles() const {
    std::vector<std::string> names;
    for (const auto& [n, f] : files_) names.push_back(f->name());
    return names;
}

std::string ReportStreams::fileName(int stream) {
    if (stream == 2) return "FLOWAC.RPT";
    std::string n = std::to_string(stream);
    if (n.size() < 2) n = "0" + n;
    return "FLOWAC.R" + n;
}

void ReportStreams::write(int stream, std::string_view text) {
    if (inMemory_) {
        if (!dropping_) kept(stream).append(text);
        return;
    }
    file(stream).write(text);
}

platform::OutputFile& ReportStreams::file(int stream) {
    if (last_ && stream == lastStream_) return *last_;  // lines mostly go where the last one went
    auto it = files_.find(stream);
    // The file is created before its entry is added, so an exception from create leaves no empty
    // pointer for flushAll or createdFiles to follow.
    if (it == files_.end()) it = files_.emplace(stream, platform::OutputFile::create(fileName(stream))).first;
    lastStream_ = stream;
    last_ = it->second.get();
    return *last_;
}

void ReportStreams::flushAll() {
    for (auto& [n, f] : files_) f->flush();
}

std::string ReportStreams::text(int stream) const {
    auto it = memory_.find(stream);
    return it == memory_.end() ? std::string() : it->second;
}

std::string ReportStreams::take(int stream) {
    auto it = memory_.find(stream);
    if (it == memory_.end()) return std::string();
    std::string t = std::move(it->second);
    memory_.erase(it);
    // kept_ may point at the string just erased; clearing it makes the next kept() look the stream
    // up again.
    kept_ = nullptr;
    return t;
}

void ReportStreams::collectIn(int stream, std::string&& room) {
    room.clear();
    kept(stream) = std::move(room);
}

void reportMessage(ReportStreams& streams, const network::State& state, std::string_view text) {
    std::string t(text);
    // Whole lines are kept: "ABC" gains a newline, "ABC\n" stays as it is, and empty text becomes
    // a blank line.
    if (t.empty() || t.back() != '\n') t.push_back('\n');
    streams.write(state.reportStream, t);
}

void stopRun(ReportStreams& streams, const network::State& state, records::Problem problem) {
    if (!problem.message.empty()) reportMessage(streams, state, problem.message);
    try {
        streams.flushAll();
    } catch (const platform::FileError&) {  // the report failed: the message still goes to standard error
        if (!problem.message.empty()) platform::toStandardError(problem.message);
        throw;
    }
    throw platform::stopOn(std::move(problem));
}

}  // namespace flowacct
