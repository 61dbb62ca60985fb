#pragma once

#include <QString>
#include <vector>

#include "labeldoc/LabelDocument.h"

namespace varnook {

/// What the barcode name carries: the program ("Prg"), the list name ("List") or the list name
/// printed as the horizontal name ("Horz"). Stored as the 3rd character of "Tpe".
enum class BarcodeNameMode { Program, List, Horizontal };

/// One linear symbology of the barcode specification: option number, caption, symbology code.
struct LinearSymbology {
    int option;
    const char* caption;
    int code;
};
/// The linear symbologies offered, options 1 to 11 without 4: "3 of 9" is Code 39.
const std::vector<LinearSymbology>& linearSymbologies();
/// The symbology code that labels may carry for Code 39 under the name "3 of 9".
inline constexpr int kCode39OtherName = 13;
/// The option of a symbology code (13 is Code 39's); codes not in the list give option 1.
int symbologyOption(int code);

/// The choices of the Barcode Specifications window.
struct BarcodeChoice {
    bool twoD = false;
    BarcodeNameMode nameMode = BarcodeNameMode::Program;
    bool machineField = false;
    bool mirrorFlag = false;
    bool exclusions = false;
    bool dimensions = false;
    bool variablesAD = false;
    bool variablesEF = false;
    bool cncProgram = false;
    bool quelvar = false;
    int limit = 1;      ///< 2D program barcodes: how many symbols the program may take
    int symbology = 8;  ///< linear symbology code
    bool operator==(const BarcodeChoice&) const = default;
};

/// What the barcode window shares with the designer while the program runs (not stored in
/// labels).
struct BarcodeSession {
    int symbologyCode = 0;     ///< the last chosen linear symbology; 0 until one is chosen
    bool textCaption = false;  ///< whether sample barcodes show their text
    bool partBottom = false;   ///< adding part-bottom objects ("BA6", "PD6"): the ID_BCode6 tool
    QString objectToChange;    ///< the barcode object to change; empty when adding
};

/// The highest limit a 2D program set may have (two digits in "Lim").
inline constexpr int kMaxBarcodeLimit = 99;

/// One barcode object's stored specification.
struct BarcodeAttributes {
    QString tpe, itm, lim, cap;
    int seqNum = 0;  ///< 2D program barcodes: the symbol's number; 0 = none
    /// "Tpe=...;Itm=...;Lim=...;Cap=..." and, with a sequence number, ";SeqNum=n".
    QString text() const;
    bool operator==(const BarcodeAttributes&) const = default;
};

/// Which controls RefreshBarcodeOptions enables for a choice.
struct BarcodeOptionStates {
    bool linear = true, twoD = true;  ///< the type buttons (one is fixed when changing an object)
    bool machineField = true, mirrorFlag = true, exclusions = true, dimensions = true;
    bool variablesAD = true, variablesEF = true, cncProgram = true, quelvar = false;
    bool limit = true;
    int limitMaximum = kMaxBarcodeLimit;
    bool symbologies = true, textCaption = true;
};

/// The linear/2D type fixed by the code of an object to change ("BAR", "BA6" linear; "PDF", "PD6"
/// 2D); the choice is left as it is for other names.
void fixBarcodeType(BarcodeChoice& choice, const QString& objectToChange);

/// RefreshBarcodeOptions: the enabled controls. Data types 2 and 3 (Orvalis, Marlovex) offer no
/// exclusions and no program variables.
BarcodeOptionStates barcodeOptionStates(const BarcodeChoice& choice, int dataTypeCode,
                                        const QString& objectToChange);

/// The choice with everything the window does not offer cleared, and the limit held to what it
/// may be: a linear program set's limit is its size (1 + the extra barcodes).
BarcodeChoice effectiveChoice(const BarcodeChoice& choice, int dataTypeCode);

/// The barcodes OK writes, in order: a linear program name barcode and one more for each of
/// dimensions, variables A-D and E-F; one list or horizontal name barcode; or one 2D symbol per
/// sequence number 1 to the limit.
std::vector<BarcodeAttributes> barcodeSpecs(const BarcodeChoice& choice, int dataTypeCode);

/// The object code of new barcode objects: "BAR", "BA6" (part bottom), "PDF", "PD6".
QString barcodeObjectCode(bool twoD, bool partBottom);

/// The window's choices restored from an object to change: name mode and limit from its own
/// "Tpe" and "Lim", its symbology, and the ticks of its set (a linear object's neighbours of
/// the same code and the next three numbers; a 2D object's "Itm" bits, clear bits keeping the
/// box as it was).
BarcodeChoice choiceFromObject(const LabelDocument& label, const QString& name,
                               BarcodeChoice choice);

/// The specification one object gets when it is changed: its own part of the set. A linear
/// program barcode stays the program barcode (a dimensions or variables barcode stays what it
/// is), and a 2D program symbol keeps its own sequence number.
BarcodeAttributes changedObjectSpec(const LabelDocument& label, const QString& name,
                                    const BarcodeChoice& choice, int dataTypeCode);

}  // namespace varnook

namespace varnook {

struct ToolbarStyle;

/// OK when adding: one new object per barcode of barcodeSpecs, coded barcodeObjectCode, placed
/// one step apart from the label's top-left corner so that a set's members can be told apart.
/// Returns the new objects' names (the label is marked changed when there are any).
QStringList addBarcodeObjects(LabelDocument& label, const BarcodeChoice& choice, int dataTypeCode,
                              bool partBottom, const ToolbarStyle& style);

/// OK when changing: writes changedObjectSpec into the object (a symbol that stops being a
/// program symbol loses "SeqNum"). False when there is no such object.
bool changeBarcodeObject(LabelDocument& label, const QString& name, const BarcodeChoice& choice,
                         int dataTypeCode);

}  // namespace varnook
