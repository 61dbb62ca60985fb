#include "cnc/DrawingContext.h"
#include "printing/PartDrawing.h"

namespace varnook {

void drawGcodeDrawing(const PartDrawingRequest& request) {
    DrawingContext& dc = request.context;
    dc.setUpDrawingBox(dc.partLength, dc.partWidth, request.mirrored);
}

}  // namespace varnook
