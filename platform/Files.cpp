// Input files read a block at a time; output files created with O_EXCL, written through a
// buffer and flushed to the disk (the file, then its folder) as they are closed. Every call on a file goes through platform/SystemCalls.h (the fault build's seam).
#include "platform/Files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <utility>
#include <sys/stat.h>
#ifndef _WIN32
#include <sys/uio.h>
#endif
#include <unistd.h>

#include "platform/Folders.h"
#include "platform/Stop.h"
#include "platform/SystemCalls.h"

namespace platform {

FileError::FileError(Kind kind, std::string file, std::string what)
    : std::runtime_error(std::move(what)), kind_(kind), file_(std::move(file)) {}

bool fileExists(const std::string& name) {
#ifdef _WIN32
    return windows::exists(name);
#else
    struct stat st;
    return ::lstat(name.c_str(), &st) == 0;
#endif
}

namespace {

const char* kindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "is a folder, not a file";
    if (S_ISFIFO(mode)) return "is a pipe (FIFO), not a file";
#ifdef S_ISSOCK
    if (S_ISSOCK(mode)) return "is a socket, not a file";
#endif
    return "is a device, not a file";
}

// A call interrupted by a signal is made again.
template <class Call>
auto again(Call call) {
    for (;;) {
        const auto r = call();
        if (r >= 0 || errno != EINTR) return r;
    }
}

}  // namespace

InputFile InputFile::open(const std::string& name) {
    // O_NONBLOCK: a FIFO is refused below, not waited on at the open.
    const int fd = again([&] { return sys::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC); });
    if (fd < 0) {
        if (errno == ENOENT) throw FileError(FileError::Kind::Missing, name, name + ": not found");
        if (errno == EISDIR) throw FileError(FileError::Kind::Other, name, name + ": " + kindOf(S_IFDIR));  // Windows
        throw FileError(FileError::Kind::Other, name, name + ": cannot be opened: " + sys::errorText(errno));
    }
    auto refuse = [&](const std::string& why) {
        sys::close(fd);
        throw FileError(FileError::Kind::Other, name, name + ": " + why);
    };
#ifdef _WIN32
    struct _stati64 st;  // (the plain stat's size is of 32 bits there: a 3 GB file would read as less than 0)
    if (::_fstati64(fd, &st) != 0) refuse(std::string("cannot be read: ") + sys::errorText(errno));
#else
    struct stat st;
    if (::fstat(fd, &st) != 0) refuse(std::string("cannot be read: ") + sys::errorText(errno));
#endif
    if (!S_ISREG(st.st_mode)) refuse(kindOf(st.st_mode));
    if (st.st_size > maxBytes)
        refuse("is " + std::to_string(st.st_size) + " bytes long, more than the " + std::to_string(maxBytes) +
               " bytes of any basin's file");
    InputFile in(name, fd, std::string());
    // Room for a block (a small file: the file, and a byte more to see its end at once).
    in.grow(std::min(kBlock, static_cast<std::size_t>(st.st_size) + 1));
    in.fill();  // a file that cannot be read at all fails here, as it opens
    return in;
}

InputFile InputFile::fromText(std::string name, std::string text) {
    return InputFile(std::move(name), -1, std::move(text));
}

InputFile InputFile::fromView(std::string name, std::string_view text) {
    InputFile in(std::move(name), -1, std::string());
    if (text.empty()) return in;
    in.text_ = std::unique_ptr<char[], Owner>(const_cast<char*>(text.data()), Owner{false});  // only read
    in.size_ = in.end_ = text.size();
    return in;
}

InputFile::InputFile(std::string name, int fd, std::string text)
    : name_(std::move(name)), fd_(fd) {
    grow(std::max<std::size_t>(text.size(), 1));
    std::memcpy(text_.get(), text.data(), text.size());
    end_ = text.size();
}

InputFile::InputFile(InputFile&& o) noexcept
    : name_(std::move(o.name_)), fd_(std::exchange(o.fd_, -1)), text_(std::move(o.text_)), size_(o.size_),
      end_(o.end_), base_(o.base_), pos_(o.pos_), keep_(o.keep_), line_(o.line_) {}

InputFile& InputFile::operator=(InputFile&& o) noexcept {
    if (this != &o) {
        if (fd_ >= 0) sys::close(fd_);
        name_ = std::move(o.name_);
        fd_ = std::exchange(o.fd_, -1);
        text_ = std::move(o.text_);
        size_ = o.size_;
        end_ = o.end_;
        base_ = o.base_;
        pos_ = o.pos_;
        keep_ = o.keep_;
        line_ = o.line_;
    }
    return *this;
}

InputFile::~InputFile() {
    if (fd_ >= 0) sys::close(fd_);
}

void InputFile::grow(std::size_t size) {
    std::unique_ptr<char[], Owner> text(new char[size]);
    if (end_ > 0) std::memcpy(text.get(), text_.get(), end_);
    text_ = std::move(text);
    size_ = size;
}

void InputFile::fill() {
    std::memmove(text_.get(), text_.get() + keep_, end_ - keep_);
    end_ -= keep_;
    base_ += keep_;
    pos_ -= keep_;
    keep_ = 0;
    // The file is read straight into the buffer's room after the text kept. The buffer grows
    // only when that text fills it (a line longer than it), and is never shrunk.
    if (end_ == size_) grow(std::max(2 * size_, kBlock));
    const ssize_t n = again([&] { return sys::read(fd_, text_.get() + end_, size_ - end_); });
    if (n < 0) throw FileError(FileError::Kind::Other, name_, name_ + ": cannot be read: " + sys::errorText(errno));
    if (n == 0) {
        sys::close(fd_);  // read to its end: a failed close loses nothing
        fd_ = -1;
        return;
    }
    end_ += static_cast<std::size_t>(n);
    if (static_cast<long long>(base_ + end_) > maxBytes)  // grown since the open
        throw FileError(FileError::Kind::Other, name_,
                        name_ + ": is more than the " + std::to_string(maxBytes) + " bytes of any basin's file");
}

bool InputFile::take(std::size_t& from, std::size_t& to) {
    std::size_t scanned = pos_;  // no line end before this
    std::size_t end;
    bool lineEnd = true;  // the line ends in LF (not at the end of the file)
    for (;;) {
        const void* nl = std::memchr(text_.get() + scanned, '\n', end_ - scanned);
        if (nl != nullptr) {
            end = static_cast<std::size_t>(static_cast<const char*>(nl) - text_.get());
            break;
        }
        if (fd_ < 0) {  // the last line, without its end
            if (pos_ >= end_) return false;
            end = end_;
            lineEnd = false;
            break;
        }
        const std::size_t dropped = keep_;
        scanned = end_ - dropped;
        fill();
    }
    from = base_ + pos_;
    to = base_ + end;
    // Only the CR directly before the LF belongs to the line end; any other is a character.
    if (lineEnd && to > from && text_[end - 1] == '\r') --to;
    pos_ = end < end_ ? end + 1 : end;
    ++line_;
    return true;
}

bool InputFile::atEnd() {
    keep_ = pos_;
    while (pos_ >= end_ && fd_ >= 0) fill();
    return pos_ >= end_;
}

bool InputFile::nextAcross(std::string_view& line) {
    std::size_t from, to;
    if (!take(from, to)) return false;
    line = at(from, to);
    return true;
}

bool InputFile::read(const records::Layout& layout, records::Record& record) {
    std::string_view line;
    if (!next(line)) return false;
    int n = layout.lineCount();
    if (n == 1) {
        record.load(layout, line, records::Where{name_, line_});
        return true;
    }
    // The record's lines stay in `text_` while the next are read (keep_ is not moved on); they
    // are taken as offsets, as a block read after them moves the text.
    int first = line_;
    struct Span {
        std::size_t from, to;
    };
    Span few[8];
    std::vector<Span> many;
    if (n > 8) many.resize(static_cast<std::size_t>(n));
    Span* spans = n > 8 ? many.data() : few;
    spans[0] = Span{base_ + static_cast<std::size_t>(line.data() - text_.get()),
                    base_ + static_cast<std::size_t>(line.data() - text_.get()) + line.size()};
    int got = 1;
    for (; got < n; ++got)
        if (!take(spans[got].from, spans[got].to)) break;
    std::string_view fewLines[8];
    std::vector<std::string_view> manyLines;
    if (n > 8) manyLines.resize(static_cast<std::size_t>(n));
    std::string_view* lines = n > 8 ? manyLines.data() : fewLines;
    for (int k = 0; k < got; ++k) lines[k] = at(spans[k].from, spans[k].to);
    record.load(layout, std::span<const std::string_view>(lines, static_cast<std::size_t>(got)),
                records::Where{name_, first});
    return true;
}

std::unique_ptr<OutputFile> OutputFile::create(const std::string& name) {
    const int fd = again([&] { return sys::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644); });
    if (fd < 0) {
        if (errno == EEXIST)
            throw FileError(FileError::Kind::Exists, name,
                            name + ": exists already; it was left untouched (move it away to run again)");
        throw FileError(FileError::Kind::Other, name, name + ": cannot be created: " + sys::errorText(errno));
    }
    return std::unique_ptr<OutputFile>(new OutputFile(name, fd));
}

std::unique_ptr<OutputFile> OutputFile::inMemory(const std::string& name, std::string& into) {
    std::unique_ptr<OutputFile> f(new OutputFile(name, -1));
    f->buffer_.swap(into);  // the text is assembled in the memory `into` holds
    f->buffer_.clear();
    // Room reserved once (pages are mapped only as they are written), so that a report of the
    // programs' capacities is not copied over and over as it grows.
    if (f->buffer_.capacity() < kMemoryStart) f->buffer_.reserve(kMemoryStart);
    into.clear();
    f->memory_ = &into;
    f->flushAt_ = std::string::npos;
    return f;
}

OutputFile::OutputFile(std::string name, int fd) : name_(std::move(name)), folder_(folderOf(name_)), fd_(fd) {
    buffer_.reserve(kBufferSize + 4096);
}

OutputFile::~OutputFile() {
    try {
        // Unwinding from a stop: only whole lines or pieces, so that the file ends on one.
        if (std::uncaught_exceptions() > 0) {
            writeOut(wholeEnd(buffer_.size()));
            buffer_.clear();
        }
        flush();
    } catch (const FileError& e) {  // a destructor cannot throw: say what was lost
        reportLateFailure(e.what());
    }
    if (fd_ < 0) return;
    // On the disk before the run reports its end: the file, then its name in the folder, so
    // that a power loss after a normal end keeps the file whole (a file that failed is as it
    // was cut back, and already reported).
    const bool synced = failed_ || again([&] { return sys::fsync(fd_); }) == 0;
    if (!synced) reportLateFailure(name_ + ": cannot be written to the disk: " + sys::errorText(errno));
    // Interrupted, the descriptor is closed all the same (Linux) and nothing was lost.
    if (sys::close(fd_) != 0 && errno != EINTR) reportLateFailure(name_ + ": cannot be closed: " + sys::errorText(errno));
    if (synced && !failed_ && !syncFolder(folder_))
        reportLateFailure(name_ + ": cannot be written to the disk: its folder " + folder_ +
                          " cannot be synced: " + sys::errorText(errno));
}

void OutputFile::fail(const std::string& what, int error) {
    failed_ = true;
    buffer_.clear();
    pieceEnds_.clear();
    throw FileError(FileError::Kind::Other, name_, name_ + what + sys::errorText(error));
}

std::size_t OutputFile::wholeEnd(std::size_t n) const {
    if (n == 0) return 0;
    if (piece_) {
        auto it = std::upper_bound(pieceEnds_.begin(), pieceEnds_.end(), n);
        return it == pieceEnds_.begin() ? 0 : *(it - 1);
    }
    const std::size_t end = buffer_.rfind('\n', n - 1);
    return end == std::string::npos ? 0 : end + 1;
}

void OutputFile::writeFull() { writeOut(wholeEnd(buffer_.size())); }

void OutputFile::flush() { writeOut(buffer_.size()); }

std::size_t OutputFile::writeAlong(std::string_view text) {
#ifndef _WIN32
    const std::size_t end = text.rfind('\n');
    if (piece_ || end == std::string_view::npos) return 0;  // no whole line to go on with (or pieces)
    writeOut(buffer_.size(), text.substr(0, end + 1));
    return end + 1;
#else
    if (buffer_.size() >= kBufferSize) return 0;
    const std::size_t room = kBufferSize - buffer_.size();
    const std::size_t at = buffer_.size();
    buffer_.append(text.substr(0, room));
    systemLineEnds(buffer_, at);
    writeFull();
    return room;
#endif
}

void OutputFile::writeOut(std::size_t n, std::string_view more) {
    if (failed_) {
        buffer_.clear();
        return;
    }
    const std::size_t total = n + more.size();
    if (memory_) {  // in memory: appended, nothing can fail
        if (memory_->empty() && n == buffer_.size() && more.empty()) {
            memory_->swap(buffer_);  // the whole text so far: handed over, not copied
        } else {
            memory_->append(buffer_.data(), n);
            memory_->append(more);
        }
        length_ += static_cast<long long>(total);
        whole_ = length_;
        buffer_.erase(0, n);
        if (!pieceEnds_.empty()) {
            auto kept = std::upper_bound(pieceEnds_.begin(), pieceEnds_.end(), n);
            pieceEnds_.erase(pieceEnds_.begin(), kept);
            for (std::size_t& e : pieceEnds_) e -= n;
        }
        return;
    }
    // Where the last whole line or piece of the first `k` bytes written ends (0: none).
    auto wholeOf = [&](std::size_t k) {
        if (k <= n) return wholeEnd(k);
        if (piece_) return k == total ? total : wholeEnd(n);  // `more` is one piece
        const std::size_t at = more.substr(0, k - n).rfind('\n');
        return at != std::string_view::npos ? n + at + 1 : wholeEnd(n);
    };
    std::size_t done = 0;
    while (done < total) {
        ssize_t w;
        if (done >= n)
            w = sys::write(fd_, more.data() + (done - n), total - done);
#ifndef _WIN32
        else if (!more.empty()) {
            iovec both[2] = {{buffer_.data() + done, n - done}, {const_cast<char*>(more.data()), more.size()}};
            w = sys::writev(fd_, both, 2);
        }
#endif
        else
            w = sys::write(fd_, buffer_.data() + done, n - done);
        if (w < 0 && errno == EINTR) continue;
        if (w < 0) {
            const int e = errno;
            // A write cut short (a full disk): the file keeps whole lines or pieces only, so
            // that the report and the results file end on a whole record.
            const std::size_t whole = wholeOf(done);
            if (whole > 0) whole_ = length_ + static_cast<long long>(whole);
            if (whole_ != length_ + static_cast<long long>(done) &&
                again([&] { return sys::ftruncate(fd_, static_cast<off_t>(whole_)); }) != 0) {
                const int t = errno;
                fail(std::string(": cannot be written: ") + sys::errorText(e) +
                         "; it could not be cut back to the end of its last whole " + (piece_ ? piece_ : "line") +
                         " and ends inside one: ",
                     t);
            }
            fail(": cannot be written: ", e);
        }
        done += static_cast<std::size_t>(w);
    }
    const std::size_t whole = wholeOf(total);
    if (whole > 0) whole_ = length_ + static_cast<long long>(whole);
    length_ += static_cast<long long>(total);
    buffer_.erase(0, n);
    if (!pieceEnds_.empty()) {
        auto kept = std::upper_bound(pieceEnds_.begin(), pieceEnds_.end(), n);
        pieceEnds_.erase(pieceEnds_.begin(), kept);
        for (std::size_t& e : pieceEnds_) e -= n;
    }
}

InputFile OutputFile::readBack() {
    flush();
    if (memory_) return InputFile::fromView(name_, *memory_);
    if (again([&] { return sys::ftruncate(fd_, static_cast<off_t>(length_)); }) != 0)
        throw FileError(FileError::Kind::Other, name_, name_ + ": cannot be read back: " + sys::errorText(errno));
    try {
        return InputFile::open(name_);
    } catch (const FileError& e) {
        throw FileError(FileError::Kind::Other, name_, name_ + ": cannot be read back: " +
                                                           (e.kind() == FileError::Kind::Missing ? "not found" : e.what()));
    }
}

}  // namespace platform
