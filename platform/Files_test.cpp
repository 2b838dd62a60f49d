// Files of the working directory: inputs that must exist, outputs that must not, buffered
// writes, the results file read back, and the message of an unreadable field.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

#include "formats/flow/DailyFlows.h"
#include "platform/Files.h"
#include "records/Layout.h"
#include "records/Read.h"
#include "tests/TextLines.h"

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/wait.h>
#endif
#include <unistd.h>

namespace fs = std::filesystem;
using platform::FileError;
using platform::InputFile;
using platform::OutputFile;

namespace {

// A fresh folder for one test, removed afterwards.
struct Folder {
    fs::path path;
    Folder() {
        std::string t = (fs::temp_directory_path() / "files-test-XXXXXX").string();
        path = ::mkdtemp(t.data());
    }
    ~Folder() { fs::remove_all(path); }
    std::string operator/(const char* name) const { return (path / name).string(); }
};

std::string contents(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A file the platform layer wrote, with the Linux build's line ends.
std::string written(const std::string& name) { return testtext::linuxLineEnds(contents(name)); }

}  // namespace

TEST(InputFile, MissingFileIsNamed) {
    Folder dir;
    const std::string name = dir / "FLOWAC.HSF";
    try {
        InputFile::open(name);
        FAIL() << "no error";
    } catch (const FileError& e) {
        EXPECT_EQ(e.kind(), FileError::Kind::Missing);
        EXPECT_EQ(e.file(), name);
        EXPECT_NE(std::string(e.what()).find(name), std::string::npos) << e.what();
    }
}

TEST(InputFile, UnreadableFieldNamesFileLineColumnsAndText) {
    constexpr const records::Layout& flowRecord = formats::flow::FlowRecord::layout;
    InputFile in = InputFile::fromText("FLOWAC.HSD", "13185000 2011154  114.5\r\n\r\n13206090 2011154  12X.5\r\n");
    records::Record r;
    ASSERT_TRUE(in.read(flowRecord, r));
    EXPECT_EQ(r.f(4), 114.5f);
    ASSERT_TRUE(in.read(flowRecord, r));  // an empty line reads as blanks
    EXPECT_EQ(r.i(0), 0);
    try {
        in.read(flowRecord, r);
        FAIL() << "no error";
    } catch (const records::ReadError& e) {
        EXPECT_STREQ(e.what(), "FLOWAC.HSD:3: columns 17-23: \"  12X.5\" is not a number (field F7.0)");
        EXPECT_EQ(e.file(), "FLOWAC.HSD");
        EXPECT_EQ(e.line(), 3);
        EXPECT_EQ(e.text(), "  12X.5");
    }
    EXPECT_FALSE(in.read(flowRecord, r));
}

// Only LF ends a line, and only the one CR directly before it is dropped: a second CR before
// the LF, a CR inside the line and a CR at the end of a last line without LF are characters of
// the line (a numeric field holding one is unreadable, a name keeps it). Read from a file and
// from the same text held whole.
TEST(InputFile, OnlyTheCrBeforeTheLfIsALineEnd) {
    constexpr records::Layout day{"I8, A1, I7, F7.0"};
    constexpr records::Layout named{"I8, A16"};
    struct Case {
        const char* what;
        std::string text;
        const records::Layout& layout;
        const char* read;  // the F7.0 value or the A16 name as read, or the field found unreadable
        bool unreadable;
    } cases[] = {
        {"CR LF, numeric", "13185000A2024183  12.3\r\n", day, "12.3", false},
        {"CR CR LF, numeric", "13185000A2024183  12.3\r\r\n", day, "  12.3\r", true},
        {"lone CR, numeric", "13185000A2024183  1\r2.3\n", day, "  1\r2.3", true},
        {"CR at the end without LF, numeric", "13185000A2024183  12.3\r", day, "  12.3\r", true},
        {"CR beyond the layout's columns", "13185000A2024183   12.3\r\r\n", day, "12.3", false},
        {"CR LF, name", "13185000NAME OF A CANAL\r\n", named, "NAME OF A CANAL ", false},
        {"CR CR LF, name", "13185000NAME OF A CANAL\r\r\n", named, "NAME OF A CANAL\r", false},
        {"lone CR, name", "13185000NAME OF\rA CANAL\n", named, "NAME OF\rA CANAL ", false},
        {"CR at the end without LF, name", "13185000NAME OF A CANAL\r", named, "NAME OF A CANAL\r", false},
    };
    Folder dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = dir / "FLOWAC.HSD";
        fs::remove(name);
        const bool last = c.text.back() != '\n';  // the file's last line, without its LF
        const std::string text = last ? c.text : c.text + "99999999\n";
        std::ofstream(name, std::ios::binary) << text;
        for (const bool fromFile : {true, false}) {
            InputFile in = fromFile ? InputFile::open(name) : InputFile::fromText(name, text);
            records::Record r;
            try {
                ASSERT_TRUE(in.read(c.layout, r));
                ASSERT_FALSE(c.unreadable) << "read";
                if (&c.layout == &day)
                    EXPECT_EQ(r.f(3), std::stof(c.read));
                else
                    EXPECT_EQ(r.a(1), c.read);
            } catch (const records::ReadError& e) {
                ASSERT_TRUE(c.unreadable) << e.what();
                EXPECT_EQ(e.text(), c.read);
                EXPECT_EQ(e.line(), 1);
            }
            // The next line starts after the LF, whatever came before it.
            if (last) {
                EXPECT_FALSE(in.read(c.layout, r));
                continue;
            }
            ASSERT_TRUE(in.read(c.layout, r));
            EXPECT_EQ(r.i(0), 99999999);
        }
    }
    // The line itself: the CR before the LF goes, every other stays.
    InputFile in = InputFile::fromText("FLOWAC.HSD", "a\r\nb\r\r\n\rc\r\r\r\nd\r");
    std::string_view line;
    for (const std::string_view want : {"a", "b\r", "\rc\r\r", "d\r"}) {
        ASSERT_TRUE(in.next(line));
        EXPECT_EQ(line, want);
    }
    EXPECT_FALSE(in.next(line));
}

TEST(InputFile, LinesOfARecordAndTheLastLineWithoutItsEnd) {
    constexpr records::Layout twoLines{"I5/F7.1"};
    InputFile in = InputFile::fromText("FLOWAC.IND", "   12\n   155\n    7");
    records::Record r;
    ASSERT_TRUE(in.read(twoLines, r));
    EXPECT_EQ(r.i(0), 12);
    EXPECT_EQ(r.f(1), 15.5f);
    ASSERT_TRUE(in.read(twoLines, r));  // the second line is missing: read as blanks
    EXPECT_EQ(r.i(0), 7);
    EXPECT_EQ(r.f(1), 0.f);
    EXPECT_EQ(in.lineNo(), 3);
    EXPECT_TRUE(in.atEnd());
}

// A file read a block at a time gives the lines and records of the same text held whole: lines
// of every length up to twice a block, line ends (CR LF among them) and the lines of a record
// falling on either side of a block's end, and a last line without its end.
TEST(InputFile, ReadInBlocksAsTheWholeText) {
    constexpr records::Layout threeLines{"I8/A20/F7.1"};
    std::string text;
    std::uint32_t seed = 7;
    auto draw = [&](std::uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    for (int k = 0; text.size() < 600000; ++k) {
        const std::size_t length = k % 97 == 0 ? draw(140000) : draw(90);
        for (std::size_t c = 0; c < length; ++c) text.push_back(static_cast<char>(' ' + (c * 7 + k) % 64));
        text += draw(4) == 0 ? "\r\n" : "\n";
    }
    text += "  123.4 last line without its end";
    Folder dir;
    const std::string name = dir / "FLOWAC.HSD";
    std::ofstream(name, std::ios::binary) << text;
    for (const bool records : {false, true}) {
        InputFile file = InputFile::open(name);
        InputFile whole = InputFile::fromText(name, text);
        for (int n = 1;; ++n) {
            if (records) {
                records::Record a, b;
                bool gotA, gotB;
                std::string errorA, errorB;
                try { gotA = file.read(threeLines, a); } catch (const records::ReadError& e) { gotA = true, errorA = e.what(); }
                try { gotB = whole.read(threeLines, b); } catch (const records::ReadError& e) { gotB = true, errorB = e.what(); }
                ASSERT_EQ(gotA, gotB) << "record " << n;
                if (!gotA) break;
                ASSERT_EQ(errorA, errorB) << "record " << n;
                if (errorA.empty()) {
                    ASSERT_EQ(a.i(0), b.i(0)) << "record " << n;
                    ASSERT_EQ(a.a(1), b.a(1)) << "record " << n;
                    ASSERT_EQ(a.f(2), b.f(2)) << "record " << n;
                }
            } else {
                std::string_view a, b;
                const bool gotA = file.next(a);
                ASSERT_EQ(gotA, whole.next(b)) << "line " << n;
                if (!gotA) break;
                ASSERT_EQ(a, b) << "line " << n;
            }
            ASSERT_EQ(file.lineNo(), whole.lineNo());
            ASSERT_EQ(file.atEnd(), whole.atEnd()) << "after line " << file.lineNo();
        }
        EXPECT_TRUE(file.atEnd());
    }
}

TEST(OutputFile, AnExistingFileIsRefusedAndLeftUntouched) {
    Folder dir;
    const std::string name = dir / "FLOWAC.RPT";
    const std::string before("old report\r\n\0binary\xff tail", 24);
    std::ofstream(name, std::ios::binary) << before;
    try {
        OutputFile::create(name);
        FAIL() << "no error";
    } catch (const FileError& e) {
        EXPECT_EQ(e.kind(), FileError::Kind::Exists);
        EXPECT_EQ(e.file(), name);
        EXPECT_EQ(std::string(e.what()), name + ": exists already; it was left untouched (move it away to run again)");
    }
    EXPECT_EQ(contents(name), before);
}

TEST(OutputFile, BufferedWritesReachTheFileAtTheEnd) {
    Folder dir;
    const std::string name = dir / "FLOWAC.R03";
    std::string all;
    {
        constexpr records::Layout row{"' ', I5, 2F10.3, F10.7"};
        auto out = OutputFile::create(name);
        for (int k = 0; k < 20000; ++k) {  // more than one buffer full, texts and records in turn
            std::string line = " LINE " + std::to_string(k) + "\n";
            out->write(line);
            all += line;
            out->record(row, k, k * 0.25f, -k * 1.5f, 1.0f / static_cast<float>(k + 1));
            all += records::format(row, k, k * 0.25f, -k * 1.5f, 1.0f / static_cast<float>(k + 1));
            if (k % 1000 == 999) {  // a long text (a day's pages), written from where it is
                std::string page;
                for (int j = 0; j < 200; ++j) page += " PAGE " + std::to_string(k) + " LINE " + std::to_string(j) + "\n";
                if (k % 2000 == 1999) page += "A LINE ENDED BY THE NEXT TEXT ";  // its rest stays buffered
                out->write(page);
                all += page;
            }
        }
        out->write("LAST LINE WITHOUT ITS END");
        all += "LAST LINE WITHOUT ITS END";
    }
    EXPECT_EQ(written(name), all);
}

TEST(OutputFile, ReadBackGivesEverythingWrittenAndWritingGoesOn) {
    Folder dir;
    const std::string name = dir / "FLOWAC.NAL";
    auto out = OutputFile::create(name);
    std::string all;
    for (int k = 0; k < 5000; ++k) {
        std::string line = "13185000D2012" + std::to_string(100 + k % 200) + "     114.4\n";
        out->write(line);
        all += line;
    }
    auto readBack = [&] {
        InputFile in = out->readBack();
        std::string text;
        std::string_view line;
        while (in.next(line)) text.append(line).push_back('\n');
        return text;
    };
    EXPECT_EQ(readBack(), all);
    out->write("99999901M2012300\n");
    all += "99999901M2012300\n";
    EXPECT_EQ(readBack(), all);
    out.reset();
    EXPECT_EQ(written(name), all);
}

#ifndef _WIN32  // a process file size limit, FIFOs and devices: Linux only (Windows: tests/windows)
// A disk that fills while a full buffer, or a long text after it, is written: the failure is
// reported at once, naming the file, and the file ends on its last whole line, the lines
// before it all there in order.
TEST(OutputFile, AFullDiskInTheMiddleOfARunIsReportedAndTheFileKeepsWholeLines) {
    for (const int linesAWrite : {1, 7, 150}) {  // lines, a few lines, long texts (pages)
        SCOPED_TRACE(linesAWrite);
        Folder dir;
        const std::string name = dir / "FLOWAC.RPT";
        constexpr rlim_t limit = 300 * 1024;  // the disk is full after 300 KB
        auto line = [](int k) { return "LINE " + std::to_string(k) + " OF A REPORT THAT DOES NOT FIT"; };
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {  // the limit holds for this process only
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit r{limit, limit};
            ::setrlimit(RLIMIT_FSIZE, &r);
            int status = 3;  // no failure reported
            int k = 0;
            try {
                auto out = OutputFile::create(name);
                for (; k < 100000; k += linesAWrite) {
                    std::string text;
                    for (int j = k; j < k + linesAWrite; ++j) text += line(j) + "\n";
                    out->write(text);
                }
                out->flush();
            } catch (const FileError& e) {
                status = std::string(e.what()).rfind(name + ": cannot be written: ", 0) == 0 ? 0 : 4;
                if (k > 20000) status = 5;  // reported long after it happened (800 KB of lines later)
            }
            ::_exit(status);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
        const std::string text = contents(name);
        EXPECT_LE(text.size(), limit);
        EXPECT_GT(text.size(), limit - 100);
        ASSERT_FALSE(text.empty());
        EXPECT_EQ(text.back(), '\n');
        std::istringstream in(text);
        std::string got;
        for (int k = 0; std::getline(in, got); ++k) ASSERT_EQ(got, line(k));
    }
}

// An input must be a regular file: a folder, a FIFO (not waited on), a device and a file
// larger than any basin's are refused, naming the file and what it is.
TEST(InputFile, OnlyARegularFileOfABasinsSizeIsRead) {
    Folder dir;
    fs::create_directory(dir / "FOLDER");
    ASSERT_EQ(::mkfifo((dir / "FIFO").c_str(), 0644), 0);
    fs::create_symlink("/dev/zero", dir / "DEVICE");
    {
        std::ofstream(dir / "LARGE");
        fs::resize_file(dir / "LARGE", InputFile::maxBytes + 1);  // sparse: no disk taken
    }
    struct Case {
        const char* name;
        const char* says;
    } cases[] = {{"FOLDER", ": is a folder, not a file"},
                 {"FIFO", ": is a pipe (FIFO), not a file"},
                 {"DEVICE", ": is a device, not a file"},
                 {"LARGE", ": is 67108865 bytes long, more than the 67108864 bytes of any basin's file"}};
    ::alarm(20);  // a FIFO waited on would hang the test: end it instead
    for (const Case& c : cases) {
        const std::string name = dir / c.name;
        try {
            InputFile::open(name);
            ADD_FAILURE() << c.name << ": read";
        } catch (const FileError& e) {
            EXPECT_EQ(e.kind(), FileError::Kind::Other) << c.name;
            EXPECT_EQ(std::string(e.what()), name + c.says);
        }
    }
    ::alarm(0);
}

// The results file is written in whole days: every write call ends on a day, so that a run
// killed between two writes leaves whole days, and a full disk cuts it back to its last one.
TEST(OutputFile, AFileOfPiecesIsWrittenAndCutBackInWholePieces) {
    // Days of 1002 bytes, buffered, and of 9002, each written from where it is after the buffer.
    for (const std::size_t records : {900u, 8900u}) {
        SCOPED_TRACE(records);
        Folder dir;
        const std::string name = dir / "FLOWAC.NAL";
        const std::string day = std::string(100, 'D') + "\n" + std::string(records, 'S') + "\n";
        {
            auto out = OutputFile::create(name);
            for (int k = 0; k < 200; ++k) {
                out->writePiece(day, "day");
                EXPECT_EQ(contents(name).size() % day.size(), 0u) << "after day " << k;
            }
            EXPECT_GT(contents(name).size(), 0u);
        }
        EXPECT_EQ(contents(name).size(), 200 * day.size());

        const std::string full = dir / "FULL.NAL";
        constexpr rlim_t limit = 150 * 1024;
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit r{limit, limit};
            ::setrlimit(RLIMIT_FSIZE, &r);
            int status = 3;
            try {
                auto out = OutputFile::create(full);
                for (int k = 0; k < 1000; ++k) {
                    out->writePiece(day, "day");
                }
                out->flush();
            } catch (const FileError& e) {
                status = std::string(e.what()).rfind(full + ": cannot be written: File too large", 0) == 0 ? 0 : 4;
            }
            ::_exit(status);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
        const std::string text = contents(full);
        EXPECT_EQ(text.size() % day.size(), 0u);
        EXPECT_GT(text.size(), limit - day.size());  // every day that fitted is kept
        EXPECT_LE(text.size(), limit);
    }
}
#endif
