// libFuzzer target: a CNC program folder's index file and a program file's first lines, on any
// bytes. Build and run with scripts/fuzz.
#include "FuzzMain.h"
#include "FuzzProgramChecks.h"

FUZZ_TARGET(checkProgramList)
