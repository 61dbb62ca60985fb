// libFuzzer target: the G-code reader. Build and run with scripts/fuzz.
#include "FuzzMain.h"

FUZZ_TARGET(checkGcodeProgram)
