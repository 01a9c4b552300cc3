// The piece-square numbers fitted to game results (until a fit is written here: the
// hand-set ones).

#include "board/pst.h"

const pst_param_t PstParamTuned = {
#define VARN_PST_VALUE(name, value) value,
    VARN_PST_PARAMS(VARN_PST_VALUE)
#undef VARN_PST_VALUE
};
