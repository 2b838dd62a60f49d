// The files on Windows: what the system adds to the Linux side (another program holding a
// file, names in any case and with non-ASCII characters, CR LF line ends) and what it must
// keep (an output made only when its name is free, also in a race).
#ifdef _WIN32
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>
#include <vector>
#include <windows.h>

#include "platform/Files.h"
#include "platform/Windows.h"

namespace fs = std::filesystem;
using platform::FileError;
using platform::InputFile;
using platform::OutputFile;

namespace {

struct Folder {
    fs::path path = fs::temp_directory_path() / ("files-windows-test-" + std::to_string(::GetCurrentProcessId()));
    Folder() { fs::create_directories(path); }
    ~Folder() { fs::remove_all(path); }
    std::string operator/(const std::string& name) const { return path.string() + "\\" + name; }
};

std::string raw(const std::string& name) {
    std::ifstream in(fs::path(platform::windows::wide(name)), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void put(const std::string& name, const std::string& text) {
    std::ofstream(fs::path(platform::windows::wide(name)), std::ios::binary) << text;
}

std::string messageOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const FileError& e) {
        return e.what();
    }
    return "(no error)";
}

}  // namespace

TEST(WindowsFiles, LinesEndWithCrLfAndAreReadBackEitherWay) {
    Folder dir;
    const std::string name = dir / "FLOWAC.NAL";
    auto out = OutputFile::create(name);
    out->write("13185000D2012100     114.4\n");
    out->write("99999901M2012100\n");
    {  // read back while the file is still open for writing (the listing does so)
        InputFile back = out->readBack();
        std::string_view line;
        ASSERT_TRUE(back.next(line));
        EXPECT_EQ(line, "13185000D2012100     114.4");
        ASSERT_TRUE(back.next(line));
        EXPECT_EQ(line, "99999901M2012100");
        EXPECT_FALSE(back.next(line));
    }
    out.reset();
    EXPECT_EQ(raw(name), "13185000D2012100     114.4\r\n99999901M2012100\r\n");
    InputFile in = InputFile::open(name);
    std::string_view line;
    ASSERT_TRUE(in.next(line));
    EXPECT_EQ(line, "13185000D2012100     114.4");
}

TEST(WindowsFiles, NamesInAnotherCaseAreTheSameFile) {
    Folder dir;
    put(dir / "FLOWAC.HSF", "13186000Q2011150\n");
    EXPECT_TRUE(platform::fileExists(dir / "flowac.hsf"));
    std::string_view line;
    InputFile in = InputFile::open(dir / "Flowac.Hsf");
    ASSERT_TRUE(in.next(line));
    EXPECT_EQ(line, "13186000Q2011150");
    const std::string m = messageOf([&] { OutputFile::create(dir / "flowac.hsf"); });
    EXPECT_NE(m.find("exists already"), std::string::npos) << m;
    EXPECT_EQ(raw(dir / "FLOWAC.HSF"), "13186000Q2011150\n");
}

// A name with characters beyond ASCII, given as UTF-8 (as the programs' arguments arrive), is
// the file of that name for every other program too.
TEST(WindowsFiles, NonAsciiNamesReachTheSystemAsTyped) {
    Folder dir;
    const std::string name = dir / "Gr\xc3\xbcnbach \xc3\xa5r 2011.NAL";  // "Grünbach år 2011.NAL"
    auto out = OutputFile::create(name);
    out->write("LINE\n");
    out.reset();
    EXPECT_TRUE(fs::exists(dir.path / L"Gr\u00fcnbach \u00e5r 2011.NAL"));
    EXPECT_TRUE(platform::fileExists(name));
    std::string_view line;
    InputFile in = InputFile::open(name);
    ASSERT_TRUE(in.next(line));
    EXPECT_EQ(line, "LINE");
}

// Another program holding a file open without sharing it: the input is named and said to be
// in use; as an output name it is refused and left alone.
TEST(WindowsFiles, AFileInUseByAnotherProgramIsSaidSo) {
    Folder dir;
    const std::string name = dir / "FLOWAC.HSF";
    put(name, "13186000Q2011150\n");
    HANDLE held = ::CreateFileW(platform::windows::wide(name).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_EQ(messageOf([&] { InputFile::open(name); }), name + ": cannot be opened: In use by another program");
    EXPECT_NE(messageOf([&] { OutputFile::create(name); }).find("exists already"), std::string::npos);
    ::CloseHandle(held);
    EXPECT_EQ(raw(name), "13186000Q2011150\n");
}

TEST(WindowsFiles, TwoRunsRacingForOneOutputNameMakeItOnce) {
    Folder dir;
    const std::string name = dir / "FLOWAC.RPT";
    constexpr int runs = 8;
    std::atomic<int> made{0}, refused{0}, ready{0};
    std::vector<std::thread> t;
    for (int k = 0; k < runs; ++k)
        t.emplace_back([&, k] {
            ++ready;
            while (ready < runs) std::this_thread::yield();
            try {
                auto out = OutputFile::create(name);
                out->write("RUN " + std::to_string(k) + "\n");
                ++made;
            } catch (const FileError& e) {
                if (e.kind() == FileError::Kind::Exists) ++refused;
            }
        });
    for (auto& th : t) th.join();
    EXPECT_EQ(made, 1);
    EXPECT_EQ(refused, runs - 1);
    const std::string text = raw(name);
    EXPECT_EQ(text.rfind("RUN ", 0), 0u);
    EXPECT_EQ(text.size(), 7u);
}

// The system's errors in the words of the Linux build, and Windows' own.
TEST(WindowsFiles, SystemErrorsInTheProgramsWords) {
    const std::pair<int, const char*> table[] = {
        {ENOENT, "No such file or directory"}, {EACCES, "Permission denied"}, {ENOSPC, "No space left on device"},
        {EROFS, "Read-only file system"},      {EBUSY, "In use by another program"}, {EIO, "Input/output error"}};
    for (const auto& [e, text] : table) EXPECT_STREQ(platform::windows::errorText(e), text) << e;
}

TEST(WindowsFiles, AMissingFolderOrFileIsNamed) {
    Folder dir;
    const std::string name = dir / "NO FOLDER\\FLOWAC.RPT";
    EXPECT_EQ(messageOf([&] { OutputFile::create(name); }), name + ": cannot be created: No such file or directory");
    try {
        InputFile::open(dir / "FLOWAC.IND");
        FAIL() << "no error";
    } catch (const FileError& e) {
        EXPECT_EQ(e.kind(), FileError::Kind::Missing);
    }
}

#endif
