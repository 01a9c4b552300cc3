// The piece-square table's link to the options: the three percentage options
// become weights on a base of 256, rounded as (percent * 256 + 50) / 100.

#include "eval/pst.h"
#include "interface/option.h"

static int pst_weight(const char name[]) { return (option_get_int(name) * 256 + 50) / 100; }

void pst_parameter() {
    PstActivityWeight = pst_weight("Piece Square Activity");
    PstKingSafetyWeight = pst_weight("King Safety");
    PstPawnWeight = pst_weight("Pawn Structure");
}

void pst_init() {
    pst_parameter();
    pst_build(PstActivityWeight, PstKingSafetyWeight, PstPawnWeight);
}
