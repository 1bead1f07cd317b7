// A small test runner: TEST(name) { CHECK(...); } and a main that runs every
// test and ends with the line "N passed, N failed".
#pragma once
#include <stdio.h>
#include <string>

typedef void (*TestFunction)(void);
int TestRegister(const char* name, TestFunction function);
void TestFail(const char* file, int line, const std::string& what);

#define TEST(name)                                                   \
    static void name(void);                                          \
    static int name##_registered = TestRegister(#name, name);        \
    static void name(void)

#define CHECK(condition)                                             \
    do {                                                             \
        if (!(condition)) TestFail(__FILE__, __LINE__, #condition);  \
    } while (0)

#define CHECK_EQ(actual, expected)                                              \
    do {                                                                        \
        auto check_actual_ = (actual);                                          \
        auto check_expected_ = (expected);                                      \
        if (!(check_actual_ == check_expected_))                                \
            TestFail(__FILE__, __LINE__,                                        \
                     std::string(#actual " == " #expected ": got ") +           \
                         std::to_string((long long)check_actual_) + ", want " + \
                         std::to_string((long long)check_expected_));           \
    } while (0)

// For a table of cases: names the case in a failure message.
extern const char* TestCaseLabel;
