// Test entry point shared by every test program: UTF-8 console output, so that
// failure messages with Chinese texts stay readable in the ctest log.
#include <gtest/gtest.h>
#include <windows.h>

int main(int argc, char** argv) {
    SetConsoleOutputCP(CP_UTF8);
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
