// Input files read whole; output files created with O_EXCL and written through a buffer.
#include "platform/Files.h"

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <system_error>
#include <thread>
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

// The thread that writes a file's full buffers while the run goes on.
struct OutputFile::Writer {
    std::mutex mutex;
    std::condition_variable changed;
    std::string pending;  // the buffer being written
    bool busy = false;    // `pending` is handed over and not yet written
    bool closing = false;
    int error = 0;        // errno of a failed write, not yet reported
    std::thread thread;
};

OutputFile::OutputFile(std::string name, int fd) : name_(std::move(name)), fd_(fd) {
    buffer_.reserve(kBufferSize + 4096);
}

OutputFile::~OutputFile() {
    try {
        flush();
    } catch (const FileError& e) {  // a destructor cannot throw: say what was lost
        std::string m = std::string(e.what()) + "\n";
        if (::write(2, m.data(), m.size()) < 0) { /* nowhere left to tell */ }
    }
    if (writer_) {
        {
            std::lock_guard<std::mutex> lock(writer_->mutex);
            writer_->closing = true;
        }
        writer_->changed.notify_all();
        if (writer_->thread.joinable()) writer_->thread.join();
    }
    if (fd_ >= 0) ::close(fd_);
}

void OutputFile::fail(int error) {
    buffer_.clear();
    throw FileError(FileError::Kind::Other, name_, name_ + ": cannot be written: " + std::strerror(error));
}

void OutputFile::waitForWriter() {
    if (!writer_) return;
    Writer& w = *writer_;
    std::unique_lock<std::mutex> lock(w.mutex);
    w.changed.wait(lock, [&] { return !w.busy; });
    if (w.error != 0) {
        const int e = w.error;
        w.error = 0;  // reported once, as a write that failed at once would be
        lock.unlock();
        fail(e);
    }
}

void OutputFile::handOff() {
    if (!writer_) {
        writer_ = std::make_unique<Writer>();
        writer_->pending.reserve(kBufferSize + 4096);
        try {
            writer_->thread = std::thread(&OutputFile::writeHandedOff, this);
        } catch (const std::system_error&) {  // no thread to be had: the buffer is written at once
            writer_.reset();
            return flush();
        }
    }
    waitForWriter();
    {
        std::lock_guard<std::mutex> lock(writer_->mutex);
        std::swap(buffer_, writer_->pending);  // the written buffer comes back empty, its room kept
        writer_->busy = true;
    }
    writer_->changed.notify_all();
}

void OutputFile::writeHandedOff() {
    Writer& w = *writer_;
    std::unique_lock<std::mutex> lock(w.mutex);
    for (;;) {
        w.changed.wait(lock, [&] { return w.busy || w.closing; });
        if (!w.busy) return;
        lock.unlock();
        const int e = writeOut(w.pending);
        w.pending.clear();
        lock.lock();
        w.error = e;
        w.busy = false;
        w.changed.notify_all();
    }
}

void OutputFile::flush() {
    waitForWriter();  // then nothing else writes the file
    const int e = writeOut(buffer_);
    buffer_.clear();
    if (e != 0) fail(e);
}

int OutputFile::writeOut(const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd_, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            int e = errno;
            // A write cut short (a full disk): the file keeps whole lines only, so that the
            // report and the results file end on a whole record.
            if (::ftruncate(fd_, static_cast<off_t>(wholeLines_)) == 0)
                ::lseek(fd_, static_cast<off_t>(wholeLines_), SEEK_SET);
            return e;
        }
        const std::size_t from = done;
        done += static_cast<std::size_t>(n);
        const std::size_t lineEnd = text.rfind('\n', done - 1);
        if (lineEnd != std::string::npos && lineEnd >= from) {
            const off_t at = ::lseek(fd_, 0, SEEK_CUR);
            if (at >= 0) wholeLines_ = static_cast<long long>(at) - static_cast<long long>(done - lineEnd - 1);
        }
    }
    return 0;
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
