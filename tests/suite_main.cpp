// The entry point of every test executable: runs the suite named by the first argument, or the
// only suite the executable holds.

#include "support/suite_registry.h"

#include <cstdio>

int main(int argc, char* argv[]) {
    const std::vector<testing::Suite>& suites = testing::registeredSuites();
    if (argc >= 2) {
        for (const testing::Suite& suite : suites) {
            if (suite.unit != argv[1])
                continue;
            // The suite sees the program's name and the options after its own name.
            argv[1] = argv[0];
            return suite.run(argc - 1, argv + 1);
        }
    }
    if (suites.size() == 1)
        return suites.front().run(argc, argv);
    std::fprintf(stderr, "usage: %s SUITE [Qt Test options]\nsuites:", argv[0]);
    for (const testing::Suite& suite : suites)
        std::fprintf(stderr, " %s", suite.unit.c_str());
    std::fprintf(stderr, "\n");
    return 2;
}
