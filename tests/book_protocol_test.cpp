// The book through the real command executor (fed through standard input in
// process): every "setoption" line closes the book and re-opens it from "OwnBook"
// and "BookFile", whatever option it names, and so does the first "isready".

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdio>
#include <string>

#include "book/book.h"
#include "interface/protocol.h"
#include "search/trans.h"
#include "support/board_tables.h"
#include "support/fd_capture.h"
#include "system/option.h"
#include "system/util.h"

namespace {

std::string execute(fd_capture_t* input, fd_capture_t* output, const std::string& lines) {
    EXPECT_TRUE(fd_capture_feed(input, lines));
    protocol_poll();
    return fd_capture_drain(output);
}

// A book of the given number of 16-byte entries (keys 1, 2, ...; the contents do
// not matter here, only the size the book is opened with).
void write_entries(const std::string& path, int count) {
    FILE* file = fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    for (int i = 0; i < count; i++) {
        unsigned char entry[16] = {0, 0, 0, 0, 0, 0, 0, (unsigned char)(i + 1), 0x03, 0x1C, 0, 1, 0, 0, 0, 0};
        fwrite(entry, 1, sizeof entry, file);
    }
    fclose(file);
}

TEST(BookProtocol, EverySetoptionReopensTheBook) {
    board_tables_init();
    util_init();
    option_init();
    trans_init(Trans);
    book_init();
    const std::string path = testing::TempDir() + "varn_book_protocol_" + std::to_string(getpid()) + ".bin";
    write_entries(path, 1);

    fd_capture_t input, output;
    ASSERT_TRUE(fd_capture_begin(&input, 0));
    ASSERT_TRUE(fd_capture_begin(&output, 1));
    clearerr(stdin);

    const struct {
        const char* line;  // nullptr: replace the file on disk with `entries` entries instead
        int entries;
        bool open;
        int size;
    } steps[] = {
        {"setoption name BookFile value /nonexistent/varn.bin\n", 0, false, 0},
        {nullptr, 2, false, 0},
        {"setoption name BookFile value @\n", 0, true, 2},  // @ stands for the test book's path
        {nullptr, 3, true, 2},                              // the size is taken at opening
        {"setoption name NoSuchOption value 1\n", 0, true, 3},
        {"setoption name OwnBook value false\n", 0, false, 0},
        {nullptr, 5, false, 0},
        {"isready\n", 0, false, 0},  // the initialisation opens only with "OwnBook"
        {"setoption name ownbook value TRUE\n", 0, true, 5},
        {nullptr, 6, true, 5},
        {"setoption without a name or a value\n", 0, true, 6},
        {nullptr, 7, true, 6},
        {"isready\n", 0, true, 6},  // initialised already: nothing is re-opened
    };
    for (const auto& step : steps) {
        if (step.line == nullptr) {
            write_entries(path, step.entries);
            continue;
        }
        std::string line = step.line;
        size_t at = line.find('@');
        if (at != std::string::npos) line.replace(at, 1, path);
        std::string out = execute(&input, &output, line);
        EXPECT_EQ(out, line == "isready\n" ? "readyok\n" : "") << line;
        EXPECT_EQ(book_is_open(), step.open) << line;
        EXPECT_EQ(book_size(), step.size) << line;
    }

    fd_capture_end(&output);
    fd_capture_end(&input);
    book_close();
    remove(path.c_str());
}

}  // namespace
