// Fields per second of the general record writer (F10.1, F9.0, I8) and reader (F7.0, a fresh
// record per line and one record reused) and of the reader made for a layout (readPlain); lines
// per second of a whole report line by the general writer and by the one made for its layout.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "formats/flow/DailyDiversions.h"
#include "records/Fixed.h"
#include "records/Layout.h"
#include "records/Read.h"
#include "records/Write.h"

namespace {

constexpr records::Layout reachRow{"2X, I2, 2X, 6A4, 1X, A1, 1X, A3, I3, 9F9.0, I11"};
constexpr records::Layout diversionDay{"I8,A1,I7,9F7.0"};

std::vector<float> flows(std::size_t n) {
    std::mt19937 rng(17);
    std::uniform_real_distribution<float> u(-500.f, 90000.f);
    std::vector<float> v(n);
    for (auto& x : v) x = u(rng);
    return v;
}

template <class T>
void writeFields(benchmark::State& state, const records::Layout& layout, const std::vector<T>& values) {
    std::string out;
    std::vector<records::Value> list(values.begin(), values.end());
    for (auto _ : state) {
        out.clear();
        records::write(out, layout, list);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(values.size()));
}

void F10_1(benchmark::State& state) {
    static constexpr records::Layout row{"10F10.1"};
    writeFields(state, row, flows(10));
}
void F9_0(benchmark::State& state) {
    static constexpr records::Layout row{"9F9.0"};
    writeFields(state, row, flows(9));
}
void I8(benchmark::State& state) {
    static constexpr records::Layout row{"10I8"};
    std::vector<int> v;
    for (int i = 0; i < 10; ++i) v.push_back(13185000 + i * 1237);
    writeFields(state, row, v);
}

void readF7_0(benchmark::State& state) {
    static constexpr const records::Layout& row = formats::flow::DiversionDayRecord::layout;
    const std::string line = "13206090A2011154  114.5   23.4  1203.  -12.5   0.00     1.   44.4 9000.0   12.3";
    double sum = 0;
    for (auto _ : state) {
        records::Record r = records::Record::read(row, line);
        for (int k = 3; k < 12; ++k) sum += r.f(k);
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 9);
}

// A whole report line as the daily pages write it (text, names, marks, nine flows, a date),
// each made by records::format as its own string.
void reachRowLine(benchmark::State& state) {
    const std::vector<float> nine = flows(9);
    std::size_t bytes = 0;
    int k = 0;
    for (auto _ : state) {
        std::string line = records::format(reachRow, k % 26 + 1, "HEADWATERS AT PINE FORK", '*', "JUN", 14, nine, 19100704);
        bytes += line.size();
        ++k;
    }
    benchmark::DoNotOptimize(bytes);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

// The same line by the writer made for its layout (records::appendFixed), appended to one buffer
// as the pages are.
void reachRowFixed(benchmark::State& state) {
    const std::vector<float> v = flows(9);
    std::string out;
    std::size_t bytes = 0;
    int k = 0;
    for (auto _ : state) {
        out.clear();
        records::appendFixed<reachRow>(out, k % 26 + 1, "HEADWATERS AT PINE FORK", '*', "JUN", 14, v[0], v[1], v[2],
                                       v[3], v[4], v[5], v[6], v[7], v[8], 19100704);
        bytes += out.size();
        ++k;
    }
    benchmark::DoNotOptimize(bytes);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

// The daily record read straight into values by the reader made for its layout.
void readPlainF7_0(benchmark::State& state) {
    const std::string line = "13206090A2011154  114.5   23.4  1203.  -12.5   0.00     1.   44.4 9000.0   12.3";
    int number = 0, date = 0;
    char flag = ' ';
    float v[9];
    double sum = 0;
    for (auto _ : state) {
        if (records::readPlain<diversionDay>(line, number, flag, date, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]))
            for (float x : v) sum += x;
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 9);
}

// The reader as InputFile::read uses it: one record reloaded line after line.
void readF7_0Reused(benchmark::State& state) {
    static constexpr const records::Layout& row = formats::flow::DiversionDayRecord::layout;
    const std::string line = "13206090A2011154  114.5   23.4  1203.  -12.5   0.00     1.   44.4 9000.0   12.3";
    records::Record r;
    double sum = 0;
    for (auto _ : state) {
        r.load(row, line);
        for (int k = 3; k < 12; ++k) sum += r.f(k);
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 9);
}

}  // namespace

BENCHMARK(F10_1);
BENCHMARK(F9_0);
BENCHMARK(I8);
BENCHMARK(reachRowLine);
BENCHMARK(reachRowFixed);
BENCHMARK(readF7_0);
BENCHMARK(readF7_0Reused);
BENCHMARK(readPlainF7_0);
BENCHMARK_MAIN();
