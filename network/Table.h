// Tables indexed from 1, as the accounting rules count reaches, days, diversions and rights.
// Bounds are checked in debug and sanitizer builds (FLOWAC_CHECKED), so an index outside a
// table is caught in tests instead of reading a neighbour.
#pragma once

#include <array>
#include <cstdio>
#include <cstdlib>

namespace network {

#if defined(FLOWAC_CHECKED)
[[noreturn]] inline void outsideTable(int i, int n) {
    std::fprintf(stderr, "internal error: index %d outside a table of %d entries\n", i, n);
    std::abort();
}
#define FLOWAC_CHECK(i, n) \
    do {                   \
        if ((i) < 1 || (i) > (n)) ::network::outsideTable((i), (n)); \
    } while (0)
#else
#define FLOWAC_CHECK(i, n) ((void)0)
#endif

// t(1) .. t(N).
template <class T, int N>
class Table {
public:
    constexpr T& operator()(int i) {
        FLOWAC_CHECK(i, N);
        return v_[static_cast<std::size_t>(i - 1)];
    }
    constexpr const T& operator()(int i) const {
        FLOWAC_CHECK(i, N);
        return v_[static_cast<std::size_t>(i - 1)];
    }
    static constexpr int size() { return N; }
    void fill(const T& x) { v_.fill(x); }
    T* data() { return v_.data(); }
    const T* data() const { return v_.data(); }

private:
    std::array<T, N> v_{};
};

// t(1,1) .. t(R,C).
template <class T, int R, int C>
class Table2 {
public:
    constexpr T& operator()(int i, int j) {
        FLOWAC_CHECK(i, R);
        FLOWAC_CHECK(j, C);
        return v_[static_cast<std::size_t>((i - 1) * C + (j - 1))];
    }
    constexpr const T& operator()(int i, int j) const {
        FLOWAC_CHECK(i, R);
        FLOWAC_CHECK(j, C);
        return v_[static_cast<std::size_t>((i - 1) * C + (j - 1))];
    }
    static constexpr int rows() { return R; }
    static constexpr int columns() { return C; }
    void fill(const T& x) { v_.fill(x); }

private:
    std::array<T, static_cast<std::size_t>(R) * C> v_{};
};

}  // namespace network
