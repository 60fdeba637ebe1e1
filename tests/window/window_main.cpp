// The window tests' main: every test runs in a folder and a home of its own.
#include <gtest/gtest.h>

#include "window_support.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new window_test::OwnHome);
    return RUN_ALL_TESTS();
}
