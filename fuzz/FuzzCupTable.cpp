// libFuzzer target: the cup-table reader. Build and run with scripts/fuzz.
#include "FuzzMain.h"

FUZZ_TARGET(checkCupTable)
