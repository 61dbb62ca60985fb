#include "cnc/DrawingContext.h"
#include "cnc/GcodeReader.h"
#include "printing/PartDrawing.h"

namespace varnook {

void drawGcodeDrawing(const PartDrawingRequest& request) {
    const LabelObjectContext& c = request.label;
    GcodeProgram program;
    program.name = request.programName;
    program.mirror = request.mirrored;
    program.spindles = c.job.spindles;
    program.suppressErrors = c.job.settings.suppressErrors;
    // The bytes of the file that was found (".CNC" appended or not), read once per label.
    const QByteArray bytes = c.programs ? c.programs->drawingProgramBytes(request.programName)
                                        : request.programText.toString().toLatin1();
    readGcodeProgram(request.context, program, bytes, request.errors);
}

}  // namespace varnook
