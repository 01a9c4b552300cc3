// The option table: conversions of the stored text, case-insensitive names, unlisted options.

#include <gtest/gtest.h>

#include "system/option.h"
#include "system/thread_count.h"
#include "system/util.h"

// These tests write option text with option_set and read it back through the typed getters, so
// they pin down how stored text is converted at the moment of reading. The option table is shared
// by the whole program, and the fixture runs option_init before each of its tests, so a value
// changed in one cannot leak into the next. The death test has no fixture and therefore calls
// option_init itself.
class Options : public testing::Test {
protected:
    void SetUp() override { option_init(); }
};

TEST_F(Options, DefaultsAreReadBack) {
    EXPECT_EQ(option_get_int("Hash"), 16);
    EXPECT_STREQ(option_get_string("BookFile"), "performance.bin");
    EXPECT_STREQ(option_get("NullMove Pruning"), "Always");
    EXPECT_TRUE(option_get_bool("OwnBook"));
    EXPECT_FALSE(option_get_bool("Ponder"));
    EXPECT_EQ(option_get_int("Varn King Safety Margin"), 1700);
    EXPECT_EQ(option_get_int("Number of Threads"), 1);
}

// The whole text has to match: "true " with a trailing space and "11" both read as false. An
// unrecognised word such as "on" is also false, not an error.
TEST_F(Options, BoolAcceptsThreeWordsInAnyCase) {
    struct {
        const char* text;
        bool value;
    } cases[] = {
        {"true", true}, {"TRUE", true}, {"yes", true}, {"YeS", true}, {"1", true},      {"false", false},
        {"no", false},  {"0", false},   {"on", false}, {"", false},   {"true ", false}, {"11", false},
    };
    for (const auto& c : cases) {
        // A refused set stops the test here, since the next line would otherwise check the value
        // left by the previous row.
        ASSERT_TRUE(option_set("Ponder", c.text));
        EXPECT_EQ(option_get_bool("Ponder"), c.value) << '"' << c.text << '"';
    }
}

// Text without a leading number reads as 0, and a number too large for an int stops at the nearest
// limit instead of wrapping.
TEST_F(Options, IntReadsTheLeadingNumber) {
    struct {
        const char* text;
        int value;
    } cases[] = {
        {"32", 32},
        {"12abc", 12},
        {"abc", 0},
        {"", 0},
        {"  64", 64},
        {"-5", -5},
        {"+8", 8},
        {"3.9", 3},
        {"99999999999999", 2147483647},
        {"-99999999999999", -2147483647 - 1},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(option_set("Hash", c.text));
        EXPECT_EQ(option_get_int("Hash"), c.value) << '"' << c.text << '"';
    }
}

TEST_F(Options, NamesIgnoreCaseAndValuesAreStoredAsText) {
    EXPECT_TRUE(option_set("hash", "32"));
    EXPECT_EQ(option_get_int("HASH"), 32);
    EXPECT_TRUE(option_set("number of threads", "40"));  // out of range, stored as given
    EXPECT_STREQ(option_get("Number of Threads"), "40");
    EXPECT_TRUE(option_set("MultiPV", "not a number"));
    EXPECT_STREQ(option_get("MultiPV"), "not a number");
}

TEST_F(Options, UnlistedOptionsCanBeSetAndRead) {
    EXPECT_EQ(option_get_int("Varn Exchange Bonus"), 20);
    EXPECT_EQ(option_get_int("Varn History Threshold"), 40);
    EXPECT_TRUE(option_set("Varn Exchange Bonus", "35"));
    EXPECT_TRUE(option_set("varn history threshold", "55"));
    EXPECT_EQ(option_get_int("Varn Exchange Bonus"), 35);
    EXPECT_EQ(option_get_int("Varn History Threshold"), 55);
}

TEST_F(Options, UnknownNameIsRefusedQuietly) {
    EXPECT_FALSE(option_set("Hash Size", "64"));
    EXPECT_FALSE(option_set("", "64"));
    // The refused name "Hash Size" begins with a real one, so this also shows that a name is not
    // matched by its prefix.
    EXPECT_EQ(option_get_int("Hash"), 16);
}

TEST_F(Options, InitRestoresDefaults) {
    option_set("Hash", "128");
    option_init();
    EXPECT_EQ(option_get_int("Hash"), 16);
}

// The weight comes from the value after it is held to the range, scaled so that 100 gives 256 and
// rounded by the added 50. "500" becomes 400, then (400*256+50)/100 = 1024. "2147483648" must also
// end at the upper bound; if it wrapped to a negative int it would land on 0.
TEST_F(Options, WeightsAndMarginsAreHeldToTheDeclaredRange) {
    struct {
        const char* name;
        const char* text;
        int in_range;
        int weight;
    } cases[] = {
        {"Material", "100", 100, 256},
        {"Material", "0", 0, 0},
        {"Material", "400", 400, 1024},
        {"Material", "33", 33, 84},  // (33*256+50)/100 = 84
        {"Material", "50", 50, 128},
        {"Material", "500", 400, 1024},
        {"Material", "2147483648", 400, 1024},
        {"Material", "-5", 0, 0},
        {"Material", "abc", 0, 0},
        {"Varn Lazy Eval Margin", "99999999999", 900, 2304},
        {"Varn King Safety Margin", "10", 500, 1280},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(option_set(c.name, c.text));
        EXPECT_EQ(option_get_int_in_range(c.name), c.in_range) << c.name << " = " << c.text;
        EXPECT_EQ(option_get_weight(c.name), c.weight) << c.name << " = " << c.text;
    }
    // An option with no declared range reads as plain option_get_int.
    ASSERT_TRUE(option_set("Ponder", "12"));
    EXPECT_EQ(option_get_int_in_range("Ponder"), 12);
}

// The "Number of Threads" range that the GUI is shown is the one the per-thread records
// and caches are sized for: a larger declared maximum would let a search index past them.
TEST_F(Options, TheThreadCountRangeEndsAtThreadMax) {
    ASSERT_TRUE(option_set("Number of Threads", "1000"));
    EXPECT_EQ(option_get_int_in_range("Number of Threads"), ThreadMax);
    ASSERT_TRUE(option_set("Number of Threads", "0"));
    EXPECT_EQ(option_get_int_in_range("Number of Threads"), 1);
}

TEST(OptionsDeath, UnknownNameInAGetterIsFatal) {
    option_init();
    // EXPECT_EXIT runs the call in a child process, so the exit does not end the test run. The
    // expected text is a regular expression, hence the escaped parentheses.
    EXPECT_EXIT(option_get_int("No Such Option"), testing::ExitedWithCode(1),
                "option_get\\(\\): unknown option \"No Such Option\"");
    EXPECT_EXIT(option_get_bool("x"), testing::ExitedWithCode(1), "option_get\\(\\): unknown option \"x\"");
}
