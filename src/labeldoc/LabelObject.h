#pragma once

#include <QString>

namespace varnook {

/// The canvas's shape numbers.
enum ObjectKind : int {
    kKindText = 1,
    kKindTable = 5,
    kKindTable2 = 6,
    kKindPicture = 7,
    kKindLine = 8,
    kKindRectangle = 9,
    kKindCircle = 10,
    kKindOval = 11,
    kKindAttributes = 12,
    kKindPolyline = 16,
    kKindEditBox = 17,
};

/// Printing cuts a data field's text until it is narrower than its box less this (twips).
inline constexpr int kFieldPrintMargin = 50;

/// One object of a label document. Lengths are twips relative to the label's top-left corner.
struct LabelObject {
    QString name;  ///< unique in the document; begins with the object code
    int kind = 0;  ///< ObjectKind
    int x = 0, y = 0, width = 0, height = 0;
    QString data;         ///< text, picture path, table cells or polyline points
    QString tableFormat;  ///< tables: column widths separated by "|"
    QString pens;         ///< polylines: one pen setting per segment, separated by "|"
    QString attributes;   ///< key=value items separated by ";"

    bool operator==(const LabelObject&) const = default;
};

}  // namespace varnook
