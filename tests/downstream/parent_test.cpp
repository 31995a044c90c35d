// The parent project's own test, built with the parent's own GoogleTest.
#include <gtest/gtest.h>

#include "QVRlangW.h"

TEST(Parent, SeesTheLibrarysVersion) {
    EXPECT_GE(QVRLANGW_VERSION, 10000);
    EXPECT_EQ(QVRLANGW_VERSION_MAJOR, QVRLANGW_VERSION / 10000);
}
