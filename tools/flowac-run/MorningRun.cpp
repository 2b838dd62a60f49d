/*
 * Takes a run folder through one complete run of an accounting program. The function run settles
 * the options first, so a usage error ends it before any file is moved; then it clears old
 * outputs, checks the inputs, starts the child through runIn and deals with what the child left.
 * outputsIn decides which files count as outputs, and moveAside renames them into a sibling
 * folder, both before the run and after a stop. The exit status and standard error that runIn
 * hands back decide between the normal and the stopped ending. Archiving reads the run folder, so
 * it must come before a stopped run's outputs are moved.
 */
#include "MorningRun.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Check.h"
#include "Text.h"
#include "platform/Folders.h"
#ifdef FLOWAC_ARCHIVE
#include "Archive.h"
#endif

namespace fs = std::filesystem;

namespace morning {

namespace {

bool isStream(const std::string& name) {  // FLOWAC.R00 to FLOWAC.R99
    // The length is tested first, which keeps the indexes 8 and 9 in range. The casts matter
    // because isdigit is undefined for a negative char.
    return name.size() == 10 && name.rfind("FLOWAC.R", 0) == 0 && std::isdigit(static_cast<unsigned char>(name[8])) &&
           std::isdigit(static_cast<unsigned char>(name[9]));
}

std::string joined(const std::vector<std::string>& names) {
    std::string s;
    for (const std::string& n : names) s += (s.empty() ? "" : ", ") + n;
    return s;
}

std::string now() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[32];
    // The time has no colons, so the stamp can stand in a folder name: five past eight in the
    // morning ends in T080500.
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H%M%S", &tm);
    return buf;
}

// The folder as a path with a name (".", "run/" and "run" alike).
fs::path named(const std::string& dir) {
    fs::path p = fs::absolute(dir).lexically_normal();
    // A normalised path that ends in a slash has an empty file name: "/data/run/" becomes
    // "/data/run". moveAside needs that last name to build the sibling's name from.
    if (p.filename().empty()) p = p.parent_path();
    return p;
}

// An answers file is a regular file (or a link to one), as the programs' inputs are: a folder
// would read as no answers at all and a FIFO could hang the run, so both are refused unopened.
bool readText(const std::string& path, std::string& text) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    text = s.str();
    // An empty file sets the fail bit on s only, so it still counts as read and gives an empty
    // text.
    return !in.bad();
}

// What a stopped program said on standard error, without its run summary (the lines that
// begin with its name).
std::string stopMessage(const std::string& program, const std::string& standardError, int status) {
    std::istringstream lines(standardError);
    std::string line, message;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const auto first = line.find_first_not_of(' ');
        // Blank lines and summary lines are dropped; the others lose their indent and are joined
        // by single spaces into one line.
        if (first == std::string::npos || line.rfind(program + ":", 0) == 0) continue;
        message += (message.empty() ? "" : " ") + line.substr(first);
    }
    // When nothing is left to quote, the status stands in, as in "FLOWACPC ended with exit status
    // 3".
    return message.empty() ? program + " ended with exit status " + std::to_string(status) : message;
}

}  // namespace

std::vector<std::string> outputsIn(const std::string& dir) {
    std::vector<std::string> found;
    std::error_code ec;
    // With ec given, a folder that cannot be opened yields an iterator already at its end, so the
    // result is an empty list and not an exception.
    for (const fs::directory_entry& e : fs::directory_iterator(dir, ec)) {
        const std::string name = e.path().filename().string();
        // A folder that happens to carry an output's name is left where it is.
        if ((name == "FLOWAC.RPT" || name == "FLOWAC.NAL" || isStream(name)) && !e.is_directory(ec))
            found.push_back(name);
    }
    std::sort(found.begin(), found.end());
    return found;
}

std::string moveAside(const std::string& dir, const std::vector<std::string>& names, const std::string& stamp) {
    const fs::path from = named(dir);
    const std::string base = (from.parent_path() / (from.filename().string() + ".stopped-" + stamp)).string();
    std::string to = base;
    // Making the folder is itself the test for a free name, so no other process can take the name
    // between a test and the creation. A taken name leads to the suffixes -2, -3 and so on.
    for (int n = 2; !platform::makeFolder(to); ++n) {
        // Only a taken name is worth another try; any other error would recur for each suffix and
        // keep the loop going.
        if (errno != EEXIST) throw std::runtime_error(to + ": cannot be created: " + std::strerror(errno));
        to = base + "-" + std::to_string(n);
    }
    for (const std::string& name : names) {
        // The folder is new, so nothing of this name is in it: the rename replaces nothing.
        const std::string source = (from / name).string(), target = (fs::path(to) / name).string();
        // A rename within one file system leaves the contents untouched. There is no fallback to
        // copying, so a target on another file system ends in the exception.
        if (std::rename(source.c_str(), target.c_str()) != 0)
            throw std::runtime_error(source + ": cannot be moved to " + to + ": " + std::strerror(errno));
    }
    return to;
}

std::string programPath(const std::string& name, const std::string& besideProgram) {
    if (!besideProgram.empty()) {
        const std::string beside = (fs::path(besideProgram) / name).string();
        // For a folder, X_OK means that it may be searched, so folders have to be ruled out
        // separately.
        if (::access(beside.c_str(), X_OK) == 0 && !fs::is_directory(beside)) return beside;
    }
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path ? path : "");
    std::string d;
    while (std::getline(dirs, d, ':')) {
        // An empty entry in PATH stands for the current folder.
        const std::string there = (fs::path(d.empty() ? "." : d) / name).string();
        // The result is made absolute because runIn changes folder before execv, and a relative
        // path would then be looked up inside the run folder.
        if (::access(there.c_str(), X_OK) == 0 && !fs::is_directory(there)) return fs::absolute(there).string();
    }
    return {};
}

Ended runIn(const std::string& dir, const std::string& program, const std::string& input, std::ostream& out,
            std::ostream& err) {
    // The status starts at -1, so each early return below reports a program that could not be
    // started.
    Ended ended;
    int in = -1;
    // The input is opened here in the parent, before the child's chdir, so a relative path counts
    // from the caller's folder. Close-on-exec keeps this descriptor and the pipe ends from leaking
    // into the program.
    if (!input.empty() && (in = ::open(input.c_str(), O_RDONLY | O_CLOEXEC)) < 0) return ended;
    int toOut[2], toErr[2];
    if (::pipe2(toOut, O_CLOEXEC) != 0) {
        if (in >= 0) ::close(in);
        return ended;
    }
    if (::pipe2(toErr, O_CLOEXEC) != 0) {
        ::close(toOut[0]);
        ::close(toOut[1]);
        if (in >= 0) ::close(in);
        return ended;
    }
    // Flushed before the fork so that the child holds no copy of pending text, and so that earlier
    // messages show before the program may wait at the console.
    out.flush();
    err.flush();
    const pid_t child = ::fork();
    if (child == 0) {
        // dup2 clears close-on-exec on the copies, so descriptors 0, 1 and 2 survive execv while
        // the originals close. A failure leaves by _exit(127), which does not flush the stream
        // buffers copied from the parent.
        if ((in >= 0 && ::dup2(in, 0) < 0) || ::dup2(toOut[1], 1) < 0 || ::dup2(toErr[1], 2) < 0 ||
            ::chdir(dir.c_str()) != 0)
            ::_exit(127);
        char* const argv[] = {const_cast<char*>(program.c_str()), nullptr};
        ::execv(program.c_str(), argv);
        ::_exit(127);
    }
    // The parent must give up its write ends: while it held one, read would not report the end of
    // the stream and the loop below would not finish.
    if (in >= 0) ::close(in);
    ::close(toOut[1]);
    ::close(toErr[1]);
    if (child < 0) {
        ::close(toOut[0]);
        ::close(toErr[0]);
        return ended;
    }
    // Both streams read as they come, so that neither fills its pipe while the other is read.
    int open[2] = {toOut[0], toErr[0]};
    char buf[4096];
    while (open[0] >= 0 || open[1] >= 0) {
        fd_set ready;
        FD_ZERO(&ready);
        // The highest descriptor is worked out afresh on each pass, since a stream that has ended
        // drops out as -1.
        int top = -1;
        for (int fd : open)
            if (fd >= 0) {
                FD_SET(fd, &ready);
                top = std::max(top, fd);
            }
        if (::select(top + 1, &ready, nullptr, nullptr, nullptr) < 0) {
            // A signal only interrupts the wait, so the set is built again and the wait repeated.
            if (errno == EINTR) continue;
            break;
        }
        for (int k = 0; k < 2; ++k) {
            // Reading a stream that is not ready would block and hold up the other one.
            if (open[k] < 0 || !FD_ISSET(open[k], &ready)) continue;
            const ssize_t n = ::read(open[k], buf, sizeof buf);
            // Zero is the end of the stream and a negative count an error; either way this stream
            // is finished.
            if (n <= 0) {
                ::close(open[k]);
                open[k] = -1;
                continue;
            }
            if (k == 0) {
                out.write(buf, n);
                // Flushed after each piece so that a prompt without a line end is seen before the
                // program waits for its answer.
                out.flush();
            } else {
                ended.standardError.append(buf, static_cast<std::size_t>(n));
                err.write(buf, n);
                err.flush();
            }
        }
    }
    // Something is still open here only when select failed and broke off the loop.
    for (int fd : open)
        if (fd >= 0) ::close(fd);
    int st = 0;
    while (::waitpid(child, &st, 0) < 0 && errno == EINTR) {}
    // Status 127 is what the child gives when it cannot start the program, so it becomes -1, as
    // does death by a signal. An ordinary exit with 3 stays 3.
    ended.status = WIFEXITED(st) && WEXITSTATUS(st) != 127 ? WEXITSTATUS(st) : -1;
    return ended;
}

int run(const Options& o, std::ostream& out, std::ostream& err) {
    const std::string program = o.legacy ? "FLOWAC" : "FLOWACPC";
    if (!platform::isFolder(o.dir)) {
        err << "flowac-run: " << o.dir << ": no such folder\n";
        return 2;
    }
    // Kept optional so that an empty answers file still counts as answers given, unlike no file at
    // all. answersPath stays empty without a file, which runIn takes as this process's own input.
    std::optional<std::string> answers;
    std::string answersPath;
    if (o.answersFile) {
        std::string text;
        if (!readText(*o.answersFile, text)) {
            std::error_code ec;
            const bool there = fs::exists(*o.answersFile, ec);
            err << "flowac-run: " << tools::visible(*o.answersFile)
                << (!there ? ": not found\n"
                    : fs::is_regular_file(*o.answersFile, ec) ? ": cannot be read\n"
                                                              : ": not a file (a folder, FIFO or device); give a file of answers\n");
            return 2;
        }
        answers = text;
        answersPath = fs::absolute(*o.answersFile).string();
    }
#ifndef FLOWAC_ARCHIVE
    if (o.archive) {
        err << "flowac-run: --archive: this build has no season archive (flowac-archive)\n";
        return 2;
    }
#endif
    // Looked up before the first move, so a missing program leaves the folder as it was.
    const std::string exe = programPath(program, o.besideProgram);
    if (exe.empty()) {
        err << "flowac-run: " << program << " is neither beside flowac-run nor on the PATH\n";
        return 2;
    }
    // One stamp serves both moves. If an earlier run's outputs took DIR.stopped-STAMP and this run
    // stops too, its own go to DIR.stopped-STAMP-2.
    const std::string stamp = o.stamp.empty() ? now() : o.stamp;
    const std::string prefix = o.dir == "." ? "" : (o.dir.back() == '/' ? o.dir : o.dir + "/");
    std::vector<std::string> where;  // what went where, said at the end

    // 1. What an earlier run left, out of the way.
    if (const std::vector<std::string> left = outputsIn(o.dir); !left.empty()) {
        try {
            const std::string to = moveAside(o.dir, left, stamp);
            out << "flowac-run: an earlier run's " << joined(left) << " moved to " << to << "\n";
            where.push_back("an earlier run's outputs: " + to);
        } catch (const std::runtime_error& e) {
            err << "flowac-run: " << tools::visible(e.what()) << "\n";
            return 1;
        }
    }

    // 2. The check; on an error the program is not run.
    check::Options co;
    co.dir = o.dir;
    co.legacy = o.legacy;
    co.answers = answers;
    if (o.answersFile) co.answersFile = *o.answersFile;
    const check::Files files = check::readFiles(o.dir, check::flowInputs);
    if (std::none_of(files.begin(), files.end(), [](const auto& f) { return f.second.has_value(); })) {
        err << "flowac-run: " << o.dir << ": no input file of a flow-accounting run there\n";
        return 1;
    }
    std::vector<check::Finding> found = check::checkFlow(files, co);
    // Without the answers, a problem that only some answers meet does not hold the run up.
    const bool refused = std::any_of(found.begin(), found.end(), [&](const check::Finding& f) {
        // With answers given, each error refuses the run; without them, only an error whose "when"
        // is empty does.
        return f.problem.severity == records::Problem::Severity::Error && (answers || f.when.empty());
    });
    // Warnings are printed as well but do not keep the program from running.
    if (!found.empty()) out << check::textReport(found, prefix) << check::countsLine(found);
    if (refused) {
        // The old outputs have been moved by now, so the refusal also says where they went;
        // "where" holds one entry at most at this point.
        err << "flowac-run: " << program << " was not run: the check found errors (above)"
            << (where.empty() ? "" : "; " + where.front()) << "\n";
        return 1;
    }

    // 3. The run.
    out << "flowac-run: " << exe << (o.answersFile ? " < " + *o.answersFile : std::string()) << " in "
        << named(o.dir).string() << "\n";
    const Ended ended = runIn(o.dir, exe, answersPath, out, err);
    if (ended.status < 0) {
        err << "flowac-run: " << exe << ": could not be run\n";
        return 1;
    }
    const bool stopped = ended.status != 0;
    const std::string message = stopped ? stopMessage(program, ended.standardError, ended.status) : std::string();
    int status = stopped ? 1 : 0;

    // 4. Into the archive, a stopped run with its message.
#ifdef FLOWAC_ARCHIVE
    if (o.archive) {
        // addRun is given the run folder, so this has to happen while a stopped run's outputs are
        // still in it.
        try {
            archive::Database db(*o.archive);
            archive::AddOptions add;
            add.status = ended.status;
            add.stopped = stopped;
            add.message = message;
            add.warn = [&](const std::string& w) { out << w << "\n"; };
            const archive::RunInfo r = archive::findRun(db, std::to_string(archive::addRun(db, o.dir, add)));
            out << "flowac-run: archived in " << *o.archive << " as run " << r.run << " (season " << r.season
                << ", run " << r.seasonRun << (stopped ? ", stopped" : "") << ")\n";
            where.push_back("the archive: " + *o.archive + ", run " + std::to_string(r.run));
        } catch (const archive::ArchiveError& e) {
            err << "flowac-run: the run was not archived: " << tools::visible(e.what()) << "\n";
            // A failed archiving changes the exit status only; the steps below still run.
            status = 1;
        }
    }
#endif

    // 5. A stopped run's outputs out of the way, for the next try.
    if (stopped) {
        const std::vector<std::string> left = outputsIn(o.dir);
        std::string to;
        if (!left.empty()) {
            try {
                to = moveAside(o.dir, left, stamp);
                where.push_back("this run's outputs: " + to);
            } catch (const std::runtime_error& e) {
                // A failed move is reported without ending the function, so the stop message and
                // the list of places are still printed.
                err << "flowac-run: " << tools::visible(e.what()) << "\n";
            }
        }
        out << "flowac-run: " << program << " stopped (exit status " << ended.status << "): " << message << "\n";
        if (!to.empty()) out << "flowac-run: its " << joined(left) << " moved to " << to << "\n";
        out << "flowac-run: " << named(o.dir).string() << " is ready for the next try\n";
    } else {
        out << "flowac-run: " << program << " ended normally; its outputs in " << named(o.dir).string() << ": "
            << joined(outputsIn(o.dir)) << "\n";
    }
    for (const std::string& w : where) out << "  " << w << "\n";
    return status;
}

}  // namespace morning
