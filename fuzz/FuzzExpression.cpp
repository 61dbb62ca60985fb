// libFuzzer target: the expression evaluator. Build and run with scripts/fuzz.
#include "FuzzMain.h"

FUZZ_TARGET(checkExpression)
