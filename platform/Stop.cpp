/*
 * Turns every way a run can finish into an exit status. runProgram takes the Stop its body returns
 * or throws, or sorts an escaped exception into status 1 or 2, then applies a late failure, calls
 * the summary, pauses and flushes the console, in that order. The terminate handler covers an
 * out-of-memory exception that never reaches those handlers. The problem builders turn file faults
 * into records that a Stop can carry.
 */
#include "platform/Stop.h"

#include <cstdlib>
#include <exception>
#include <new>
#include <string>
#include <unistd.h>

#include "platform/Faults.h"
#include "platform/Files.h"
#include "records/Read.h"

namespace platform {

namespace {
// Carries a failure from code that cannot throw to the end of runProgram, which reads and clears
// it.
bool lateFailure = false;
}

void stopOnUncaughtOutOfMemory() {
    std::set_terminate([] {
        // Null when terminate was called with no exception in flight; rethrowing that would be
        // undefined.
        if (std::exception_ptr e = std::current_exception()) {
            try {
                std::rethrow_exception(e);
            } catch (const std::bad_alloc&) {
                // Nothing here may allocate: the message is written as it stands.
                static const char text[] = "stopped: out of memory (the run needs more memory than the system gives it)\n";
                if (::write(2, text, sizeof text - 1) < 0) { /* nowhere left to say it */ }
                faults::ended();
                ::_exit(1);
            } catch (...) {
            }
        }
        // Reached for any exception other than bad_alloc, and when there is none.
        std::abort();
    });
}

void reportLateFailure(const std::string& message) {
    toStandardError(message);
    lateFailure = true;
}

records::Problem missingFile(const std::string& name) {
    records::Problem p;
    p.kind = records::Problem::Kind::fileMissing;
    p.file = name;
    p.message = " FILE " + name + " NOT FOUND";
    return p;
}

records::Problem existingFile(const std::string& name) {
    records::Problem p;
    p.kind = records::Problem::Kind::fileExists;
    p.file = name;
    p.message = " FILE " + name + " ALREADY EXISTS";
    return p;
}

records::Problem unusableFile(const FileError& e) {
    records::Problem p;
    p.kind = records::Problem::Kind::fileUnusable;
    p.file = e.file();
    p.message = std::string(" ") + e.what();
    return p;
}

records::Problem fileProblem(const FileError& e) {
    switch (e.kind()) {
        case FileError::Kind::Missing: return missingFile(e.file());
        case FileError::Kind::Exists: return existingFile(e.file());
        // Any other kind keeps the fault's own words, since no fixed phrase fits it.
        default: return unusableFile(e);
    }
}

int runProgram(Console& console, bool pauses, const std::function<Stop()>& body,
               const std::function<void()>& summary) {
    int status = 0;
    bool pause = false;
    try {
        const Stop end = body();
        status = end.status;
        pause = end.pause && pauses;
    } catch (const Stop& s) {
        status = s.status;
        pause = s.pause && pauses;
        if (s.problem && !s.problem->message.empty()) toStandardError(s.problem->message);
    } catch (const FileError& e) {  // a file the run cannot use: an input problem, named
        toStandardError(e.what());
        status = 1;
    } catch (const records::ReadError& e) {  // an unreadable field no reader turned into a stop
        toStandardError(e.what());
        status = 1;
    } catch (const std::bad_alloc&) {
        // Caught ahead of std::exception, its base, which would make this status 2.
        toStandardError("stopped: out of memory (the run needs more memory than the system gives it)");
        status = 1;
    } catch (const std::exception& e) {  // a fault of the program itself, not of the input
        toStandardError(std::string("internal error: ") + e.what());
        status = 2;
    }
    if (lateFailure) {
        // Cleared so that a later run in the same process does not inherit it.
        lateFailure = false;
        pause = false;
        // Only a success is lowered: 0 becomes 1, while an internal error stays 2.
        if (status == 0) status = 1;
    }
    if (summary) summary();
    try {
        if (pause) console.pause();
        console.flush();
    } catch (const FileError& e) {  // the console itself failed
        toStandardError(e.what());
        if (status == 0) status = 1;
    }
    return status;
}

}  // namespace platform
