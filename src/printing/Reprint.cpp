/*
 * Changes a print job's settings in place so that a label fills its page.
 */
#include "printing/Reprint.h"

namespace varnook {

void printLabelsAlone(PrintJobInput& input) {
    PageLayoutValues& page = input.labelSettings.page;
    // Label sizes are in twips, 1440 to the inch: 5760 becomes 4.
    page.pageWidth = static_cast<float>(input.label.pageWidth() / 1440.0);
    page.pageHeight = static_cast<float>(input.label.pageHeight() / 1440.0);
    page.top = page.left = 0;
    page.labelWidth = page.pageWidth;
    page.labelHeight = page.pageHeight;
    page.vSpace = page.hSpace = 0;
    // Computed from page, so it must follow the changes above.
    input.labelSettings.positions = computeLabelPositions(page);
    input.labelSettings.labelsPerPage = 1;
    input.preferences.header = false;
    input.printerOffset = {};
}

}  // namespace varnook
