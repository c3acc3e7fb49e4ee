// Program entry: reads the screen-saver switch and opens one mode.
#include <cstdio>

int main() {
    std::fprintf(stderr, "vennora: this mode is not available yet\n");
    return 2;
}
