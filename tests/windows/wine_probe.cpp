// Started first under Wine: when this prints, Wine runs the Windows programs of this build.
#include <cstdio>

int main() {
    std::puts("wine runs");
    return 0;
}
