/*
 * Draws a label's part drawing from its CNC program, either straight onto the label's surface or
 * as a recording to be replayed. drawPartIcon picks the route: it replays what was drawn ahead,
 * reuses a drawing from the job's memo, records a new one or draws in place. Where a program has
 * to be run, drawPartIconNow calls drawProgram, which gets the file, tests its text with
 * programKind and acts on the kind found. Program variables and the figure count carry over from
 * one drawing of the label to the next, so every route has to hand them on through the label's
 * DrawingContext.
 */
#include "printing/PartDrawing.h"

#include <optional>

#include "base/Numbers.h"
#include "base/TextCodec.h"
#include "cnc/DrawingContext.h"
#include "cnc/TcnReader.h"
#include "printing/PartDrawingsAhead.h"

namespace varnook {

namespace {

// The mark must lie whole inside the window: "::SIDE=" has 7 characters, so it is found only when
// it starts at index 493 or before.
constexpr qsizetype kTcnMarkWindow = 500;

// Cuts spaces only, not tabs; a name of nothing but spaces becomes empty. The memo key, the file
// look-up and the messages use names cut this way, so they agree.
QString trimmedRight(const QString& text) {
    qsizetype end = text.size();
    while (end > 0 && text[end - 1] == QLatin1Char(' ')) --end;
    return text.left(end);
}

/// A short note in the drawing's place: Arial 5, two lines 120 twips apart.
void printNote(PrintSurface& s, double x, double y, const QString& first, const QString& second) {
    s.font = SurfaceFont{QStringLiteral("Arial"), 5};
    s.textAlign = TextAlign::LeftTop;
    s.currentX = x;
    s.currentY = y;
    s.printText(first);
    // Counted from y, so the second line's height does not depend on where the first print left
    // currentY.
    s.currentY = y + 120;
    s.printText(second);
}

}  // namespace

ProgramKind programKind(QStringView text) {
    qsizetype lineEnd = 0;
    while (lineEnd < text.size() && text[lineEnd] != QLatin1Char('\r') &&
           text[lineEnd] != QLatin1Char('\n'))
        ++lineEnd;
    // A text that begins with a line break has an empty first line: it cannot be G-code, but may
    // still be TCN.
    const QStringView first = text.left(lineEnd);
    // The second piece of the first line split at G, X, Y, Z and T.
    qsizetype start = -1;
    // The first of these letters decides, capitals only. In "N10G70X5" the G at index 3 sets start
    // to 4, the X ends the piece at 6, and "70" means G-code; "X5G70" gives 5 and goes on to the
    // TCN test.
    for (qsizetype i = 0; i < first.size(); ++i) {
        const QChar c = first[i];
        if (c == QLatin1Char('G') || c == QLatin1Char('X') || c == QLatin1Char('Y') ||
            c == QLatin1Char('Z') || c == QLatin1Char('T')) {
            start = i + 1;
            break;
        }
    }
    if (start >= 0) {
        qsizetype end = start;
        while (end < first.size() && !QStringView(u"GXYZT").contains(first[end])) ++end;
        const double number = leadingNumber(first.mid(start, end - start).toString());
        if (number == 71 || number == 70) return ProgramKind::Gcode;
    }
    if (text.left(kTcnMarkWindow).contains(QLatin1String("::SIDE="), Qt::CaseInsensitive))
        return ProgramKind::Tcn;
    return ProgramKind::None;
}

namespace {

void drawPartIconNow(const LabelObject& o, double x, double y, LabelObjectContext& c, bool face6);

/// What an object's drawing depends on for this label. Reads the program file, which the label
/// reads once whoever asks first.
PartDrawingKey drawingKey(const LabelObject& o, double x, double y, const LabelObjectContext& c,
                          bool face6) {
    PartDrawingKey k;
    k.x = x;
    k.y = y;
    k.width = o.width;
    k.height = o.height;
    k.face6 = face6;
    k.name = trimmedRight(face6 ? c.values.face6Program : c.values.topProgram);
    k.mirrored = face6 ? c.values.face6Mirrored : c.values.topMirrored;
    k.length = c.record.length;
    k.partWidth = c.record.width;
    k.edging = c.record.edging;
    // The variables as they stand before the drawing, because an earlier program on the label may
    // have set them; the recording stores them as they stand afterwards.
    k.variables = c.drawing->programVariables;
    const ProgramFile& found = c.programs->findDrawingProgram(k.name);
    k.path = found.path;
    k.refused = found.refused;
    if (found.found() && !found.refused) k.bytes = c.programs->drawingProgramBytes(k.name);
    // Copied after the bytes are asked for: found is a reference, so an error noted during that
    // read gets into the key too.
    k.error = found.error;
    return k;
}

/// The same label drawn on another surface with another drawing context.
LabelObjectContext onSurface(const LabelObjectContext& c, PrintSurface& surface,
                             DrawingContext& drawing) {
    // Members not named here take their defaults, so drawingsAhead is null in the copy. The errors
    // still go to the label's own list.
    return LabelObjectContext{.job = c.job,
                              .surface = surface,
                              .record = c.record,
                              .values = c.values,
                              .errors = c.errors,
                              .last2d = c.last2d,
                              .programs = c.programs,
                              .drawing = &drawing};
}

}  // namespace

void drawPartIcon(const LabelObject& o, double x, double y, LabelObjectContext& c, bool face6) {
    // Tested before the replay, so an object passed over here uses up none of the drawings made
    // ahead; the recording pass makes the same test, which keeps the two in step.
    if (o.y < -99 || !c.drawing) return;
    LabelDrawings* ahead = c.drawingsAhead;
    if (ahead && !ahead->recorder) {
        if (ahead->replayNext(c.surface, c.errors, *c.drawing)) return;
        ahead = nullptr;  // the label drew differently ahead: draw the rest here
        c.drawingsAhead = nullptr;
    }
    // The key is built through c.programs, so without that cache the memo is not used.
    PartDrawingMemo* memo = c.programs ? c.job.drawingMemo : nullptr;
    std::optional<PartDrawingKey> key;
    bool keep = false;
    if (memo) {
        key = drawingKey(o, x, y, c, face6);
        // The figures left are handed over separately, because the key does not hold how much of
        // the label's limit is already used.
        if (const AheadDrawing* kept = memo->find(*key, c.drawing->figuresLeft())) {
            memo->worthKeeping(*key);
            if (ahead) {
                ahead->drawings.push_back(*kept);
                // No program runs on a hit, so its effects on the context are applied by hand for
                // the label's next drawing.
                c.drawing->programVariables = kept->variables;
                c.drawing->addFigures(kept->figures);
            } else {
                replayDrawing(*kept, c.surface, c.errors, *c.drawing);
            }
            return;
        }
        keep = memo->worthKeeping(*key);
    }
    if (!ahead && !keep) {
        drawPartIconNow(o, x, y, c, face6);
        return;
    }
    // Recorded: drawn ahead for the job's thread, or kept to be put down again.
    CallRecorder ownRecorder;
    DrawingContext ownContext(ownRecorder);
    std::optional<LabelObjectContext> recording;
    if (!ahead) {
        ownContext.holeSymbolSize = c.drawing->holeSymbolSize;
        ownContext.holeSymbolHollow = c.drawing->holeSymbolHollow;
        ownContext.programVariables = c.drawing->programVariables;
        ownContext.addFigures(c.drawing->figuresAttempted());  // the label's figures go on counting
        recording.emplace(onSurface(c, ownRecorder, ownContext));
    }
    CallRecorder& recorder = ahead ? *ahead->recorder : ownRecorder;
    DrawingContext& drawingContext = ahead ? *c.drawing : ownContext;
    // The count already includes the label's earlier figures, so only the difference belongs to
    // this drawing: 120 before and 150 after store 30.
    const int figuresBefore = drawingContext.figuresAttempted();
    recorder.begin();
    const qsizetype errorsBefore = c.errors.size();
    drawPartIconNow(o, x, y, ahead ? c : *recording, face6);
    AheadDrawing drawn = recorder.take();
    drawn.errors = c.errors.mid(errorsBefore);
    drawn.variables = drawingContext.programVariables;
    drawn.figures = drawingContext.figuresAttempted() - figuresBefore;
    drawn.cutShort = drawingContext.cutShort();
    // Has to come before the push_back below, which moves drawn away.
    if (keep) memo->keep(std::move(*key), drawn);
    if (ahead) {
        ahead->drawings.push_back(std::move(drawn));
    } else {
        // With 2 errors before and 3 after, the third was copied into drawn and is cut off here;
        // otherwise the replay would list it twice.
        c.errors.resize(errorsBefore);  // they come again with the drawing
        replayDrawing(drawn, c.surface, c.errors, *c.drawing);
    }
}

namespace {

void drawProgram(const LabelObject& o, double x, double y, LabelObjectContext& c, bool face6);

/// Draws in place; a drawing that met the label's figure limit says so once.
void drawPartIconNow(const LabelObject& o, double x, double y, LabelObjectContext& c, bool face6) {
    drawProgram(o, x, y, c, face6);
    // Asked out here so that the check is made whichever way drawProgram returns.
    if (c.drawing->cutShort())
        c.errors.append(DrawingContext::cutShortMessage(
            trimmedRight(face6 ? c.values.face6Program : c.values.topProgram)));
}

void drawProgram(const LabelObject& o, double x, double y, LabelObjectContext& c, bool face6) {
    DrawingContext& dc = *c.drawing;
    const QString name = trimmedRight(face6 ? c.values.face6Program : c.values.topProgram);
    const bool mirrored = face6 ? c.values.face6Mirrored : c.values.topMirrored;
    dc.partLength = c.record.length;
    dc.partWidth = c.record.width;
    dc.edgeBandFlags = c.record.edging;
    dc.beginDrawing(static_cast<float>(x), static_cast<float>(y), static_cast<float>(o.width),
                    static_cast<float>(o.height), mirrored);
    dc.mirrorDrawing = mirrored;

    // Stands in when the context brings no cache; it must live as long as found and bytes, which
    // are references.
    ProgramFileCache own(c.job.cncFolder, c.job.folderListMode, c.job.outputs);
    ProgramFileCache& programs = c.programs ? *c.programs : own;
    const ProgramFile& found = programs.findDrawingProgram(name);
    ProgramKind kind = ProgramKind::None;
    QString text;
    if (found.refused) {
        c.errors.append(
            QStringLiteral("The program name \"%1\" leaves the CNC program folder.").arg(name));
    } else if (found.found()) {
        const QByteArray& bytes = programs.drawingProgramBytes(name);
        if (!found.error.isEmpty()) {
            dc.setUpDrawingBox(dc.partLength, dc.partWidth, mirrored);
            if (!dc.boxIsEmpty())
                printNote(c.surface, x, y, QStringLiteral("Program file"),
                          QStringLiteral("cannot be read."));
            c.errors.append(found.error);
            // Leaves before the switch, so an unreadable file is not also reported as not found.
            return;
        }
        text = decodeText(bytes);
        kind = programKind(text);
    }

    switch (kind) {
        case ProgramKind::Gcode:
            // The request holds only a view of text, so the reader may use it during this call but
            // not keep it.
            drawGcodeDrawing(
                PartDrawingRequest{dc, c, name, found.path, text, mirrored, face6, c.errors});
            break;
        case ProgramKind::Tcn:
            dc.setUpDrawingBox(dc.partLength, dc.partWidth, mirrored);
            if (!dc.boxIsEmpty()) drawTcnProgram(dc, text, name, &c.errors);
            break;
        case ProgramKind::None: {
            // A missing, a refused and an unrecognised program all end here. A 500 by 300 part
            // gives 150000 and gets its box; with either size 0 there is no box, and the message
            // drops its "Border Created" part.
            const bool sized = dc.partWidth * dc.partLength > 0;
            if (sized) dc.setUpDrawingBox(dc.partLength, dc.partWidth, mirrored);
            c.errors.append((sized ? QStringLiteral("  Border Created but ") : QString()) +
                            QStringLiteral("Proper Program File Not Found for: ") + name +
                            QStringLiteral("   (Check Path)"));
            break;
        }
    }
}

}  // namespace

}  // namespace varnook
