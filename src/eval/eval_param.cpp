// The hand-set evaluation table and the table in use.

#include "eval/eval_param.h"

const eval_param_t EvalParamDefault = {
#define VARN_EVAL_VALUE(name, value) value,
    VARN_EVAL_PARAMS(VARN_EVAL_VALUE)
#undef VARN_EVAL_VALUE
};

eval_param_t EvalParam = EvalParamDefault;
