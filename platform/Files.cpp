// Input files read whole; output files created with O_EXCL and written through a buffer.
#include "platform/Files.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

FileError::FileError(Kind kind, std::string file, std::string what)
    : std::runtime_error(std::move(what)), kind_(kind), file_(std::move(file)) {}

bool fileExists(const std::string& name) {
    struct stat st;
    return ::lstat(name.c_str(), &st) == 0;
}

InputFile InputFile::open(const std::string& name) {
    int fd = ::open(name.c_str(), O_RDONLY);
    if (fd < 0) {
        if (errno == ENOENT) throw FileError(FileError::Kind::Missing, name, name + ": not found");
        throw FileError(FileError::Kind::Other, name, name + ": cannot be read: " + std::strerror(errno));
    }
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        throw FileError(FileError::Kind::Other, name, name + ": is a folder, not a file");
    }
    std::string text;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) text.reserve(static_cast<std::size_t>(st.st_size) + 1);
    char buf[1 << 16];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            int e = errno;
            ::close(fd);
            throw FileError(FileError::Kind::Other, name, name + ": cannot be read: " + std::strerror(e));
        }
        if (n == 0) break;
        text.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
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
    int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL, 0644);
    if (fd < 0) {
        if (errno == EEXIST)
            throw FileError(FileError::Kind::Exists, name,
                            name + ": exists already; it was left untouched (move it away to run again)");
        throw FileError(FileError::Kind::Other, name, name + ": cannot be created: " + std::strerror(errno));
    }
    return std::unique_ptr<OutputFile>(new OutputFile(name, fd));
}

OutputFile::~OutputFile() {
    try {
        flush();
    } catch (const FileError& e) {  // a destructor cannot throw: say what was lost
        std::string m = std::string(e.what()) + "\n";
        if (::write(2, m.data(), m.size()) < 0) { /* nowhere left to tell */ }
    }
    if (fd_ >= 0) ::close(fd_);
}

void OutputFile::flush() {
    std::size_t done = 0;
    while (done < buffer_.size()) {
        ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            int e = errno;
            // A write cut short (a full disk): the file keeps whole lines only, so that the
            // report and the results file end on a whole record.
            if (::ftruncate(fd_, static_cast<off_t>(wholeLines_)) == 0)
                ::lseek(fd_, static_cast<off_t>(wholeLines_), SEEK_SET);
            buffer_.clear();
            throw FileError(FileError::Kind::Other, name_, name_ + ": cannot be written: " + std::strerror(e));
        }
        const std::size_t from = done;
        done += static_cast<std::size_t>(n);
        const std::size_t lineEnd = buffer_.rfind('\n', done - 1);
        if (lineEnd != std::string::npos && lineEnd >= from) {
            const off_t at = ::lseek(fd_, 0, SEEK_CUR);
            if (at >= 0) wholeLines_ = static_cast<long long>(at) - static_cast<long long>(done - lineEnd - 1);
        }
    }
    buffer_.clear();
}

std::string OutputFile::readBack() {
    flush();
    std::string text;
    off_t end = ::lseek(fd_, 0, SEEK_CUR);
    auto fail = [&] {
        throw FileError(FileError::Kind::Other, name_, name_ + ": cannot be read back: " + std::strerror(errno));
    };
    if (end < 0 || ::ftruncate(fd_, end) != 0 || ::lseek(fd_, 0, SEEK_SET) < 0) fail();
    text.reserve(static_cast<std::size_t>(end));
    char buf[1 << 16];
    for (;;) {
        ssize_t n = ::read(fd_, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) fail();
        if (n == 0) break;
        text.append(buf, static_cast<std::size_t>(n));
    }
    if (::lseek(fd_, 0, SEEK_END) < 0) fail();
    return text;
}

}  // namespace platform
