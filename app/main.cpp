// Desktop entry point: parses options and runs the game.
#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("plugboard 0.1.0\n");
            return 0;
        }
    }
    std::printf("plugboard: the desktop window is not built yet; nothing to show.\n");
    return 0;
}
