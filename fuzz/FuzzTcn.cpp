// libFuzzer target: the TCN program reader drawing a part. Build and run with scripts/fuzz.
#include "FuzzMain.h"

FUZZ_TARGET(checkTcnProgram)
