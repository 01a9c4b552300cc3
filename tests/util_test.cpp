#include <gtest/gtest.h>

#include "interface/util.h"

TEST(Util, RoundHalfUp) {
    EXPECT_EQ(my_round(2.5), 3);
    EXPECT_EQ(my_round(-2.5), -2);
    EXPECT_EQ(my_round(-2.6), -3);
}
