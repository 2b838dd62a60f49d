// Files of a working directory: inputs that must exist, outputs that must not, and the results
// file that is written, ended at its position, rewound and read back.
#pragma once

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "records/Layout.h"
#include "records/Read.h"
#include "records/Write.h"

namespace platform {

// A file that is missing (input) or already exists (output), or cannot be used.
class FileError : public std::runtime_error {
public:
    enum class Kind { Missing, Exists, Other };
    FileError(Kind kind, std::string file, std::string what);
    Kind kind() const { return kind_; }
    const std::string& file() const { return file_; }

private:
    Kind kind_;
    std::string file_;
};

// An existing text file, read line by line. The whole file is read when it is opened.
class InputFile {
public:
    // Opens an existing file; a missing one is FileError(Missing) naming it.
    static InputFile open(const std::string& name);
    // An input made from text (tests, fuzzing).
    static InputFile fromText(std::string name, std::string text);

    // The next line without its line end (LF or CR LF); false at the end of the file.
    bool next(std::string_view& line);
    // Reads the lines of one record of `layout` into `record`; false when the file ends before
    // its first line (lines missing after the first read as blank). An unreadable field throws
    // records::ReadError naming this file and the line.
    bool read(const records::Layout& layout, records::Record& record);
    bool atEnd() const { return pos_ >= text_.size(); }
    int lineNo() const { return line_; }  // number of the last line returned (1-based)
    const std::string& name() const { return name_; }

private:
    InputFile(std::string name, std::string text) : name_(std::move(name)), text_(std::move(text)) {}
    std::string name_;
    std::string text_;
    std::size_t pos_ = 0;
    int line_ = 0;
};

// A new output file, created exclusively (an existing file is never opened for writing).
// Appends are buffered; flush() writes them out, and so does the destructor.
class OutputFile {
public:
    // Creates `name`; FileError(Exists) naming it when it is there already (left untouched).
    static std::unique_ptr<OutputFile> create(const std::string& name);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    void write(std::string_view text) {
        buffer_.append(text);
        if (buffer_.size() >= kBufferSize) handOff();
    }
    // A record laid out by `layout` (records::format), assembled straight in the buffer.
    template <class... A>
    void record(const records::Layout& layout, const A&... args) {
        records::append(buffer_, layout, args...);
        if (buffer_.size() >= kBufferSize) handOff();
    }
    // Writes the buffer out, and waits for the writes handed off before; a failed write is
    // FileError(Other) naming the file.
    void flush();
    // Hands what the buffer holds to the file's writer thread now, in one piece, without waiting
    // for it to be written (a failed write is reported as by write).
    void writeBehind() {
        if (!buffer_.empty()) handOff();
    }
    // Ends the file at the current position and reads it back from the start; later writes
    // continue at its end.
    std::string readBack();
    const std::string& name() const { return name_; }

private:
    static constexpr std::size_t kBufferSize = 1 << 16;
    OutputFile(std::string name, int fd);
    // A full buffer goes to the file's own writer thread, which writes it while the run fills
    // the next one; a failed write is FileError(Other) at the next hand-off or flush.
    void handOff();
    void writeHandedOff();  // the writer thread: each buffer handed off, in turn, until closing
    // The writes of one buffer: 0, or the errno of a write that failed (the file is then cut
    // back to the end of its last whole line). Only one thread at a time writes a file.
    int writeOut(const std::string& text);
    [[noreturn]] void fail(int error);
    void waitForWriter();  // the writer idle; its failure, if any, is thrown here

    std::string name_;
    int fd_;
    std::string buffer_;
    long long wholeLines_ = 0;  // length of the file up to the end of its last whole line
    struct Writer;
    std::unique_ptr<Writer> writer_;  // started at the first hand-off
};

bool fileExists(const std::string& name);

}  // namespace platform
