// The win/draw/loss model of "UCI_ShowWDL".

#include "search/wdl.h"

#include <cmath>

#include "board/piece.h"
#include "board/value.h"
#include "search/wdl_model.h"

namespace {

double cubic(const double c[4], double x) { return ((c[0] * x + c[1]) * x + c[2]) * x + c[3]; }

// Per mille of a chance, rounded.
int per_mille(double p) { return int(std::floor(1000.0 * p + 0.5)); }

}  // namespace

int wdl_material(const board_t* board) {
    const int* n = board->type_count;
    return n[WhitePawn12] + n[BlackPawn12] +
           3 * (n[WhiteKnight12] + n[BlackKnight12] + n[WhiteBishop12] + n[BlackBishop12]) +
           5 * (n[WhiteRook12] + n[BlackRook12]) + 9 * (n[WhiteQueen12] + n[BlackQueen12]);
}

wdl_t wdl_of(int value, int material) {
    const int mate = value_to_mate(value);
    if (mate > 0) return {1000, 0, 0};
    if (mate < 0) return {0, 0, 1000};

    if (material < WdlMaterialMin) material = WdlMaterialMin;
    if (material > WdlMaterialMax) material = WdlMaterialMax;
    const double x = material / WdlMaterialScale;
    // a >= 0 keeps the win and the loss from summing above 1 (a draw of at least 0).
    const double a = std::fmax(cubic(WdlA, x), 0.0);
    const double b = std::fmax(cubic(WdlB, x), 1.0);
    // The draw is what the win and the loss leave.
    int win = per_mille(1.0 / (1.0 + std::exp(-(value - a) / b)));
    int loss = per_mille(1.0 / (1.0 + std::exp(-(-value - a) / b)));
    // Both rounded up can pass 1000 by one: the smaller gives it back (they differ, the
    // sum being odd), which keeps both the mirror and the order in the score.
    if (win + loss > 1000) {
        if (win < loss) {
            win--;
        } else {
            loss--;
        }
    }
    return {win, 1000 - win - loss, loss};
}
