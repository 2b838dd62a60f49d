// Input files read whole; output files created with O_EXCL and written through a buffer.
// Every call on a file goes through platform/SystemCalls.h (the fault build's seam).
#include "platform/Files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
    struct stat st;
    if (::fstat(fd, &st) != 0) refuse(std::string("cannot be read: ") + sys::errorText(errno));
    if (!S_ISREG(st.st_mode)) refuse(kindOf(st.st_mode));
    if (st.st_size > maxBytes)
        refuse("is " + std::to_string(st.st_size) + " bytes long, more than the " + std::to_string(maxBytes) +
               " bytes of any basin's file");
    std::string text;
    text.reserve(static_cast<std::size_t>(st.st_size) + 1);
    char buf[1 << 16];
    for (;;) {
        const ssize_t n = sys::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) refuse(std::string("cannot be read: ") + sys::errorText(errno));
        if (n == 0) break;
        text.append(buf, static_cast<std::size_t>(n));
        if (static_cast<long long>(text.size()) > maxBytes)  // grown since the fstat
            refuse("is more than the " + std::to_string(maxBytes) + " bytes of any basin's file");
    }
    sys::close(fd);  // read whole already: a failed close loses nothing
    return InputFile(name, std::move(text));
}

InputFile InputFile::fromText(std::string name, std::string text) {
    return InputFile(std::move(name), std::move(text));
}

bool InputFile::next(std::string_view& line) {
    if (pos_ >= text_.size()) return false;
    std::size_t end = text_.find('\n', pos_);
    std::size_t stop = end == std::string::npos ? text_.size() : end;
    line = std::string_view(text_).substr(pos_, stop - pos_);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    pos_ = end == std::string::npos ? text_.size() : end + 1;
    ++line_;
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
    int first = line_;
    std::string_view few[8];
    std::vector<std::string_view> many;
    if (n > 8) many.resize(static_cast<std::size_t>(n));
    std::string_view* lines = n > 8 ? many.data() : few;
    lines[0] = line;
    int got = 1;
    for (; got < n; ++got) {
        if (!next(line)) break;
        lines[got] = line;
    }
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

OutputFile::OutputFile(std::string name, int fd) : name_(std::move(name)), fd_(fd) {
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
    // Interrupted, the descriptor is closed all the same (Linux) and nothing was lost.
    if (sys::close(fd_) != 0 && errno != EINTR) reportLateFailure(name_ + ": cannot be closed: " + sys::errorText(errno));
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

void OutputFile::writeOut(std::size_t n) {
    if (failed_) {
        buffer_.clear();
        return;
    }
    std::size_t done = 0;
    while (done < n) {
        const ssize_t w = sys::write(fd_, buffer_.data() + done, n - done);
        if (w < 0 && errno == EINTR) continue;
        if (w < 0) {
            const int e = errno;
            // A write cut short (a full disk): the file keeps whole lines or pieces only, so
            // that the report and the results file end on a whole record.
            const std::size_t whole = wholeEnd(done);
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
    const std::size_t whole = wholeEnd(n);
    if (whole > 0) whole_ = length_ + static_cast<long long>(whole);
    length_ += static_cast<long long>(n);
    buffer_.erase(0, n);
    if (!pieceEnds_.empty()) {
        auto kept = std::upper_bound(pieceEnds_.begin(), pieceEnds_.end(), n);
        pieceEnds_.erase(pieceEnds_.begin(), kept);
        for (std::size_t& e : pieceEnds_) e -= n;
    }
}

std::string OutputFile::readBack() {
    flush();
    std::string text;
    auto fail = [&] {
        throw FileError(FileError::Kind::Other, name_, name_ + ": cannot be read back: " + sys::errorText(errno));
    };
    if (again([&] { return sys::ftruncate(fd_, static_cast<off_t>(length_)); }) != 0 ||
        again([&] { return sys::lseek(fd_, 0, SEEK_SET); }) < 0)
        fail();
    text.reserve(static_cast<std::size_t>(length_));
    char buf[1 << 16];
    for (;;) {
        ssize_t n = sys::read(fd_, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) fail();
        if (n == 0) break;
        text.append(buf, static_cast<std::size_t>(n));
    }
    if (again([&] { return sys::lseek(fd_, 0, SEEK_END); }) < 0) fail();
    return text;
}

}  // namespace platform
