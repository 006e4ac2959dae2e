// PW_ASSERT stops the program with its reason, and is on in the test builds.
#include <gtest/gtest.h>

#include "platform/engine/Assert.h"

namespace {

TEST(AssertDeathTest, AFailedAssertionAbortsWithItsReasonAndAHeldOneDoesNothing) {
#if !PW_ASSERTIONS_ON
    GTEST_SKIP() << "assertions are compiled out in this build (configure with -DPW_ASSERTS=ON)";
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    int evaluated = 0;
    PW_ASSERT(++evaluated == 1, "a held assertion goes on");
    EXPECT_EQ(evaluated, 1);
    const int* missing = nullptr;
    EXPECT_DEATH(
        PW_ASSERT(missing != nullptr, "the scene sets the reference"),
        "assertion failed: the scene sets the reference \\(missing != nullptr\\) at .*AssertTest.cpp:");
}

} // namespace
