// libFuzzer target: label files. Build and run with scripts/fuzz.
#include "FuzzMain.h"

FUZZ_TARGET(checkLabelFile)
