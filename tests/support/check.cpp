/*
 * Keeps a list of named test functions and runs them from main in the order they registered. A
 * failed check only raises a counter, so the test goes on; main reads that counter after each test
 * to tell passed from failed.
 */
#include "check.h"

#include <vector>

const char* TestCaseLabel = nullptr;

struct RegisteredTest {
    const char* name;
    TestFunction function;
};

// Built on first use, because tests register during static initialisation, when a plain global
// list might not be constructed yet.
static std::vector<RegisteredTest>& Registry(void) {
    static std::vector<RegisteredTest> tests;
    return tests;
}
static int CurrentFailures;

int TestRegister(const char* name, TestFunction function) {
    Registry().push_back({name, function});
    return 0;
}

void TestFail(const char* file, int line, const std::string& what) {
    CurrentFailures++;
    fprintf(stderr, "%s:%d: %s%s%s\n", file, line, TestCaseLabel ? TestCaseLabel : "",
            TestCaseLabel ? ": " : "", what.c_str());
}

int main(int argc, char** argv) {
    int passed = 0, failed = 0;
    for (const RegisteredTest& test : Registry()) {
        if (argc > 1 && std::string(argv[1]) != test.name) continue;
        CurrentFailures = 0;
        TestCaseLabel = nullptr;
        test.function();
        if (CurrentFailures) {
            failed++;
            fprintf(stderr, "FAILED %s\n", test.name);
        } else {
            passed++;
        }
    }
    printf("%d passed, %d failed\n", passed, failed);
    return failed ? 1 : 0;
}
