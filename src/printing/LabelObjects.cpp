/*
 * Turns one compiled label object into drawing calls on a print surface, using the record, values
 * and job settings in the context. drawLabelObject chooses the branch by object code and calls
 * itself for the members of a group. Barcodes build a content string, encode it and lay it out on
 * the printer's dots; what fails goes to the context's error list, in some cases with a short note
 * printed in its place. The first symbol of a 2D set encodes the whole set into last2d, and the
 * later ones read theirs from it, so they must be drawn after it.
 */
#include "printing/LabelObjects.h"

#include <QFontMetricsF>
#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "barcode/BarcodeDots.h"
#include "barcode/Barcodes.h"
#include "base/Numbers.h"
#include "base/TextCodec.h"
#include "base/TwipsFont.h"
#include "cnc/DrawingContext.h"
#include "labeldoc/AttributeText.h"
#include "labeldoc/ObjectStyle.h"
#include "printing/PartDrawing.h"
#include "printing/PartDrawingsAhead.h"
#include "printing/Pdf417Ahead.h"
#include "printing/ProgramFiles.h"

namespace varnook {

namespace {

/// Prints a text at the object's top in its font, aligned in its box as the designer shows it;
/// of a long text only what can show on the paper.
void printTextAt(PrintSurface& s, const CompiledObject& o, const SurfaceFont& font, double x,
                 double y, const QString& text, double paperWidth) {
    // Font, alignment and position are set first because textOnPaper reads them and, for a long
    // centred text, rewrites alignment and x. Its result is ready before printText starts, so the
    // text prints with the changed values.
    s.font = font;
    s.textAlign = o.align;
    s.currentX = x + o.alignOffset;
    s.currentY = y;
    s.printText(textOnPaper(text, s.font, &s.textAlign, &s.currentX, paperWidth));
}

}  // namespace

// Texts up to kLongPrintedText come back whole, with align and x untouched. A longer one keeps its
// beginning when left-aligned, its end when right-aligned, and a middle slice when centred. For
// that slice align becomes LeftTop and x its left end, so the caller has to print with the values
// as they are after the call.
QString textOnPaper(const QString& text, const SurfaceFont& font, TextAlign* align, double* x,
                    double paperWidth) {
    const qsizetype n = text.size();
    if (n <= kLongPrintedText) return text;
    // Without a paper width 1000 inches are assumed, so a long text is still cut, by that distance
    // or by kMaxTextOnPaper.
    const double paper = paperWidth > 0 ? paperWidth : 1000 * kTwipsPerInch;
    const QFontMetricsF metrics(
        twipsFont(font.family, font.size, font.bold, font.italic, font.underline));
    // Past the edge by an inch and a twentieth: the metrics a page is drawn with differ from
    // these by a few per cent at most.
    const auto beyond = [](double room) { return room * 1.05 + kTwipsPerInch; };
    // True when a cut before index i would part a surrogate pair.
    const auto isHigh = [&](qsizetype i) {
        return i > 0 && i < n && text[i - 1].isHighSurrogate();
    };
    // The shortest prefix (or suffix) at least room wide, by lengths that double, each new
    // piece measured on its own: what is measured is what is kept.
    const auto reach = [&](double room, bool fromEnd) -> qsizetype {
        // The anchor lies on or past the edge the text runs towards, so nothing of it can show.
        if (room <= 0) return 0;
        const double limit = beyond(room);
        const qsizetype most = std::min(n, kMaxTextOnPaper);
        double width = 0;
        // Each round measures only what the last one had not: first kLongPrintedText characters,
        // then as many again, then twice as many. The result can therefore be longer than needed,
        // but the widths measured add up to the text kept.
        for (qsizetype length = 0, next = kLongPrintedText;; next = length * 2) {
            next = std::min(next, most);
            // This can take next one past most, which is why the end test below uses >= and the
            // result is held to n.
            if (isHigh(fromEnd ? n - next : next)) ++next;  // a character stays whole
            width += metrics.horizontalAdvance(fromEnd ? text.mid(n - next, next - length)
                                                       : text.mid(length, next - length));
            length = next;
            if (width >= limit || length >= most) return std::min(length, n);
        }
    };
    // Left-aligned text has the room from x to the right edge; right-aligned text ends at x and
    // has the room from the left edge up to it.
    if (*align == TextAlign::LeftTop) return text.left(reach(paper - *x, false));
    if (*align == TextAlign::RightTop) return text.right(reach(*x, true));

    // Centred: its width, in pieces, gives where it starts; what lies off the paper on either
    // side goes, and the rest is printed from the left at its place.
    constexpr qsizetype kPiece = 4096;
    std::vector<qsizetype> ends;
    std::vector<double> widths;  // of the text up to each end
    double width = 0;
    // Piece by piece, the running width gives the place of each piece's end without measuring one
    // huge string. A piece grows by one character rather than split a surrogate pair.
    for (qsizetype from = 0; from < n;) {
        qsizetype to = std::min(n, from + kPiece);
        if (isHigh(to)) ++to;
        width += metrics.horizontalAdvance(text.mid(from, to - from));
        ends.push_back(to);
        widths.push_back(width);
        from = to;
    }
    // Example: centred at 6000 on paper 12000 wide, a text of four pieces of 10000 twips starts at
    // -14000. The first piece ends at -4000, left of the edge at -1440, and is dropped, so the
    // slice starts at -4000. The right edge is 12000 * 1.05 + 1440 = 14040; the third piece ends
    // at 16000 and is the last one kept, unless kMaxTextOnPaper stops the loop sooner.
    const double start = *x - width / 2;
    qsizetype first = 0;  // the first character kept
    double firstAt = start;
    const double leftEdge = -kTwipsPerInch;
    for (size_t i = 0; i < ends.size() && start + widths[i] < leftEdge; ++i) {
        first = ends[i];
        firstAt = start + widths[i];
    }
    // If every piece lies left of the paper, last stays equal to first and the text comes back
    // empty.
    qsizetype last = first;
    const double rightEdge = beyond(paper);
    for (size_t i = 0; i < ends.size(); ++i) {
        if (ends[i] <= first) continue;
        last = ends[i];
        // The piece that reaches a limit is kept whole, so the slice may exceed kMaxTextOnPaper by
        // part of a piece.
        if (start + widths[i] >= rightEdge || last - first >= kMaxTextOnPaper) break;
    }
    *align = TextAlign::LeftTop;
    *x = firstAt;
    return text.mid(first, last - first);
}

// Chooses the content by the characters of tpe: the second must be '1', else there is no content
// at all. The third picks the layout: '1' a prefixed record built from the first character, '2' on
// the top face the name with length and width, and otherwise the list name.
std::optional<QString> linearBarcodeContent(const QString& tpe, const QString& itm,
                                            const QString& lim, bool face6, const PrintRecord& r,
                                            const LabelValues& v) {
    // A position past the end gives a null character, so short attribute strings match no case
    // instead of being read out of range.
    const auto at = [](const QString& text, int i) { return i < text.size() ? text[i] : QChar(); };
    if (at(tpe, 1) != QLatin1Char('1')) return std::nullopt;
    const QString program = face6 ? v.face6Program : v.topProgram;
    if (at(tpe, 2) == QLatin1Char('1')) {
        // With tpe "211", lim "3" and sizes 600, 400 and 18, the prefix is "%23" and the whole
        // content "%23600 400 18".
        QString content = QLatin1Char('%') + tpe.left(1) + lim.right(1);
        switch (at(tpe, 0).unicode()) {
            case '1': {
                content += program;
                const QString code = face6 ? v.face6FieldCode : v.fieldCode;
                // The second character of itm adds the first word of the field code ('1') or the
                // side letter ('2'); the third adds the exclusion text. A field code without a
                // space adds just the separator.
                if (at(itm, 1) == QLatin1Char('1')) {
                    const qsizetype space = code.indexOf(QLatin1Char(' '));
                    content +=
                        QLatin1Char(' ') + (space < 0 ? QString() : code.left(space).trimmed());
                } else if (at(itm, 1) == QLatin1Char('2')) {
                    content += QLatin1Char(' ') + (face6 ? v.face6SideLetter : v.topSideLetter);
                }
                if (at(itm, 2) == QLatin1Char('1')) content += QLatin1Char(' ') + v.exclusionText;
                break;
            }
            case '2':
                content += v.lengthText + QLatin1Char(' ') + v.widthText + QLatin1Char(' ') +
                           v.thicknessText;
                break;
            case '3':
                // The first four variables go here and the rest under case '4', so two barcodes
                // can carry the whole set between them.
                content += QStringList(r.variables.begin(), r.variables.begin() + 4)
                               .join(QLatin1Char(' '));
                break;
            case '4':
                content +=
                    QStringList(r.variables.begin() + 4, r.variables.end()).join(QLatin1Char(' '));
                break;
            default:
                break;
        }
        return content;
    }
    // The name up to its first dot is padded or cut to exactly 8 characters, which keeps what
    // follows at a fixed place. "DOOR1.NC" with 600 and 400 gives "DOOR1   1$A600 B400". For face
    // 6 the list name below is used instead.
    if (at(tpe, 2) == QLatin1Char('2') && !face6) {
        const QString name =
            program.section(QLatin1Char('.'), 0, 0).leftJustified(8, QLatin1Char(' '), true);
        return name + QStringLiteral("1$A") + v.lengthText + QStringLiteral(" B") + v.widthText;
    }
    return QStringLiteral("%00") + r.listName;
}

namespace {

/// A short note printed in an object's place: Arial 5, two lines 120 twips apart.
void printNote(PrintSurface& s, double x, double y, const QString& first,
               const QString& second = {}) {
    // The surface keeps this font, alignment and position afterwards; printTextAt sets its own for
    // each text.
    s.font = SurfaceFont{QStringLiteral("Arial"), 5};
    s.textAlign = TextAlign::LeftTop;
    s.currentX = x;
    s.currentY = y;
    s.printText(first);
    if (second.isEmpty()) return;
    s.currentY = y + 120;
    s.printText(second.left(kLongPrintedText));  // a record's value may be megabytes
}

// Checks run in a fixed order: a missing name is reported even for a barcode above the label, and
// only then does aboveLabel end the drawing. Size and encoding are checked last, for barcodes that
// would really print.
void drawLinearBarcode(const CompiledObject& b, double x, double y, LabelObjectContext& c) {
    const LabelObject& o = b.object;
    const bool face6 = b.face6;
    // Face 6 needs its own program name; on the top face either the program or the list name is
    // enough.
    const bool named =
        face6 ? !c.values.face6Program.trimmed().isEmpty()
              : !c.values.topProgram.trimmed().isEmpty() || !c.record.listName.trimmed().isEmpty();
    if (!named) {
        if (face6)
            c.errors.append(
                QStringLiteral("No CNC Program Name in Data file for Barcode. (Bottom)"));
        else if (b.programBarcode) {
            // suppressErrors silences only this message of the linear barcode; its other errors
            // are added regardless.
            if (!c.job.settings.suppressErrors)
                c.errors.append(QStringLiteral("No CNC Program Name in Data file for Barcode."));
        } else {
            c.errors.append(QStringLiteral("No List Name in Data file for Barcode."));
        }
        return;
    }
    if (b.aboveLabel) return;
    const std::optional<QString> content =
        linearBarcodeContent(b.tpe, b.itm, b.lim, face6, c.record, c.values);
    // The tpe asks for no linear content, so nothing prints and nothing is reported.
    if (!content) return;
    if (o.width <= 0 || o.height <= 0) {
        c.errors.append(QStringLiteral("Barcode %1 has no size on the label.").arg(o.name));
        return;
    }
    // Only the encoded text is put in upper case; the error and the note show the content as it
    // was composed.
    const BarcodeSymbol symbol = encodeLinearBarcode(b.symbology, content->toUpper().toLatin1());
    if (!symbol.ok()) {
        c.errors.append(QStringLiteral("Barcode %1 cannot carry \"%2\": %3")
                            .arg(o.name, *content, symbol.error));
        printNote(c.surface, x, y, QStringLiteral("Barcode cannot encode"), *content);
        return;
    }
    // The bars as rectangles on the printer's dots: whole dots a module, equal for equal modules.
    const QPointF grid = c.job.dotGridOrigin;
    // The box is moved onto the printer's grid for the layout and the bars are moved back
    // afterwards. At 203 dpi a dot is 1440 / 203, about 7.09 twips, so label coordinates seldom
    // fall on a dot by themselves.
    const DotLayout layout = dotLayout(
        symbol, QRectF(QPointF(x, y) + grid, QSizeF(o.width, o.height)), c.job.settings.printerDpi);
    c.surface.fillPath(linearBarsPath(symbol, layout, c.job.settings.pixelShave).translated(-grid),
                       Qt::black);
    // This collector and the verification below are optional; a null pointer means the job does
    // not gather them.
    if (c.job.smallModules) c.job.smallModules->add(o.name, o.width, symbol.moduleCount);
    if (c.job.verification)
        c.job.verification->check(
            o.name, symbol, b.symbology, layout, c.job.settings.pixelShave,
            QLatin1Char('"') + QString::fromLatin1(symbol.data) + QLatin1Char('"'));
}

}  // namespace

// Builds the bytes a 2D set carries. items is a set of bits, each adding a tagged part after the
// program name, and '!' ends the text. Items 5 (1 + 4) with program P1, field code AB and sizes
// 600, 400 and 18 give "P1^UAB^X600^Y400^Z18!". An empty result means that bit 32 asked for the
// program file and there were no bytes of it.
QByteArray pdf417Content(const QString& tpe, int items, bool face6, const PrintRecord& r,
                         const LabelValues& v, const QByteArray& programFile) {
    // A list barcode ignores items and the program file.
    if (tpe.mid(2, 1) != QLatin1String("1"))
        return encodeWindows1252(QStringLiteral("*%00") + r.listName + QStringLiteral("^*"));
    const QString program = face6 ? v.face6Program : v.topProgram;
    QString text = program;
    if (items & 1) text += QStringLiteral("^U") + (face6 ? v.face6FieldCode : v.fieldCode);
    if (items & 2) text += QStringLiteral("^V") + v.exclusionText;
    if (items & 4)
        text += QStringLiteral("^X") + v.lengthText + QStringLiteral("^Y") + v.widthText +
                QStringLiteral("^Z") + v.thicknessText;
    // arg() with several strings fills all places in one pass, so a "%2" inside a variable's own
    // text is printed as it stands.
    if (items & 8)
        text += QStringLiteral("^A%1^B%2^C%3^D%4")
                    .arg(r.variables[0], r.variables[1], r.variables[2], r.variables[3]);
    if (items & 16)
        text += QStringLiteral("^E%1^F%2^G%3^I%4")
                    .arg(r.variables[4], r.variables[5], r.variables[6], r.variables[7]);
    if (items & 64) text += QStringLiteral("^U") + (face6 ? v.face6SideLetter : v.topSideLetter);
    text += QLatin1Char('!');
    // The file's bytes follow the '!' unchanged, without passing through the text encoding.
    if (items & 32) {
        if (programFile.isEmpty()) return {};
        return encodeWindows1252(text) + programFile;
    }
    return encodeWindows1252(text);
}

namespace {

// Draws one symbol of a 2D set. The content is put together for each symbol, but encoded only for
// a list barcode or for sequence 1 of a program set; the other symbols take theirs from last2d by
// their sequence number. Errors about the program go through reportOnce, so a set of several
// symbols does not repeat them on one label.
void draw2dBarcode(const CompiledObject& b, double x, double y, LabelObjectContext& c) {
    const LabelObject& o = b.object;
    const bool face6 = b.face6;
    const QString program = (face6 ? c.values.face6Program : c.values.topProgram).trimmed();
    const bool named =
        face6 ? !program.isEmpty() : !program.isEmpty() || !c.record.listName.trimmed().isEmpty();
    if (!named) {
        // Suppressed errors leave the place blank: neither the note nor the error line appears.
        if (!c.job.settings.suppressErrors) {
            printNote(
                c.surface, x, y, QStringLiteral("CNC Program Name"),
                face6 ? QStringLiteral("Not Specified (F6)") : QStringLiteral("Not Specified"));
            c.errors.append(face6 ? QStringLiteral("CNC Program Name Not Specified   (Bottom)")
                                  : QStringLiteral("CNC Program Name Not Specified"));
        }
        return;
    }
    if (b.aboveLabel) return;
    const QString& tpe = b.tpe;
    const bool isProgram = b.programBarcode;
    const int items = b.items;
    const int seq = b.sequence;
    const int limit = b.limit;
    // The set's own errors (about its program), once for the label however many symbols it has.
    const auto reportOnce = [&c](const QString& error) {
        if (c.reported2dErrors.contains(error)) return;
        c.reported2dErrors.append(error);
        c.errors.append(error);
    };

    QByteArray file;
    bool tooLarge = false;  // decided from the file's size, without reading it
    if (isProgram && (items & 32)) {
        // Used only when the context brings no cache, in which case the file lookup lasts for this
        // one symbol.
        ProgramFileCache own(c.job.cncFolder, c.job.folderListMode, c.job.outputs);
        ProgramFileCache& programs = c.programs ? *c.programs : own;
        const ProgramFile& found = programs.find(program);
        if (found.refused)
            reportOnce(QStringLiteral("The program name \"%1\" leaves the CNC program folder.")
                           .arg(program));
        // The size of everything but the file, found by clearing bit 32: items 37 is measured as
        // items 5. Adding the file's size shows whether the set can hold it before any of it is
        // read.
        const qint64 before = pdf417Content(tpe, items & ~32, face6, c.record, c.values, {}).size();
        if (found.found() && before + found.size > pdf417ContentCapacity(limit)) {
            tooLarge = true;
        } else if (found.found()) {
            file = programs.bytes(program);
            // Checked after bytes(), because a read failure shows only once the contents have been
            // asked for.
            if (!found.error.isEmpty()) {
                printNote(c.surface, x, y, QStringLiteral("Program file"),
                          QStringLiteral("cannot be read."));
                reportOnce(found.error);
                return;
            }
        }
    }
    const QByteArray content =
        tooLarge ? QByteArray() : pdf417Content(tpe, items, face6, c.record, c.values, file);
    // tooLarge also leaves the content empty, but has its own message further down, so it must not
    // be reported here as a file not found.
    if (content.isEmpty() && !tooLarge) {
        printNote(c.surface, x, y, QStringLiteral("Gcode file for 2D Barcode"),
                  QStringLiteral("Not Found"));
        reportOnce(QStringLiteral("Gcode File for 2D Barcode Not Found: ") + program +
                   (face6 ? QStringLiteral("   (Bottom)") : QString()));
        return;
    }
    const JobSettings& settings = c.job.settings;
    // With a limit of 3, sequence 1 encodes up to three symbols here, and sequences 2 and 3 skip
    // this block and read last2d.
    if (!isProgram || seq == 1) {
        const int allowed = isProgram ? limit : 1;
        // The key holds what the encoding depends on: content, number of symbols allowed, aspect
        // and the settings' key. A change in one of them leads to a new encoding.
        const QByteArray key = content + '\0' + QByteArray::number(allowed) + ',' +
                               QByteArray::number(b.aspect) + ',' + settings.pdf417Key;
        // The cheapest source comes first: the last result under the same key, then a set encoded
        // ahead, and only then encoding on the spot.
        Pdf417Reuse* reuse = c.job.pdf417Reuse;
        if (tooLarge) {
            *c.last2d = Pdf417Encoding{};  // status 0: too large for the allocated symbols
        } else if (reuse && reuse->key == key) {
            *c.last2d = reuse->encoding;
        } else {
            if (!c.pdf417Sets || !c.pdf417Sets->encoding(key, content, allowed, b.aspect,
                                                         settings.preferences, *c.last2d))
                *c.last2d =
                    encodePdf417(pdf417Payload(content), allowed, b.aspect, settings.preferences);
            // Kept for the next label, so a run of labels with the same content encodes once.
            if (reuse) *reuse = {key, *c.last2d};
        }
    }

    const Pdf417Encoding& e = *c.last2d;
    const QString face =
        face6 ? QStringLiteral("Face 6 Program ") : QStringLiteral("Top Face Program ");
    if (e.status == 1) {
        // Example: limit 3 and an encoding of 2 symbols. Sequence 3 stays empty without a word,
        // while sequence 0 or 4 lies outside the allocated places and is reported below.
        const int slot = isProgram ? seq : 1;
        // Places up to the allocated number exist; those the program did not need stay empty.
        if (slot >= 1 && slot <= (isProgram ? limit : 1) &&
            slot > static_cast<int>(e.symbols.size()))
            return;
        if (slot < 1 || slot > static_cast<int>(e.symbols.size())) {
            c.errors.append(
                QStringLiteral("Expected elements missing from %1  File may be corrupted.  "
                               "%2 is symbol %3 of a set of %4.")
                    .arg(c.job.labelName, o.name)
                    .arg(seq)
                    .arg(e.symbols.size()));
            return;
        }
        if (o.width <= 0 || o.height <= 0) {
            c.errors.append(QStringLiteral("Barcode %1 has no size on the label.").arg(o.name));
            return;
        }
        // Slots count from 1, the symbols from 0.
        const BarcodeSymbol& symbol = e.symbols[static_cast<size_t>(slot - 1)];
        // Whole dots a module and a row, the corner on a dot.
        const QPointF grid = c.job.dotGridOrigin;
        const DotLayout layout =
            dotLayout(symbol, QRectF(QPointF(x, y) + grid, QSizeF(o.width, o.height)),
                      c.job.settings.printerDpi);
        const QRectF place = layout.drawnTwips().translated(-grid);
        // drawPicture takes its rectangle from these four values, so they are set before the call.
        c.surface.x1 = place.left();
        c.surface.y1 = place.top();
        c.surface.x2 = place.right();
        c.surface.y2 = place.bottom();
        // The job's image store is used when there is one; otherwise the image is built for this
        // symbol alone.
        c.surface.drawPicture(
            c.job.dotImages ? c.job.dotImages->image(symbol, layout, c.job.settings.pixelShave)
                            : std::make_shared<const QImage>(
                                  dotModuleImage(symbol, layout, c.job.settings.pixelShave)));
        if (c.job.smallModules) c.job.smallModules->add(o.name, o.width, symbol.modules.width());
        if (c.job.verification) {
            // Named by the content's text up to its end mark, not the program file's bytes.
            const qsizetype end = content.indexOf('!');
            // With '!' at index 12 the first 13 bytes are shown; without one among the first 60
            // bytes, those 60 are.
            QString shown = QLatin1Char('"') +
                            QString::fromLatin1(content.left(end >= 0 && end < 60 ? end + 1 : 60)) +
                            QLatin1Char('"');
            if (e.symbols.size() > 1)
                shown += QStringLiteral(", symbol %1 of %2").arg(slot).arg(e.symbols.size());
            c.job.verification->check(o.name, symbol, 0, layout, c.job.settings.pixelShave, shown);
        }
    } else if (e.status == -1) {
        printNote(c.surface, x, y, QStringLiteral("2D Bar-code Scale or"),
                  QStringLiteral("Resolution too high."));
        reportOnce(QStringLiteral("2D Bar-code Scale/Resolution too high. (") + face + program +
                   QLatin1Char(')'));
    } else {
        // A set found too large by its file size ends here too, since the cleared last2d has
        // status 0.
        printNote(c.surface, x, y, QStringLiteral("Program too Large"),
                  QStringLiteral("for allocated Barcodes."));
        reportOnce((face6 ? QStringLiteral("Program too Large for allocated Barcodes.  (")
                          : QStringLiteral("Program too Large for allocated Barcodes. (")) +
                   face + program + QLatin1Char(')'));
    }
}

}  // namespace

// Resolves the preferences once for a job. A resolution of 0 or less counts as unknown and is
// derived from pdfDpi.
JobSettings JobSettings::from(const Preferences& preferences, double printerDpi) {
    JobSettings s;
    s.printerDpi = printerDpi > 0 ? printerDpi : labelPrinterDpi(preferences.pdfDpi);
    s.pixelShave = pixelShaveDots(preferences.pdfPixShave);
    s.preferences = preferences;
    s.suppressErrors = preferences.suppressErrors;
    // Part of the key in draw2dBarcode, so symbols made under another ecl or pdfScale are not
    // reused.
    s.pdf417Key = preferences.ecl.toUtf8() + ',' + preferences.pdfScale.toUtf8();
    s.cupUnits = cupUnitsFrom(preferences.cupMode);
    s.holeSymbolSize = holeSymbolSizeFrom(preferences.drillSize);
    s.holeSymbolHollow = preferences.drillFill;
    return s;
}

QStringList SmallModules::lines() const {
    QStringList lines;
    for (const Small& s : small_)
        lines.append(smallModuleWarning(s.name, s.width, s.modules, dpi_));
    return lines;
}

// Counts the labels on which a field's value was cut, one entry for each combination of field,
// value and printed text. Counts are of labels, not of cuts: the same cut twice on one label adds
// 1.
void FieldCuts::add(int field, const QString& value, const QString& printed) {
    // Null characters part the pieces, so value "1" printed as "2" and value "12" printed as
    // nothing do not share a key.
    const QString key = QString::number(field) + QChar(0) + value + QChar(0) + printed;
    const auto found = index_.constFind(key);
    if (found == index_.constEnd()) {
        int& listed = listed_[field];
        if (listed >= kMostListedValues) {
            // A label that cuts everything would list every part: the rest are counted.
            Others& o = others_[field];
            // Several unlisted values of the field on one label still count as one label.
            if (o.lastLabel != label_) {
                o.lastLabel = label_;
                ++o.labels;
            }
            return;
        }
        ++listed;
        // The index is taken before push_back, when size() is the position the new entry will get.
        index_.insert(key, cuts_.size());
        cuts_.push_back({field, value, printed, 1, label_});
        return;
    }
    Cut& cut = cuts_[*found];
    // Comparing with the last label is enough as long as a label's cuts are added before the next
    // label begins.
    if (cut.lastLabel == label_) return;
    cut.lastLabel = label_;
    ++cut.labels;
}

QStringList FieldCuts::lines(const LabelDocument& label) const {
    // The label's own name for the field, or "Field 4" when the name is empty or just a backquote.
    const auto caption = [&label](int field) {
        const QString name = label
                                 .attribString(QLatin1String(LabelDocument::kLabName),
                                               QStringLiteral("Fld%1").arg(field))
                                 .trimmed();
        return name.isEmpty() || name == QLatin1String("`") ? QStringLiteral("Field %1").arg(field)
                                                            : name;
    };
    const auto labels = [](int n) {
        return n == 1 ? QStringLiteral("1 label") : QStringLiteral("%1 labels").arg(n);
    };
    // A huge field is named by its beginning.
    const auto shown = [](const QString& text) {
        constexpr qsizetype kShown = 80;
        return text.size() > kShown ? text.left(kShown) + QChar(0x2026) : text;
    };
    // Entries are stored in the order cuts happened, with fields mixed; collecting the fields
    // first lets each one's lines follow each other, with its line for unlisted values last.
    QList<int> fields;  // in the order first met; each field's lines together
    for (const Cut& cut : cuts_)
        if (!fields.contains(cut.field)) fields.append(cut.field);
    QStringList out;
    for (const int field : fields) {
        const QString name = caption(field);
        for (const Cut& cut : cuts_)
            if (cut.field == field)
                out.append(QStringLiteral("%1 cut on %2: %3 printed as %4")
                               .arg(name, labels(cut.labels), shown(cut.value),
                                    cut.printed.isEmpty() ? QStringLiteral("nothing")
                                                          : shown(cut.printed)));
        if (const auto o = others_.constFind(field); o != others_.constEnd())
            out.append(QStringLiteral("%1 cut on %2 more, with other values")
                           .arg(name, labels(o->labels)));
    }
    return out;
}

QString fitFieldText(const QString& text, const QString& family, double size, bool bold,
                     double width) {
    // Dropping the last character until the text is narrower than the box ends at the longest
    // prefix that fits. A longer prefix is never narrower, so that prefix is found by doubling
    // from the start and then halving: a field of a megabyte costs a few dozen measurements of
    // the prefixes near the box's width, not one of the whole text per character.
    return fitFieldText(text, QFontMetricsF(twipsFont(family, size, bold, false, false)), width);
}

// Returns the longest beginning of text narrower than width less kFieldPrintMargin. It is empty
// when not even one character fits, and never longer than kMaxTextOnPaper, even if more would fit.
QString fitFieldText(const QString& text, const QFontMetricsF& metrics, double width) {
    const double limit = width - kFieldPrintMargin;
    const auto fits = [&](qsizetype length) {
        return metrics.horizontalAdvance(text.left(length)) < limit;
    };
    // A long field is never measured whole: only characters without width could fit more than
    // a page shows into a box, and the page shows no more of them.
    const qsizetype n = std::min(text.size(), kMaxTextOnPaper);
    if (n == 0 || fits(n)) return text.left(n);
    // From here on fitting is a length that fits (or 0) and tooWide one that does not; n was just
    // measured as too wide.
    qsizetype fitting = 0, tooWide = n;  // the empty text ends the cutting whatever its width
    // Example: n is 100 and 37 characters fit. Lengths 1 to 32 fit and 64 does not, so the answer
    // lies from 32 up to 63. Halving tries 48, 40, 36, 38 and 37, and ends with fitting 37 and
    // tooWide 38.
    for (qsizetype length = 1; length < n; length *= 2) {
        if (!fits(length)) {
            tooWide = length;
            break;
        }
        fitting = length;
    }
    while (tooWide - fitting > 1) {
        const qsizetype middle = fitting + (tooWide - fitting) / 2;
        (fits(middle) ? fitting : tooWide) = middle;
    }
    return text.left(fitting);
}

void drawLabelObject(const CompiledObject& o, double x, double y, LabelObjectContext& c) {
    PrintSurface& s = c.surface;
    // The object drawn before may have left another alignment on the surface.
    s.textAlign = TextAlign::LeftTop;
    // Groups pass as well, because their members may include part drawings.
    if (c.drawingsAhead && c.drawingsAhead->recorder && o.code != ObjectCode::PartDrawing &&
        o.code != ObjectCode::Group)
        return;  // only the part drawings are drawn ahead
    // These codes come before the aboveLabel test: shapes are drawn regardless of it, and barcodes
    // apply it themselves after checking for a name.
    switch (o.code) {
        case ObjectCode::Shape:
            if (!o.figure) return;
            s.x1 = x;
            s.y1 = y;
            s.x2 = x + o.object.width;
            s.y2 = y + o.object.height;
            s.brushStyle = BrushStyle::Hollow;
            s.drawFigure(*o.figure);
            return;
        case ObjectCode::LinearBarcode:
            drawLinearBarcode(o, x, y, c);
            return;
        case ObjectCode::Pdf417:
            // Without a place for the encoded set no 2D symbol can be drawn.
            if (c.last2d) draw2dBarcode(o, x, y, c);
            return;
        default:
            break;
    }
    if (o.aboveLabel) return;
    // Arial replaces the object's font only inside a group, and only when the job asks for it.
    const bool arial = c.inGroup && c.job.groupTextInArial;
    const SurfaceFont& font = arial ? o.arialFont : o.font;
    switch (o.code) {
        case ObjectCode::Picture:
        case ObjectCode::DataPicture:
            drawPictureObject(o, x, y, c);
            return;
        case ObjectCode::CupTable:
            drawCupTableObject(o, x, y, c);
            return;
        case ObjectCode::PartDrawing:
            drawPartIcon(o.object, x, y, c, o.face6);
            return;
        case ObjectCode::Text:
            printTextAt(s, o, font, x, y, o.object.data, c.job.paperWidth);
            return;
        case ObjectCode::DataField: {
            // A field number beyond the table's columns prints nothing and reports nothing.
            if (!c.job.table || o.field > c.job.table->fieldCount()) return;
            const QString field = c.job.table->field(c.record.row, o.field).trimmed();
            // The text is measured in the font it will be printed in: Arial metrics are made here,
            // the object's own come with the compiled object.
            QString text = arial ? fitFieldText(field, QStringLiteral("Arial"), o.fitSize,
                                                o.fitBold, o.object.width)
                                 : fitFieldText(field, *o.fitMetrics, o.object.width);
            // Compared with the trimmed field, so blanks at its ends do not count as a cut, and
            // before the stars below change the length.
            if (c.job.fieldCuts && text.size() < field.size())
                c.job.fieldCuts->add(o.field, field, text);
            // Added after the fitting so that neither star can be cut off. In Arial the text is
            // not a barcode and gets none.
            if (o.code39Font && !arial)
                text =
                    QLatin1Char('*') + text + QLatin1Char('*');  // start and stop of a Code 39 font
            printTextAt(s, o, font, x, y, text, c.job.paperWidth);
            return;
        }
        case ObjectCode::MachineField:
            printTextAt(s, o, font, x, y, c.values.fieldCode.left(3), c.job.paperWidth);
            return;
        case ObjectCode::Date:
            // The job's time, not the clock's, so labels printed over several minutes agree.
            printTextAt(s, o, font, x, y, c.job.now.date().toString(QStringLiteral("MM-dd-yyyy")),
                        c.job.paperWidth);
            return;
        case ObjectCode::Time:
            printTextAt(s, o, font, x, y, c.job.now.time().toString(QStringLiteral("HH:mm:ss")),
                        c.job.paperWidth);
            return;
        case ObjectCode::Group:
            for (const CompiledObject& member : o.members) {
                // The earlier value is put back after each member, so a nested group does not end
                // the outer one's state. Offsets add up: a group at (1000, 500) draws a member
                // with offset (200, 100) at (1200, 600).
                const bool wasInGroup = std::exchange(c.inGroup, true);
                drawLabelObject(member, x + member.groupOffset.x(), y + member.groupOffset.y(), c);
                c.inGroup = wasInGroup;
            }
            return;
        default:
            return;
    }
}

// Compiles the object anew on each call, which suits a single drawing of an object that may have
// been edited since the last one.
void drawLabelObject(const LabelDocument& label, const LabelObject& object, double x, double y,
                     LabelObjectContext& c) {
    drawLabelObject(compileObject(label, object, c.job.pictureFolder), x, y, c);
}

}  // namespace varnook
