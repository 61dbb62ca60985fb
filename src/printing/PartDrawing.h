#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include "printing/LabelObjects.h"

namespace varnook {

class DrawingContext;

/// ProgramFileKind's answer, from a program's text.
enum class ProgramKind { None = 0, Gcode = 1, Tcn = 2 };

/// The kind of a program from its text: a first line whose number after the first of the letters
/// G, X, Y, Z, T is 71 (millimetres) or 70 (inches) is G-code; "::SIDE=" (any case) in the first
/// 500 characters makes a TCN program; anything else is no known kind.
ProgramKind programKind(QStringView text);

/// What a program reader gets to draw one part drawing.
struct PartDrawingRequest {
    DrawingContext& context;  ///< box, mirror state and part set; the label's program variables
    const LabelObjectContext& label;  ///< the label being drawn, its record and values
    QString programName;              ///< trailing spaces removed
    QString programPath;              ///< the file found
    QStringView programText;          ///< its text
    bool mirrored = false;
    bool face6 = false;
    QStringList& errors;  ///< the print error list
};

/// DrawPartIcon for an "ICN" (top face) or "IC6" (face 6) object: finds the part's program (the
/// file read once per label), draws it into the object's box by its kind, and reports a program
/// that is missing, refused or unreadable on the error list, drawing the part's outline when its
/// size is known. Never fails the job.
void drawPartIcon(const LabelObject& object, double x, double y, LabelObjectContext& c, bool face6);

/// The G-code reader's part of a part drawing: the program file's bytes go to readGcodeProgram,
/// which draws them through the request's drawing context.
void drawGcodeDrawing(const PartDrawingRequest& request);

}  // namespace varnook
