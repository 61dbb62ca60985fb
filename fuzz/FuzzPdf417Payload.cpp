// libFuzzer target: the 2D barcode payload that `varnook decode` reads. Build and run with
// scripts/fuzz.
#include "FuzzMain.h"

FUZZ_TARGET(checkPdf417Payload)
