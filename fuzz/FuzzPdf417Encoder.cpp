// libFuzzer target: our PDF417 encoder against zint's, symbol for symbol. Build and run with
// scripts/fuzz.
#include "FuzzMain.h"

FUZZ_TARGET(checkPdf417Encoder)
