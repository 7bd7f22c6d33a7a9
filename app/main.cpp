#include <CLI/CLI.hpp>

#include <cstdio>

int main(int argc, char** argv) {
    CLI::App app{"Ebrin, a visual-novel reader"};
    CLI11_PARSE(app, argc, argv);
    std::puts("ebrin: nothing to show yet");
    return 0;
}
