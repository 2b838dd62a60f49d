// The I/O floor of a run: reads every file of a finished run's folder and writes the run's
// outputs once more (as NAME.copy), a block at a time, doing nothing else. bench/run times it
// beside the programs, alone and several at once.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

constexpr std::size_t block = 1 << 16;

// Reads `from` whole; when `to` is given, writes what it read there. False on any failure.
bool copyThrough(const std::string& from, const std::string* to) {
    static char buffer[block];
    const int in = ::open(from.c_str(), O_RDONLY);
    if (in < 0) return false;
    const int out = to ? ::open(to->c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644) : -1;
    bool fine = !to || out >= 0;
    for (ssize_t n; fine && (n = ::read(in, buffer, block)) != 0;) {
        if (n < 0 || (out >= 0 && ::write(out, buffer, static_cast<std::size_t>(n)) != n)) fine = false;
    }
    ::close(in);
    if (out >= 0 && ::close(out) != 0) fine = false;
    return fine;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs("usage: io_floor FOLDER [OUTPUT...]\n"
                   "Reads every file of FOLDER and writes each named OUTPUT of it again as OUTPUT.copy.\n",
                   stderr);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    for (int k = 2; k < argc; ++k) {
        const std::string to = (folder / (std::string(argv[k]) + ".copy")).string();
        if (!copyThrough((folder / argv[k]).string(), &to)) return 1;
    }
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        bool output = name.size() > 5 && name.compare(name.size() - 5, 5, ".copy") == 0;
        for (int k = 2; k < argc && !output; ++k) output = name == argv[k];
        if (!output && !copyThrough(entry.path().string(), nullptr)) return 1;
    }
    return 0;
}
