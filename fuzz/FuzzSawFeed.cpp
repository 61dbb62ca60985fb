// libFuzzer target: the saw feed's record splitter and label-printer job reduction. Build and run
// with scripts/fuzz.
#include "FuzzMain.h"

FUZZ_TARGET(checkSawFeed)
