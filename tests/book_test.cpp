// Opening book: real files (the test book made from tests/data/book/games.pgn and
// small books written by the tests), lookup, weighted choice, move decoding, the
// re-opening from the options and the fatal read errors.

#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "board/fen.h"
#include "book/book.h"
#include "moves/move.h"
#include "moves/move_do.h"
#include "support/board_tables.h"
#include "support/engine_process.h"
#include "support/fd_capture.h"
#include "system/option.h"

namespace {

const std::string TestBook = std::string(VARN_TEST_DATA) + "/book/book.bin";

struct raw_entry_t {
    uint64 key;
    int move;  // book encoding
    int weight;
};

// The book encoding of a move text such as e1h1 or e7e8 with promotion piece 1..4.
int book_word(const char text[], int promotion = 0) {
    int from = (text[0] - 'a') + 8 * (text[1] - '1');
    int to = (text[2] - 'a') + 8 * (text[3] - '1');
    return (promotion << 12) | (from << 6) | to;
}

std::string entry_bytes(const raw_entry_t& entry) {
    std::string bytes;
    for (int shift = 56; shift >= 0; shift -= 8) bytes += char((entry.key >> shift) & 0xFF);
    bytes += char((entry.move >> 8) & 0xFF);
    bytes += char(entry.move & 0xFF);
    bytes += char((entry.weight >> 8) & 0xFF);
    bytes += char(entry.weight & 0xFF);
    bytes += std::string(4, '\0');  // learning field
    return bytes;
}

// Per process, so that builds running the suite at the same time never share a file.
std::string temp_path(const char name[]) {
    return testing::TempDir() + "varn_book_test_" + std::to_string(getpid()) + "_" + name;
}

std::vector<std::string> CreatedFiles;  // removed at the end of each test

void remove_created_files() {
    for (const std::string& path : CreatedFiles) remove(path.c_str());
    CreatedFiles.clear();
}

std::string write_file(const char name[], const std::string& bytes) {
    std::string path = temp_path(name);
    CreatedFiles.push_back(path);
    FILE* file = fopen(path.c_str(), "wb");
    EXPECT_NE(file, nullptr);
    fwrite(bytes.data(), 1, bytes.size(), file);
    fclose(file);
    return path;
}

std::string write_book(const char name[], const std::vector<raw_entry_t>& entries, const std::string& tail = "") {
    std::string bytes;
    for (const raw_entry_t& entry : entries) bytes += entry_bytes(entry);
    return write_file(name, bytes + tail);
}

std::string move_text(int move) {
    char text[MoveStringSize];
    move_to_string(move, text, sizeof text);
    return text;
}

class Book : public ::testing::Test {
protected:
    void SetUp() override {
        board_tables_init();
        option_init();
        book_init();
        board_from_fen(start, StartFen);
    }
    void TearDown() override {
        book_close();
        remove_created_files();
    }

    // The moves book_choices lists for the position, as "move weight" texts.
    std::vector<std::string> choices(board_t* board) {
        book_choice_t list[64];
        int count = book_choices(board, list, 64);
        std::vector<std::string> texts;
        for (int i = 0; i < count; i++) {
            texts.push_back((list[i].move == NoMove ? "none" : move_text(list[i].move)) + " " +
                            std::to_string(list[i].weight));
        }
        return texts;
    }

    board_t start[1];
};

TEST_F(Book, TestBookStartPosition) {
    book_open(TestBook.c_str());
    ASSERT_TRUE(book_is_open());
    EXPECT_EQ(book_size(), 4070);
    std::vector<std::string> expected = {"d2d4 171", "e2e4 95", "c2c4 7", "e2e3 3", "b2b3 1", "g2g4 1"};
    EXPECT_EQ(choices(start), expected);

    // The choice follows the weights: d2d4 171 / 278 of the time.
    srand(2024);
    std::map<std::string, int> seen;
    const int draws = 3000;
    for (int i = 0; i < draws; i++) seen[move_text(book_move(start))]++;
    EXPECT_EQ(seen.size(), 6u);
    EXPECT_NEAR(seen["d2d4"], draws * 171 / 278, 120);
    EXPECT_NEAR(seen["e2e4"], draws * 95 / 278, 120);
}

// Walks the book from the start position along its own moves. The test book was
// made from games that start there, so every one of its entries must be reached
// through some position's key, and each must decode to a legal move (castling
// entries included). This checks keys, lookup and decoding against the real format.
struct book_walk_t {
    std::set<uint64> keys_seen;
    int entries = 0;
    int illegal = 0;
    int castles = 0;
};

void walk_book(board_t* board, book_walk_t* walk) {
    if (!walk->keys_seen.insert(board->position_key).second) return;
    book_choice_t list[64];
    int count = book_choices(board, list, 64);
    for (int i = 0; i < count; i++) {
        walk->entries++;
        if (list[i].move == NoMove) {
            walk->illegal++;
            continue;
        }
        walk->castles += move_is_castle(list[i].move);
        undo_t undo;
        move_do(board, list[i].move, &undo);
        walk_book(board, walk);
        move_undo(board, list[i].move, &undo);
    }
}

TEST_F(Book, TestBookIsReachableFromTheStartAndDecodesLegally) {
    book_open(TestBook.c_str());
    book_walk_t walk;
    walk_book(start, &walk);
    EXPECT_EQ(walk.entries, 4070);
    EXPECT_EQ(walk.illegal, 0);
    EXPECT_EQ(walk.castles, 118 + 7 + 80 + 10);  // the entries written e1h1, e1a1, e8h8, e8a8
}

TEST_F(Book, MissingFileMeansNoBookWithoutMessage) {
    fd_capture_t out, err;
    ASSERT_TRUE(fd_capture_begin(&out, 1));
    ASSERT_TRUE(fd_capture_begin(&err, 2));
    book_open(temp_path("does_not_exist.bin").c_str());
    bool open = book_is_open();
    int move = book_move(start);
    book_open(testing::TempDir().c_str());  // a directory cannot be read as a book either
    bool directory_open = book_is_open();
    int directory_move = book_move(start);
    std::string printed = fd_capture_drain(&out) + fd_capture_drain(&err);
    fd_capture_end(&err);
    fd_capture_end(&out);
    EXPECT_FALSE(open);
    EXPECT_EQ(move, NoMove);
    EXPECT_FALSE(directory_open);
    EXPECT_EQ(directory_move, NoMove);
    EXPECT_EQ(printed, "");
}

TEST_F(Book, EntryCountFromFileSize) {
    const uint64 key = start->position_key;
    raw_entry_t e2e4 = {key, book_word("e2e4"), 5};
    raw_entry_t other = {key + 1, book_word("a2a3"), 5};
    const struct {
        const char* name;
        std::string bytes;
        int count;
        int move_found;
    } cases[] = {
        {"empty.bin", "", 0, NoMove},
        {"15.bin", entry_bytes(e2e4).substr(0, 15), 0, NoMove},
        {"40.bin", entry_bytes(e2e4) + entry_bytes(other) + std::string(8, '\x7f'), 2, 1},
    };
    for (const auto& c : cases) {
        std::string path = write_file(c.name, c.bytes);
        book_close();
        book_open(path.c_str());
        ASSERT_TRUE(book_is_open()) << c.name;
        EXPECT_EQ(book_size(), c.count) << c.name;
        int move = book_move(start);
        if (c.move_found == NoMove) {
            EXPECT_EQ(move, NoMove) << c.name;
        } else {
            EXPECT_EQ(move_text(move), "e2e4") << c.name;
        }
    }
}

// The position's key at every place of the file, or absent below, above and between.
TEST_F(Book, BinarySearchFindsTheKeyWherePresent) {
    const uint64 key = start->position_key;
    const int e2e4 = book_word("e2e4"), d2d4 = book_word("d2d4"), g1f3 = book_word("g1f3");
    const struct {
        const char* what;
        std::vector<raw_entry_t> entries;
        std::vector<std::string> expected;
    } cases[] = {
        {"only entry", {{key, e2e4, 3}}, {"e2e4 3"}},
        {"below every key", {{key + 1, e2e4, 3}, {key + 2, d2d4, 3}, {~0ULL, g1f3, 1}}, {}},
        {"above every key", {{0, e2e4, 3}, {key - 2, d2d4, 3}, {key - 1, g1f3, 1}}, {}},
        {"between two keys", {{key - 1, e2e4, 3}, {key + 1, d2d4, 3}}, {}},
        {"first key", {{key, e2e4, 3}, {key, d2d4, 2}, {key + 5, g1f3, 1}, {key + 6, g1f3, 1}}, {"e2e4 3", "d2d4 2"}},
        {"last key", {{1, g1f3, 1}, {2, g1f3, 1}, {key, d2d4, 9}, {key, e2e4, 8}}, {"d2d4 9", "e2e4 8"}},
        {"middle of a long run",
         {{1, g1f3, 1},
          {2, g1f3, 1},
          {3, g1f3, 1},
          {key, g1f3, 4},
          {key, e2e4, 3},
          {key, d2d4, 2},
          {key + 1, e2e4, 1},
          {key + 2, e2e4, 1},
          {key + 3, e2e4, 1},
          {key + 4, e2e4, 1}},
         {"g1f3 4", "e2e4 3", "d2d4 2"}},
    };
    for (const auto& c : cases) {
        std::string path = write_book("search.bin", c.entries);
        book_close();
        book_open(path.c_str());
        EXPECT_EQ(choices(start), c.expected) << c.what;
        int move = book_move(start);
        if (c.expected.empty()) {
            EXPECT_EQ(move, NoMove) << c.what;
        } else {
            EXPECT_NE(move, NoMove) << c.what;
        }
    }
}

TEST_F(Book, WeightsOneAndThreeAreDrawnOneInFourAndThreeInFour) {
    const uint64 key = start->position_key;
    std::string path = write_book("weights.bin", {{key, book_word("e2e4"), 1}, {key, book_word("d2d4"), 3}});
    book_open(path.c_str());
    srand(77);
    int e2e4 = 0, d2d4 = 0;
    const int draws = 4000;
    for (int i = 0; i < draws; i++) {
        std::string text = move_text(book_move(start));
        e2e4 += text == "e2e4";
        d2d4 += text == "d2d4";
    }
    EXPECT_EQ(e2e4 + d2d4, draws);
    EXPECT_NEAR(e2e4, draws / 4, 140);  // five standard deviations of the binomial count
    EXPECT_NEAR(d2d4, draws * 3 / 4, 140);
}

TEST_F(Book, WeightZeroIsNeverChosen) {
    const uint64 key = start->position_key;
    std::string path = write_book("zero.bin", {{key, book_word("e2e4"), 0}, {key, book_word("d2d4"), 0}});
    book_open(path.c_str());
    for (int i = 0; i < 50; i++) EXPECT_EQ(book_move(start), NoMove);

    book_close();
    path = write_book("zero_and_one.bin",
                      {{key, book_word("e2e4"), 0}, {key, book_word("d2d4"), 1}, {key, book_word("g1f3"), 0}});
    book_open(path.c_str());
    for (int i = 0; i < 50; i++) EXPECT_EQ(move_text(book_move(start)), "d2d4");
}

// Castling entries (king onto its own rook) and promotion pieces, decoded into the
// engine's legal moves; entries that match no legal move give NoMove.
TEST_F(Book, DecodesCastlingAndPromotions) {
    const struct {
        const char* fen;
        int move;
        const char* expected;  // "none" for NoMove
        int kind;
    } cases[] = {
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", book_word("e1h1"), "e1g1", MoveKindCastle},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", book_word("e1a1"), "e1c1", MoveKindCastle},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", book_word("e8h8"), "e8g8", MoveKindCastle},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", book_word("e8a8"), "e8c8", MoveKindCastle},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", book_word("e1g1"), "e1g1", MoveKindCastle},
        {"4k3/8/8/8/8/8/8/4K2R w - - 0 1", book_word("e1h1"), "none", 0},              // no castling right
        {"7k/8/8/8/8/8/8/K3R3 w - - 0 1", book_word("e1h1"), "e1h1", MoveKindNormal},  // a rook move
        {"8/4P3/8/8/8/8/k7/4K3 w - - 0 1", book_word("e7e8", 1), "e7e8n", MoveKindPromotion},
        {"8/4P3/8/8/8/8/k7/4K3 w - - 0 1", book_word("e7e8", 2), "e7e8b", MoveKindPromotion},
        {"8/4P3/8/8/8/8/k7/4K3 w - - 0 1", book_word("e7e8", 3), "e7e8r", MoveKindPromotion},
        {"8/4P3/8/8/8/8/k7/4K3 w - - 0 1", book_word("e7e8", 4), "e7e8q", MoveKindPromotion},
        {"4k3/8/8/8/8/8/p7/4K3 b - - 0 1", book_word("a2a1", 4), "a2a1q", MoveKindPromotion},
        {"8/4P3/8/8/8/8/k7/4K3 w - - 0 1", book_word("e1d1", 4), "none", 0},  // promotion piece on a king move
        {StartFen, book_word("e2e5"), "none", 0},                             // not a legal move
    };
    for (const auto& c : cases) {
        board_t board[1];
        board_from_fen(board, c.fen);
        std::string path = write_book("decode.bin", {{board->position_key, c.move, 1}});
        book_close();
        book_open(path.c_str());
        int move = book_move(board);
        if (std::string(c.expected) == "none") {
            EXPECT_EQ(move, NoMove) << c.fen << " " << c.expected;
        } else {
            EXPECT_EQ(move_text(move), c.expected) << c.fen;
            EXPECT_EQ(move_kind(move), c.kind) << c.fen << " " << c.expected;
        }
    }
}

TEST_F(Book, ParameterReopensFromTheOptions) {
    const uint64 key = start->position_key;
    std::string path = write_book("param.bin", {{key, book_word("e2e4"), 1}});
    option_set("BookFile", path.c_str());
    option_set("OwnBook", "false");
    book_parameter();
    EXPECT_FALSE(book_is_open());
    EXPECT_EQ(book_move(start), NoMove);

    option_set("OwnBook", "true");
    book_parameter();
    ASSERT_TRUE(book_is_open());
    EXPECT_EQ(book_size(), 1);
    EXPECT_EQ(move_text(book_move(start)), "e2e4");

    // A book replaced on disk is seen after the next re-opening (the size is taken then).
    write_book("param.bin", {{key - 1, book_word("a2a3"), 1}, {key, book_word("d2d4"), 1}});
    book_parameter();
    EXPECT_EQ(book_size(), 2);
    EXPECT_EQ(move_text(book_move(start)), "d2d4");
}

// The descriptor of the open book, found through /proc.
int book_descriptor(const std::string& path) {
    char real[4096];
    if (realpath(path.c_str(), real) == nullptr) return -1;
    DIR* dir = opendir("/proc/self/fd");
    int found = -1;
    while (dirent* item = readdir(dir)) {
        char link[4096];
        std::string name = std::string("/proc/self/fd/") + item->d_name;
        ssize_t n = readlink(name.c_str(), link, sizeof link - 1);
        if (n <= 0) continue;
        link[n] = '\0';
        if (strcmp(link, real) == 0) found = atoi(item->d_name);
    }
    closedir(dir);
    return found;
}

// A book of 2048 entries (32 KiB), larger than the stream's buffer, so that the
// binary search's first read (entry 1023) really goes to the file.
std::vector<raw_entry_t> large_book(uint64 key) {
    std::vector<raw_entry_t> entries;
    for (int i = 0; i < 2048; i++) entries.push_back({key + uint64(i), book_word("e2e4"), 1});
    return entries;
}

TEST_F(Book, FileThatShrankIsFatal) {
    std::string path = write_book("shrink.bin", large_book(start->position_key));
    EXPECT_EXIT(
        {
            book_open(path.c_str());
            if (truncate(path.c_str(), 40) != 0) exit(3);
            book_move(start);  // the binary search reads entry 1023, now past the end
            exit(4);
        },
        ::testing::ExitedWithCode(1), "^read_integer\\(\\): fgetc\\(\\): EOF reached\n$");
}

TEST_F(Book, SeekAndCloseFailuresAreFatal) {
    std::string path = write_book("badfd.bin", large_book(start->position_key));
    EXPECT_EXIT(
        {
            book_open(path.c_str());
            close(book_descriptor(path));
            book_move(start);
            exit(4);
        },
        ::testing::ExitedWithCode(1), "^read_entry\\(\\): fseek\\(\\): Bad file descriptor\n$");
    EXPECT_EXIT(
        {
            book_open(path.c_str());
            close(book_descriptor(path));
            book_close();
            exit(4);
        },
        ::testing::ExitedWithCode(1), "^book_close\\(\\): fclose\\(\\): Bad file descriptor\n$");
}

// varn-tool book: the entries in file order as the engine would play them.
TEST(BookTool, ListsEntriesAsPlayedMoves) {
    const struct {
        std::vector<std::string> args;
        std::string out;
        int status;
    } cases[] = {
        {{"book", TestBook, "startpos"}, "d2d4 171\ne2e4 95\nc2c4 7\ne2e3 3\nb2b3 1\ng2g4 1\n", 0},
        {{"book", TestBook, "startpos", "e2e4"}, "c7c5 93\nc7c6 1\ne7e6 1\n", 0},
        {{"book", TestBook, "8/8/8/8/8/8/k7/4K3 w - - 0 1"}, "", 0},
        {{"book", temp_path("absent.bin"), "startpos"}, "", 2},
        {{"book", TestBook}, "", 2},                      // no position
        {{"book", TestBook, "startpos", "e2e5"}, "", 2},  // not a legal move
    };
    for (const auto& c : cases) {
        process_result_t result = process_run(VARN_TOOL_BINARY, c.args);
        EXPECT_EQ(result.status, c.status) << c.args.back();
        EXPECT_EQ(result.out, c.out) << c.args.back();
    }
}

TEST(BookTool, CastlingAndIllegalEntries) {
    board_t board[1];
    board_tables_init();
    board_from_fen(board, "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
    std::string path = write_book("tool.bin", {{board->position_key, book_word("e1h1"), 12},
                                               {board->position_key, book_word("e1a1"), 2},
                                               {board->position_key, book_word("e2e4"), 1}});
    process_result_t result = process_run(VARN_TOOL_BINARY, {"book", path, "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "e1g1 12\ne1c1 2\ne2e4 1 illegal\n");
    remove_created_files();
}

}  // namespace
