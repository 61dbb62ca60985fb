#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cnc/DrawingContext.h"
#include "cnc/SpindleTable.h"

namespace varnook {

/// Holes one row or one spindle group of a G-code program may make; more is cut off with an
/// error line, so a count or pitch that would never end cannot hang or flood a job.
inline constexpr int kGcodeHolesPerBlock = 10000;
/// Spindles a tool word may name (two digits each): a longer word is cut with an error line, so
/// that a drilling never walks more than the machine's spindles.
inline constexpr int kGcodeToolSpindles = 80;

/// ReadGcodeValue: the value of a word from the text after its letter. A plain number is read as
/// it stands; "=" starts an expression (up to the first space) whose letters A to S are the
/// program variables. Empty text gives 0. Nothing (a fault) when the arithmetic fails or the value
/// is beyond single precision: the word then keeps the value it had.
std::optional<float> readGcodeValue(std::string_view text,
                                    const std::array<float, DrawingContext::kVariables>& variables);

/// Lines of a program, split at CR LF, LF or CR.
template <typename F>
void forEachProgramLine(std::string_view text, F&& line) {
    size_t start = 0;
    const size_t n = text.size();
    for (size_t i = 0; i < n; ++i) {
        const char c = text[i];
        if (c != '\r' && c != '\n') continue;
        line(text.substr(start, i - start));
        if (c == '\r' && i + 1 < n && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < n) line(text.substr(start));
}

/// One line of a G-code program as the reader takes it apart, before anything is drawn.
struct GcodeLine {
    /// The line with every "E"/"e" turned into "c" and a leading "!" into "G150() ".
    std::string text;
    /// The same with comments "( ... )" blanked: the text words are read from. A line whose
    /// first character (after blanks) is "*" (a cup line) has no words at all.
    std::string words;

    /// Where the letter's word starts (the text after the letter), or npos.
    size_t wordAt(char letter) const { return words.find(letter); }

    /// The tool text of the line: the spindle numbers after a "T", with a "NN|MM" range expanded.
    /// Nothing when the line names no tool.
    std::optional<std::string> toolText() const;
    /// The G numbers of the line in the order they are handled: every further "G" followed by a
    /// digit, space or punctuation first, left to right, then the line's first G. A G that is not
    /// followed by a whole number is left out.
    std::vector<int> gNumbers() const;
    /// The variable text of a G150 line: the text after the first ")" with "!" put before every D
    /// and E; empty when shorter than two characters.
    std::string variableText() const;
};

/// Takes a line of a program apart (see GcodeLine).
GcodeLine splitGcodeLine(std::string_view line);

/// Expands the first "NN|MM" range of a tool text into every two-digit number from NN to MM.
std::string expandSpindleRange(std::string_view tool);

/// What a G-code drawing is given besides the program text.
struct GcodeProgram {
    QString name;                            ///< the program name, for messages
    bool mirror = false;                     ///< the part is drawn from its other face
    const SpindleTable* spindles = nullptr;  ///< the CNC folder's spindle offsets; none: all zero
    bool suppressErrors = false;             ///< " Suppress F6 Errors": no "No Gcode Filename" line
};

/// ReadGcodeProgram: draws a G-code program into the drawing box that the context was given
/// (DrawingContext::beginDrawing). Every step is drawn at once; the reader's own state lives for
/// this one call. The program variables are the context's and keep what the program sets. A
/// program without a size header is drawn in the box set up from the part's size when it is
/// known, else nothing is drawn; either way an error line names the program. Nothing is drawn
/// outside the box (beyond the width of the origin marker), and the drawing stops when the
/// label's figures are spent (DrawingContext::cutShort). Messages go to errors.
void readGcodeProgram(DrawingContext& context, const GcodeProgram& program, const QByteArray& text,
                      QStringList& errors);

}  // namespace varnook
