// Files of a working directory: inputs that must exist, outputs that must not, and the results
// file that is written, ended at its position, rewound and read back.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/LineEnds.h"
#include "records/Fixed.h"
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

// An input's buffer: owned (freed with it), or a text read in place (InputFile::fromView).
struct TextOwner {
    bool owns = true;
    void operator()(char* p) const {
        if (owns) delete[] p;
    }
};

// An existing text file, read line by line. The file is read a block at a time as its lines
// are taken, so that a long file takes no more memory than a short one.
class InputFile {
public:
    // The largest input read: 64 MiB, eighty times the largest file of a basin at the programs'
    // capacities (the capacity case's daily diversion file, 0.8 MB).
    static constexpr long long maxBytes = 64LL << 20;
    // Opens an existing regular file (or a link to one) and reads its first block; a missing
    // one is FileError(Missing) naming it. A folder, FIFO or device, a file larger than maxBytes
    // and a failed read are FileError(Other) naming the file and what is wrong, without waiting
    // on it.
    static InputFile open(const std::string& name);
    // An input made from text (tests, fuzzing).
    static InputFile fromText(std::string name, std::string text);
    // An input read in place from `text`, not copied (a run on texts in memory): the text must
    // stay as it is while the file is read.
    static InputFile fromView(std::string name, std::string_view text);
    InputFile(InputFile&& other) noexcept;
    InputFile& operator=(InputFile&& other) noexcept;
    ~InputFile();

    // The next line without its line end (LF, or CR LF: only the one CR directly before the LF;
    // a CR anywhere else, at the end of a last line without LF too, is a character of the line);
    // false at the end of the file. The line stays valid until the next call of next() or
    // read(). A file that cannot be read on is FileError(Other) naming it.
    bool next(std::string_view& line) {
        keep_ = pos_;  // the lines handed out before may go
        const char* const text = text_.get();
        const void* nl = std::memchr(text + pos_, '\n', end_ - pos_);
        if (nl == nullptr) return nextAcross(line);  // the line goes on in the next block, or is the last
        const std::size_t end = static_cast<std::size_t>(static_cast<const char*>(nl) - text);
        line = std::string_view(text + pos_, end - pos_);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        pos_ = end + 1;
        ++line_;
        return true;
    }
    // Reads the lines of one record of `layout` into `record`; false when the file ends before
    // its first line (lines missing after the first read as blank). An unreadable field throws
    // records::ReadError naming this file and the line.
    bool read(const records::Layout& layout, records::Record& record);
    bool atEnd();
    int lineNo() const { return line_; }  // number of the last line returned (1-based)
    const std::string& name() const { return name_; }

private:
    static constexpr std::size_t kBlock = 1 << 14;
    InputFile(std::string name, int fd, std::string text);
    // next() for a line not wholly in the buffer: read on (the end of the file: false).
    bool nextAcross(std::string_view& line);
    // The next line as offsets in the file (its end dropped); false at the end of the file.
    bool take(std::size_t& from, std::size_t& to);
    // Drops the text before `keep_` and appends as much of the file as the buffer has room for,
    // the buffer grown when that text fills it (or marks the file's end).
    void fill();
    // The buffer made `size` long (not less than the text held), its text kept.
    void grow(std::size_t size);
    std::string_view at(std::size_t from, std::size_t to) const {
        return std::string_view(text_.get() + (from - base_), to - from);
    }

    std::string name_;
    int fd_ = -1;            // -1 once the whole file is in `text_`
    // The buffer's memory: owned, or the text an input is read from in place (fromView).
    using Owner = TextOwner;
    std::unique_ptr<char[], Owner> text_;  // the file from offset `base_` on, as far as it has been read
    std::size_t size_ = 0;   // the buffer's size: `end_` and room for more
    std::size_t end_ = 0;    // in `text_`: the end of the text read
    std::size_t base_ = 0;
    std::size_t pos_ = 0;    // in `text_`: the start of the next line
    std::size_t keep_ = 0;   // in `text_`: the start of the lines still handed out
    int line_ = 0;
};

// A new output file, created exclusively (an existing file is never opened for writing).
// Appends are buffered and written by the run itself, in the calling thread: a writer thread
// saved a capacity run under a tenth of its time for more processor time (README). A text
// that does not fit in the buffer is not copied into it: it goes to the file from where it is,
// with the buffer before it, in one call (so that every write is still a buffer full or more).
// Each write call ends on a whole line, or for a file written in pieces (writePiece) on a whole
// piece, so that a run killed between two writes leaves whole lines or pieces. A write that
// fails cuts the file back to the end of its last whole line or piece, the file takes no more
// writes, and the failure is FileError(Other) naming the file; a cut-back that fails is said
// in that message too.
class OutputFile {
public:
    // Creates `name`; FileError(Exists) naming it when it is there already (left untouched).
    static std::unique_ptr<OutputFile> create(const std::string& name);
    // A file kept in memory (a run of the program's steps on texts): what would be written to
    // the file ends in `into`, with the same whole-line and cut-back rules, so that `into` ends
    // as the file would; no file is created. The text is assembled in one buffer, which takes
    // the memory `into` holds (a run on texts given room from the run before grows nothing),
    // and handed to `into` when flushed, not copied.
    static std::unique_ptr<OutputFile> inMemory(const std::string& name, std::string& into);
    // Writes what is left, flushes the file to the disk (fsync), closes it and flushes its
    // folder's names (platform::syncFolder), so that the file is on the disk whole when the run
    // ends; a failure is said on standard error and makes the run end with status 1
    // (runProgram).
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    void write(std::string_view text) {
        // A text that does not fit (a day's pages on a full buffer) goes on to the file with the
        // buffer, a part at a time, as far as writeAlong takes it; the rest is buffered.
        while (buffer_.size() + text.size() > flushAt_) {
            const std::size_t written = writeAlong(text);
            if (written == 0) break;
            text.remove_prefix(written);
        }
        const std::size_t from = buffer_.size();
        buffer_.append(text);
        systemLineEnds(buffer_, from);
        if (buffer_.size() >= flushAt_) writeFull();
    }
    // A record laid out by `layout` (records::format), assembled straight in the buffer.
    template <class... A>
    void record(const records::Layout& layout, const A&... args) {
        const std::size_t from = buffer_.size();
        records::append(buffer_, layout, args...);
        systemLineEnds(buffer_, from);
        if (buffer_.size() >= flushAt_) writeFull();
    }
    // A record of a layout known when the program is compiled (records::appendFixed).
    template <const records::Layout& L, class... A>
    void fixedRecord(const A&... args) {
        const std::size_t from = buffer_.size();
        records::appendFixed<L>(buffer_, args...);
        systemLineEnds(buffer_, from);
        if (buffer_.size() >= flushAt_) writeFull();
    }
    // Appends `text`, a whole `piece` ("day"): from the first call on, the file is only ever
    // written up to, and cut back to, the end of a piece.
    void writePiece(std::string_view text, const char* piece) {
        piece_ = piece;
#ifndef _WIN32
        // A piece that does not fit goes to the file from where it is, after the buffer.
        if (buffer_.size() + text.size() > flushAt_) return writeOut(buffer_.size(), text);
#endif
        const std::size_t from = buffer_.size();
        buffer_.append(text);
        systemLineEnds(buffer_, from);
        pieceEnds_.push_back(buffer_.size());
        if (buffer_.size() >= flushAt_) writeFull();
    }
    // Writes the buffer out; a failed write is FileError(Other) naming the file.
    void flush();
    // Ends the file at the current position and opens it to be read back from the start, a
    // block at a time (read it through before writing on); later writes continue at its end.
    InputFile readBack();
    const std::string& name() const { return name_; }

private:
#ifndef FLOWAC_FAULTS
    static constexpr std::size_t kBufferSize = 1 << 16;
#else
    static constexpr std::size_t kBufferSize = 1 << 9;  // many writes, for the fault tests
#endif
    static constexpr std::size_t kMemoryStart = std::size_t{1} << 24;  // a file in memory's first room
    OutputFile(std::string name, int fd);
    void writeFull();  // a full buffer: written up to its last whole line or piece
    // The buffer written with the first part of a text that does not fit after it; returns
    // the length of that part, 0 when none goes (the text is then buffered). Linux: the text's
    // whole lines, from where they are, after the buffer in one call (writev), not copied;
    // none when it holds no line end or the file is written in pieces. Windows: as much as
    // fills the buffer, its line ends made there, and the buffer written as when it is full
    // (the buffer does not grow to the longest text); none when the buffer is full already.
    std::size_t writeAlong(std::string_view text);
    // Writes the first `n` bytes of the buffer and then `more` (whole lines, or one whole
    // piece), and drops those bytes from the buffer.
    void writeOut(std::size_t n, std::string_view more = {});
    // Where the last whole line or piece of the buffer's first `n` bytes ends (0: none).
    std::size_t wholeEnd(std::size_t n) const;
    [[noreturn]] void fail(const std::string& what, int error);

    std::string name_;
    std::string folder_;           // its folder, made when it is created (a destructor that allocates could fail)
    int fd_;                       // -1: in memory, written to *memory_
    std::string* memory_ = nullptr;
    std::string buffer_;
    std::size_t flushAt_ = kBufferSize;  // a buffer this full is written (in memory: never)
    const char* piece_ = nullptr;  // what writePiece writes; none: the file is kept to whole lines
    std::vector<std::size_t> pieceEnds_;  // where the buffer's whole pieces end, in turn
    long long length_ = 0;         // bytes written to the file
    long long whole_ = 0;          // the file's length up to the end of its last whole line or piece
    bool failed_ = false;          // a write failed: the file takes no more
};

bool fileExists(const std::string& name);

}  // namespace platform
