// The piece-square table's link to the options: the three percentage options
// become weights on a base of 256, rounded as (percent * 256 + 50) / 100, and
// "Varn Tuned Evaluation" picks the numbers the profiles are scaled by.

#include "board/pst.h"
#include "system/option.h"

void pst_parameter() {
    PstActivityWeight = option_get_weight("Piece Square Activity");
    PstKingSafetyWeight = option_get_weight("King Safety");
    PstPawnWeight = option_get_weight("Pawn Structure");
}

void pst_init() {
    pst_parameter();
    PstParam = option_get_bool("Varn Tuned Evaluation") ? PstParamTuned : PstParamDefault;
    pst_build(PstActivityWeight, PstKingSafetyWeight, PstPawnWeight);
}
