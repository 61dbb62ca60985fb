#pragma once

#include "printing/PrintJob.h"

namespace varnook {

/// Puts each label on a page of its own, the label's size, with no page header and no printer
/// offset: a picture of one label (a reprint's preview).
void printLabelsAlone(PrintJobInput& input);

}  // namespace varnook
