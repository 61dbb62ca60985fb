// libFuzzer target: both part list loaders on any bytes. Build and run with scripts/fuzz.
#include "FuzzMain.h"

FUZZ_TARGET(checkPartLists)
