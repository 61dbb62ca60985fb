#pragma once

#include <QFontMetricsF>
#include <QPointF>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "labeldoc/LabelDocument.h"
#include "surface/PrintSurface.h"

namespace varnook {

/// The routine that prints an object, from the first three letters of its name.
enum class ObjectCode : std::uint8_t {
    None,           ///< printed by no routine (the label's own attributes, unknown codes)
    Text,           ///< "TXT": its text
    DataField,      ///< "DAT": a field of the part list, cut to its box
    MachineField,   ///< "FLD": the machine field code
    Date,           ///< "DTE"
    Time,           ///< "TIM"
    Shape,          ///< "GEO": line, rectangle or ellipse by its name
    LinearBarcode,  ///< "BAR", "BA6"
    Pdf417,         ///< "PDF", "PD6"
    Picture,        ///< "IMG": a fixed picture
    DataPicture,    ///< "GPH", "GP6": the picture the part data names
    CupTable,       ///< "CUP", "CU6"
    PartDrawing,    ///< "ICN", "IC6"
    Group,          ///< "GRP": its members where they stood in it
};

/// The code of an object's name; face6 tells the face-6 variants ("BA6", "PD6", "GP6", "CU6",
/// "IC6").
ObjectCode objectCodeOf(const QString& name, bool* face6 = nullptr);

/// One object with everything its routine reads from the label parsed once: the kind, fonts,
/// alignment, barcode specification, picture path and group members. What stays to be done per
/// label is the data and the drawing.
struct CompiledObject {
    LabelObject object;  ///< as placed (a group's member at its place in the group)
    ObjectCode code = ObjectCode::None;
    bool face6 = false;
    bool aboveLabel = false;  ///< y < -99: drawn only by shapes, and barcodes for their errors

    // Texts: TXT, DAT, FLD, DTE, TIM.
    SurfaceFont font;  ///< family (Arial when none), size (10 when none), bold, italic, underline
    SurfaceFont arialFont;  ///< the same in Arial: a group member's text with Shift held on Preview
    TextAlign align = TextAlign::LeftTop;
    double alignOffset = 0;  ///< where the aligned text starts, from the object's left

    // Data fields.
    int field = 0;            ///< "FldNumb"
    bool code39Font = false;  ///< a "3 of 9" font, which needs its start and stop stars
    QString fitFamily;        ///< the font the field is cut to its box in
    double fitSize = 0;
    bool fitBold = false;
    std::optional<QFontMetricsF> fitMetrics;  ///< of fitFamily, fitSize, fitBold

    // Shapes.
    std::optional<Figure> figure;

    // Barcodes: "Tpe", "Itm", "Lim" (trimmed), and what they say.
    QString tpe, itm, lim;
    int symbology = 8;                       ///< linear: digits 4 and 5 of "Tpe"; 0 is 8
    bool programBarcode = false;             ///< the third digit of "Tpe" is 1: a program's barcode
    int items = 0, limit = 0, sequence = 0;  ///< 2D: "Itm", "Lim", "SeqNum"
    double aspect = 1;                       ///< 2D: width over height

    // Pictures.
    QString picturePath;    ///< IMG: the file found (empty: none)
    QString pictureFolder;  ///< GPH, GP6: "Path", put before the graphic name

    // Groups.
    std::vector<CompiledObject>
        members;          ///< each at its place in the group, offset from the group's
    QPointF groupOffset;  ///< a member's place relative to the group's place
};

/// A label's objects compiled once for a job (or a designer change).
struct CompiledLabel {
    std::vector<CompiledObject> objects;  ///< in the document's order, which is the z-order
    bool hasPartDrawings = false;         ///< some object is a part drawing
};

/// Compiles one object of label (its attributes are read from the label by the object's name, as
/// a group's members are found). pictureFolder is where relative picture paths lie. Cheap: one
/// object's attributes are parsed and, for a data field, its font is looked up.
CompiledObject compileObject(const LabelDocument& label, const LabelObject& object,
                             const QString& pictureFolder);

/// Compiles every object of label.
CompiledLabel compileLabel(const LabelDocument& label, const QString& pictureFolder);

}  // namespace varnook
