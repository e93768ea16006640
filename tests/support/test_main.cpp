// Test entry point shared by every test executable.
#include <gtest/gtest.h>

#include "console/memory.h"

#ifdef ZARNIA_SANITIZE
// Out-of-memory tests ask for impossible blocks: let the sanitizer's allocator answer null
// so the program's own "No memory" path runs instead of a sanitizer report.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }
#endif

int main(int argc, char** argv) {
    zarnia::installNoMemoryHandler();
    testing::InitGoogleTest(&argc, argv);
    // Death tests fork; the threadsafe style re-executes the binary, safe with OpenMP threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    return RUN_ALL_TESTS();
}
