// The evaluation's parameter table and its tuner: the option that picks the fitted
// table (with the percentage weights on top), the named lists the fitted tables are
// written as, the table's source form read back as written and as checked in, the
// quiet-position filter, and fits on a sample of real game positions whose results were
// relabelled to follow one term, so the right answer is known.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/pst.h"
#include "eval/eval.h"
#include "eval/eval_param.h"
#include "support/eval_setup.h"
#include "tune.h"
#include "tune_data.h"
#include "tune_fit.h"
#include "tune_sprt.h"

namespace {

const std::string SamplePath = std::string(VARN_TEST_DATA) + "/tune/positions.txt";

class Tune : public testing::Test {
protected:
    void SetUp() override {
        eval_setup();  // thread 0's caches: the tuner evaluates on one thread here
        eval_reset_options();
    }
    void TearDown() override { eval_reset_options(); }
};

// The material term of a position with an extra white knight: the table's knight values,
// weighted by "Material".
TEST_F(Tune, TheOptionPicksTheTableAndTheWeightsApplyOnTop) {
    const std::string fen = "4k3/pppp4/8/8/8/8/PPPP4/1N2K3 w - - 0 1";
    const struct {
        const char* tuned;
        const char* material;
        const eval_param_t* table;
        int weight;  // "Material" on base 256
    } Cases[] = {
        {"false", "100", &EvalParamDefault, 256},
        {"true", "100", &EvalParamTuned, 256},
        {"true", "50", &EvalParamTuned, 128},
        {"false", "50", &EvalParamDefault, 128},
    };
    for (const auto& c : Cases) {
        eval_set_option("Varn Tuned Evaluation", c.tuned);
        eval_set_option("Material", c.material);
        eval_breakdown_t out;
        eval_fen(fen, &out);
        EXPECT_EQ(out.material.opening, c.table->material_knight_opening * c.weight / 256) << c.tuned << c.material;
        EXPECT_EQ(out.material.endgame, c.table->material_knight_endgame * c.weight / 256) << c.tuned << c.material;
        const pst_param_t& pst = std::string(c.tuned) == "true" ? PstParamTuned : PstParamDefault;
        EXPECT_EQ(memcmp(&PstParam, &pst, sizeof(pst)), 0) << c.tuned;
    }
}

TEST_F(Tune, AWrittenTableReadsBackAsWritten) {
    char dir[] = "/tmp/varn_tune_test_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string root = dir;  // empty: the writer makes its eval and board folders
    tune_table_t table = tune_table_default();
    for (int i = 0; i < tune_param_count(); i++) *tune_param_slot(&table, i) = 3 * i - 40;
    std::string error;
    // A long note (a fit's command line) is broken over comment lines the format check
    // accepts.
    std::string note = "a test table:";
    for (int i = 0; i < 40; i++) note += " word" + std::to_string(i);
    ASSERT_TRUE(tune_write_table(table, root, note, &error)) << error;
    for (const char* file : {"/eval/eval_tuned.cpp", "/board/pst_tuned.cpp"}) {
        FILE* in = fopen((root + file).c_str(), "r");
        ASSERT_NE(in, nullptr) << file;
        char text[512];
        std::string joined;
        while (fgets(text, sizeof(text), in) != nullptr) {
            EXPECT_LE(strlen(text), 121u) << file << ": " << text;
            if (strncmp(text, "// ", 3) == 0) joined += std::string(text + 3, strlen(text) - 4) + " ";
        }
        fclose(in);
        EXPECT_NE(joined.find(note), std::string::npos) << file;
    }
    tune_table_t back = tune_table_default();
    ASSERT_TRUE(tune_read_table(root, &back, &error)) << error;
    for (int i = 0; i < tune_param_count(); i++) {
        EXPECT_EQ(tune_param_value(back, i), 3 * i - 40) << tune_param_name(i);
    }
    // A file that lacks a parameter is refused, naming it.
    ASSERT_EQ(system(("grep -v king_rank " + root + "/board/pst_tuned.cpp > " + root + "/t && mv " + root + "/t " +
                      root + "/board/pst_tuned.cpp")
                         .c_str()),
              0);
    EXPECT_FALSE(tune_read_table(root, &back, &error));
    EXPECT_NE(error.find("king_rank"), std::string::npos) << error;
    ASSERT_EQ(system(("rm -r " + root).c_str()), 0);
}

// The hand-set numbers as named lists, in the records' order.
const param_named_t EvalDefaultList[] = {
#define VARN_TEST_EVAL_ENTRY(name, value) {#name, value},
    VARN_EVAL_PARAMS(VARN_TEST_EVAL_ENTRY)
#undef VARN_TEST_EVAL_ENTRY
};
const param_named_t PstDefaultList[] = {
#define VARN_TEST_PST_ENTRY(name, value) {#name, value},
    VARN_PST_PARAMS(VARN_TEST_PST_ENTRY)
#undef VARN_TEST_PST_ENTRY
};

// A fitted table is read by name: the list in reverse order fills every term as the list in
// the records' order does, so no reordering of a list or of a record moves a value.
TEST(ParamLists, AListInAnyOrderFillsEachTermByName) {
    constexpr size_t EvalCount = std::size(EvalDefaultList);
    constexpr size_t PstCount = std::size(PstDefaultList);
    param_named_t eval_reversed[EvalCount];
    param_named_t pst_reversed[PstCount];
    for (size_t i = 0; i < EvalCount; i++) eval_reversed[i] = EvalDefaultList[EvalCount - 1 - i];
    for (size_t i = 0; i < PstCount; i++) pst_reversed[i] = PstDefaultList[PstCount - 1 - i];
    ASSERT_TRUE(param_list_ok(EvalParamTerms, eval_reversed));
    ASSERT_TRUE(param_list_ok(PstParamTerms, pst_reversed));
    const eval_param_t eval_table = param_record_from_list(EvalParamTerms, eval_reversed);
    const pst_param_t pst_table = param_record_from_list(PstParamTerms, pst_reversed);
    EXPECT_EQ(memcmp(&eval_table, &EvalParamDefault, sizeof(eval_table)), 0);
    EXPECT_EQ(memcmp(&pst_table, &PstParamDefault, sizeof(pst_table)), 0);
    EXPECT_EQ(eval_table.king_attack, 20);
    EXPECT_EQ(pst_table.knight_corner, 100);
}

// What the compile-time check of a fitted table refuses: a term left out, a term named
// twice, a name no term has, and an entry beyond the terms.
TEST(ParamLists, AListMustNameEveryTermOnceAndNothingElse) {
    constexpr size_t Count = std::size(EvalDefaultList);
    EXPECT_TRUE(param_list_ok(EvalParamTerms, EvalDefaultList));
    param_named_t shorter[Count - 1];
    for (size_t i = 0; i + 1 < Count; i++) shorter[i] = EvalDefaultList[i + 1];
    EXPECT_FALSE(param_list_ok(EvalParamTerms, shorter)) << "material_pawn_opening left out";
    param_named_t twice[Count];
    for (size_t i = 0; i < Count; i++) twice[i] = EvalDefaultList[i];
    twice[1].name = twice[0].name;
    EXPECT_FALSE(param_list_ok(EvalParamTerms, twice)) << "material_pawn_opening twice, material_pawn_endgame left out";
    param_named_t unknown[Count];
    for (size_t i = 0; i < Count; i++) unknown[i] = EvalDefaultList[i];
    unknown[5].name = "material_bishop_endgames";
    EXPECT_FALSE(param_list_ok(EvalParamTerms, unknown)) << "a misspelt name";
    param_named_t longer[Count + 1];
    for (size_t i = 0; i < Count; i++) longer[i] = EvalDefaultList[i];
    longer[Count] = {"rook_eighth_opening", 5};
    EXPECT_FALSE(param_list_ok(EvalParamTerms, longer)) << "an entry no term has";
    EXPECT_FALSE(param_list_ok(PstParamTerms, EvalDefaultList)) << "the evaluation's list is not the piece-square list";
}

// The checked-in fitted tables are what the tuner writes for the numbers compiled from them,
// below their note: its writer, its reader and the compiled records agree on the form.
TEST_F(Tune, TheCheckedInTablesAreWhatTheTunerWrites) {
    char dir[] = "/tmp/varn_tune_test_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string root = dir;
    tune_table_t table = tune_table_default();
    table.eval = EvalParamTuned;
    table.pst = PstParamTuned;
    std::string error;
    ASSERT_TRUE(tune_write_table(table, root, "a note", &error)) << error;
    // The text from the line that ends the note on.
    auto body = [](const std::string& path) {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        const std::string all = text.str();
        const size_t start = all.find("// clang-format off\n");
        return start == std::string::npos ? std::string() : all.substr(start);
    };
    for (const char* file : {"/eval/eval_tuned.cpp", "/board/pst_tuned.cpp"}) {
        const std::string written = body(root + file);
        ASSERT_FALSE(written.empty()) << file;
        EXPECT_EQ(written, body(std::string(VARN_SOURCE_DIR) + "/src" + file)) << file;
    }
    tune_table_t back = tune_table_default();
    ASSERT_TRUE(tune_read_table(std::string(VARN_SOURCE_DIR) + "/src", &back, &error)) << error;
    EXPECT_EQ(memcmp(&back.eval, &EvalParamTuned, sizeof(back.eval)), 0);
    EXPECT_EQ(memcmp(&back.pst, &PstParamTuned, sizeof(back.pst)), 0);
    ASSERT_EQ(system(("rm -r " + root).c_str()), 0);
}

TEST_F(Tune, TheFilterKeepsOnlyQuietPositions) {
    const struct {
        const char* fen;
        bool quiet;
    } Cases[] = {
        {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1", true},
        {"rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2", true},   // an even trade only
        {"rnbqkbnr/ppp1pppp/8/3n4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2", false},  // a knight hangs
        {"4k3/8/8/8/8/8/8/4K2r w - - 0 1", false},                                // in check
        {"4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", false},                               // a promotion
    };
    static board_t board;
    for (const auto& c : Cases) {
        board_from_fen(&board, c.fen);
        EXPECT_EQ(tune_position_is_quiet(&board), c.quiet) << c.fen;
    }
}

// Results set by White's pawn count against Black's: the fit of the two pawn values
// moves them up from the hand-set ones (more pawns win) or down (more pawns lose), and
// lowers the error.
TEST_F(Tune, AFitMovesTheTermTheResultsFollowAndLowersTheError) {
    std::vector<tune_position_t> positions;
    std::string error;
    ASSERT_TRUE(tune_read_positions(SamplePath, &positions, &error)) << error;
    ASSERT_GT(positions.size(), 1000u);
    static board_t board;
    const int pawns[2] = {tune_param_find("material_pawn_opening"), tune_param_find("material_pawn_endgame")};
    ASSERT_GE(pawns[0], 0);
    ASSERT_GE(pawns[1], 0);
    for (const int sign : {+1, -1}) {
        std::vector<tune_position_t> labelled;
        for (const tune_position_t& p : positions) {
            board_from_fen(&board, p.fen.c_str());
            const int lead = sign * (board.pawn_count[White] - board.pawn_count[Black]);
            tune_position_t q = p;
            q.result = lead > 0 ? 1.0f : lead < 0 ? 0.0f : 0.5f;
            labelled.push_back(q);
        }
        tune_table_t table = tune_table_default();
        std::vector<float> scores;
        tune_scores(table, labelled, 1, &scores);
        const double before = tune_error(scores, labelled, 1.0);

        tune_options_t options;
        options.rounds = 2;
        options.iterations = 150;
        options.k = 1.0;
        options.active = {pawns[0], pawns[1]};
        double k = 0.0;
        const double after = tune_fit(&table, labelled, options, &k);
        EXPECT_EQ(k, 1.0);
        EXPECT_LT(after, before) << "sign " << sign;
        tune_scores(table, labelled, 1, &scores);
        EXPECT_DOUBLE_EQ(tune_error(scores, labelled, 1.0), after);
        for (const int index : pawns) {
            const int start = tune_param_value(tune_table_default(), index);
            const int value = tune_param_value(table, index);
            if (sign > 0) {
                EXPECT_GT(value, start) << tune_param_name(index);
            } else {
                EXPECT_LT(value, start) << tune_param_name(index);
            }
        }
        // Nothing else moved.
        for (int i = 0; i < tune_param_count(); i++) {
            if (i == pawns[0] || i == pawns[1]) continue;
            EXPECT_EQ(tune_param_value(table, i), tune_param_value(tune_table_default(), i)) << tune_param_name(i);
        }
    }
}

// The two guards against fitting the games rather than chess, on the pawn-count labels:
// the pull toward the hand-set values keeps the pawn values nearer to them the heavier
// it is, and a hold-out set whose results say the opposite stops the fit before its
// first round, the table unchanged.
TEST_F(Tune, ThePullTowardTheHandSetTableAndTheHoldOutStopHoldTheFitBack) {
    std::vector<tune_position_t> positions;
    std::string error;
    ASSERT_TRUE(tune_read_positions(SamplePath, &positions, &error)) << error;
    static board_t board;
    std::vector<tune_position_t> more, fewer;  // more pawns win; more pawns lose
    for (const tune_position_t& p : positions) {
        board_from_fen(&board, p.fen.c_str());
        const int lead = board.pawn_count[White] - board.pawn_count[Black];
        tune_position_t q = p;
        q.result = lead > 0 ? 1.0f : lead < 0 ? 0.0f : 0.5f;
        more.push_back(q);
        q.result = 1.0f - q.result;
        fewer.push_back(q);
    }
    const int pawn = tune_param_find("material_pawn_endgame");
    ASSERT_GE(pawn, 0);
    const int hand_set = tune_param_value(tune_table_default(), pawn);
    tune_options_t options;
    options.rounds = 2;
    options.iterations = 150;
    options.k = 1.0;
    options.active = {pawn};
    int moved[3] = {0, 0, 0};
    const double lambdas[3] = {0.0, 0.1, 1.0};
    for (int i = 0; i < 3; i++) {
        tune_table_t table = tune_table_default();
        options.lambda = lambdas[i];
        double k = 0.0;
        tune_fit(&table, more, options, &k);
        moved[i] = tune_param_value(table, pawn) - hand_set;
        EXPECT_NEAR(tune_penalty(table, options.active, options.lambda),
                    lambdas[i] * (moved[i] / double(hand_set)) * (moved[i] / double(hand_set)), 1e-12);
    }
    EXPECT_GT(moved[0], moved[1]);
    EXPECT_GT(moved[1], moved[2]);
    EXPECT_GE(moved[2], 0);

    options.lambda = 0.0;
    options.holdout = &fewer;
    options.holdout_stop = true;
    tune_table_t table = tune_table_default();
    double k = 0.0;
    tune_fit(&table, more, options, &k);
    EXPECT_EQ(tune_param_value(table, pawn), hand_set);
    // The same hold-out set without the stop only reports: the fit goes on.
    options.holdout_stop = false;
    tune_fit(&table, more, options, &k);
    EXPECT_EQ(tune_param_value(table, pawn), hand_set + moved[0]);
}

// The sequential test: the LLR of the trinomial formula, and engine 1's results counted
// from game lines whichever colour it had.
TEST(TuneSprt, LlrAndResultsFromGameLines) {
    const struct {
        int wins, draws, losses;
        double elo0, elo1, llr;
    } Cases[] = {
        {60, 20, 20, 0.0, 10.0, 1.73370},  // 100 (s1 - s0)(1.4 - s0 - s1) / (2 * 0.16)
        {10, 80, 10, 0.0, 5.0, -0.05177},  // an even score leans to elo0
        {0, 0, 0, 0.0, 10.0, 0.0},         // no games
        {0, 10, 0, 0.0, 10.0, 0.0},        // no variance yet
    };
    for (const auto& c : Cases) {
        EXPECT_NEAR(tune_sprt_llr(c.wins, c.draws, c.losses, c.elo0, c.elo1), c.llr, 1e-4) << c.wins;
    }
    const std::string lines =
        "game 1: A vs B: 1-0 {White mates} 57 plies\n"
        "game 2: B vs A: 1-0 {White mates} 40 plies\n"
        "game 4: B vs A: 0-1 {Black mates} 40 plies\n"
        "game 3: A vs B: 1/2-1/2 {stalemate} 80 plies\n"
        "summary: 4 games, A vs B\n";
    const tune_sprt_t t = tune_sprt_of_lines(lines, "A", 0.0, 10.0);
    EXPECT_EQ(t.wins, 2);
    EXPECT_EQ(t.draws, 1);
    EXPECT_EQ(t.losses, 1);
    EXPECT_DOUBLE_EQ(t.score, 0.625);
    EXPECT_NEAR(t.elo, 88.7, 0.1);
    EXPECT_NEAR(t.llr, tune_sprt_llr(2, 1, 1, 0.0, 10.0), 1e-12);
}

}  // namespace
