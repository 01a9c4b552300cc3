// The system layer: string helpers, rounding, numbers, random source, line reading,
// input polling, the stopwatch and the semaphore.

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdio>
#include <string>
#include <vector>

#include "support/fd_capture.h"
#include "system/util.h"

// Checks the system helpers against literal inputs and expected results. The table-driven tests
// print the failing input, so a broken case can be found without a debugger. The line-reading
// tests get their input from file_with and close the file themselves, while the polling test feeds
// descriptor 0 through a capture that it begins and ends. The stopwatch test sleeps for real, so
// it checks lower bounds on elapsed time instead of exact durations.
TEST(Util, StringEqualIgnoresCaseOnly) {
    struct {
        const char* a;
        const char* b;
        bool equal;
    } cases[] = {
        {"Hash", "HASH", true}, {"Hash", "hash", true},       {"Hash", "Hash ", false},
        {"", "", true},         {"Hash", "Has", false},       {"Number of Threads", "number OF threads", true},
        {"a", "", false},       {"OwnBook", "OwnBooK", true},
    };
    for (const auto& c : cases) EXPECT_EQ(my_string_equal(c.a, c.b), c.equal) << c.a << " / " << c.b;
}

// Takes one pointer from null through text, its own text and empty text, then back to null. Null
// and "" both count as empty, but only clearing makes the pointer null again.
TEST(Util, StringSetReplacesAndClearReleases) {
    const char* place = nullptr;
    EXPECT_TRUE(my_string_empty(place));
    my_string_set(&place, "first");
    EXPECT_STREQ(place, "first");
    my_string_set(&place, place);  // setting a place to its own text keeps the text
    EXPECT_STREQ(place, "first");
    my_string_set(&place, "");
    EXPECT_TRUE(my_string_empty(place));
    EXPECT_NE(place, nullptr);
    my_string_clear(&place);
    EXPECT_EQ(place, nullptr);
    my_string_clear(&place);  // clearing an empty place is harmless
    EXPECT_EQ(place, nullptr);
}

// Halves go up, not away from zero: 2.5 gives floor(3.0) = 3, while -2.5 gives floor(-2.0) = -2.
// Just below the half, -2.6 gives floor(-2.1) = -3.
TEST(Util, RoundIsFloorOfHalfUp) {
    struct {
        double x;
        int rounded;
    } cases[] = {
        {2.5, 3}, {-2.5, -2}, {-2.6, -3}, {0.0, 0}, {0.49, 0}, {1.5, 2}, {-0.5, 0}, {1e6 + 0.4, 1000000},
    };
    for (const auto& c : cases) EXPECT_EQ(my_round(c.x), c.rounded) << c.x;
}

// Leading blanks and either sign are accepted, and reading stops at the first non-digit, so
// "12abc" gives 12. 9000000000 does not fit in 32 bits and would expose a narrower intermediate.
TEST(Util, AtollReadsSignedDecimal) {
    struct {
        const char* text;
        sint64 value;
    } cases[] = {
        {"123", 123},  {"  -42", -42},
        {"+7", 7},     {"9000000000", 9000000000LL},
        {"12abc", 12}, {"-9223372036854775807", -9223372036854775807LL},
    };
    for (const auto& c : cases) EXPECT_EQ(my_atoll(c.text), c.value) << c.text;
}

TEST(Util, RandomStaysInRange) {
    my_random_init();
    EXPECT_EQ(my_random(0), 0);
    bool seen_low = false, seen_high = false;
    for (int i = 0; i < 20000; i++) {
        EXPECT_EQ(my_random(1), 0);
        int r = my_random(100);
        // ASSERT leaves the test at the first bad draw, where EXPECT could repeat the failure
        // thousands of times.
        ASSERT_GE(r, 0);
        ASSERT_LT(r, 100);
        seen_low |= r < 10;
        seen_high |= r >= 90;
    }
    // With 20000 even draws, missing the lowest or highest tenth is practically impossible, so a
    // failure points to a skewed source.
    EXPECT_TRUE(seen_low && seen_high);
}

// Writes text to a temporary file and rewinds it.
static FILE* file_with(const std::string& text) {
    // A tmpfile is deleted when closed, so callers need only fclose it.
    FILE* file = tmpfile();
    fwrite(text.data(), 1, text.size(), file);
    // C requires a reposition between writing and reading the same stream; this one also puts the
    // reader at the first byte.
    rewind(file);
    return file;
}

TEST(Util, ReadLineRemovesLineFeedKeepsCarriageReturn) {
    FILE* file = file_with("uci\r\nisready\n\nlast");
    char buffer[64];
    ASSERT_TRUE(my_file_read_line(file, buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "uci\r");
    ASSERT_TRUE(my_file_read_line(file, buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "isready");
    ASSERT_TRUE(my_file_read_line(file, buffer, sizeof buffer));
    // An empty line still returns true; false is kept for the end of the file, so callers must not
    // take an empty buffer as the end.
    EXPECT_STREQ(buffer, "");
    ASSERT_TRUE(my_file_read_line(file, buffer, sizeof buffer));  // a last line without a line feed
    EXPECT_STREQ(buffer, "last");
    EXPECT_FALSE(my_file_read_line(file, buffer, sizeof buffer));
    fclose(file);
}

TEST(Util, LongLineArrivesInPieces) {
    const int size = 65536;
    // The line has 66535 characters. The first read takes 65535 and a terminator, which leaves the
    // 'y' and 999 'x' for the second.
    std::string line(size - 1 + 1000, 'x');
    line[size - 1] = 'y';  // first character of the second piece
    FILE* file = file_with(line + "\nnext\n");
    // The 16 extra bytes hold a marker, so that a write beyond the size passed in shows up.
    std::vector<char> buffer(size + 16, '#');
    ASSERT_TRUE(my_file_read_line(file, buffer.data(), size));
    EXPECT_EQ(std::string(buffer.data()).size(), size_t(size - 1));
    EXPECT_EQ(buffer[size], '#');  // nothing written past the buffer given
    ASSERT_TRUE(my_file_read_line(file, buffer.data(), size));
    EXPECT_EQ(std::string(buffer.data()), "y" + std::string(999, 'x'));
    ASSERT_TRUE(my_file_read_line(file, buffer.data(), size));
    EXPECT_STREQ(buffer.data(), "next");
    fclose(file);
}

TEST(Util, InputAvailableSeesWaitingBytesWithoutBlocking) {
    fd_capture_t capture;
    ASSERT_TRUE(fd_capture_begin(&capture, 0));
    EXPECT_FALSE(input_available());
    ASSERT_TRUE(fd_capture_feed(&capture, "stop\nquit\n"));
    EXPECT_TRUE(input_available());
    char buffer[16];
    // Uses read() because stdio could pull both lines into its own buffer and leave the descriptor
    // empty. "stop\n" and "quit\n" are five bytes each.
    ASSERT_EQ(read(0, buffer, 5), 5);  // the first line consumed, the second still waits
    EXPECT_TRUE(input_available());
    ASSERT_EQ(read(0, buffer, 5), 5);
    EXPECT_FALSE(input_available());
    fd_capture_end(&capture);
}

TEST(Util, TimerResetNeverStartedReportsZero) {
    my_timer_t timer;
    my_timer_reset(&timer);
    EXPECT_EQ(my_timer_elapsed_real(&timer), 0.0);
    EXPECT_EQ(my_timer_elapsed_cpu(&timer), 0.0);
    EXPECT_EQ(my_timer_cpu_usage(&timer), 0.0);
    EXPECT_FALSE(timer.is_running);
}

TEST(Util, TimerAccumulatesAcrossStartStop) {
    my_timer_t timer;
    my_timer_reset(&timer);
    my_timer_start(&timer);
    usleep(200 * 1000);
    my_timer_stop(&timer);
    double first = my_timer_elapsed_real(&timer);
    EXPECT_GE(first, 0.2);
    EXPECT_EQ(my_timer_elapsed_real(&timer), first);  // stopped: no longer counting
    my_timer_start(&timer);
    // A start that cleared the total would give nearly zero here, well under the 0.2 seconds
    // already counted.
    EXPECT_GE(my_timer_elapsed_real(&timer), first);  // carries the earlier period
    usleep(100 * 1000);
    EXPECT_GE(my_timer_elapsed_real(&timer), first + 0.1);
    // Busy work makes processor time; usage is a fraction, never above 1.
    volatile double sink = 0;
    // The volatile sink keeps the compiler from dropping the loop, which would leave almost no
    // processor time to measure.
    for (int i = 0; i < 20000000; i++) sink = sink + i * 0.5;
    double usage = my_timer_cpu_usage(&timer);
    EXPECT_GT(usage, 0.0);
    EXPECT_LE(usage, 1.0);
}

TEST(UtilDeath, FatalWritesMessageAndExitsWithOne) {
    // The call runs in a child process, so its exit does not end the test run. The last argument
    // is a regular expression matched against stderr, hence the escaped parentheses.
    EXPECT_EXIT(my_fatal("my_test(): %s\n", "went wrong"), testing::ExitedWithCode(1), "my_test\\(\\): went wrong");
}
