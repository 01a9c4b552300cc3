// The evaluation numbers fitted to game results (until a fit is written here: the
// hand-set ones).

#include "eval/eval_param.h"

const eval_param_t EvalParamTuned = {
#define VARN_EVAL_VALUE(name, value) value,
    VARN_EVAL_PARAMS(VARN_EVAL_VALUE)
#undef VARN_EVAL_VALUE
};
