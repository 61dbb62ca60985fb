/*
 * Reads the label-wide settings from a document's "Lab" object and works out where each label lies
 * on the sheet. readLabelSettings fills the page values first and then passes them to
 * computeLabelPositions, which derives each place from the one before it. The lookups for key
 * fields and data types turn stored numbers and names into each other's terms, with an empty text
 * or 0 for values they do not know.
 */
#include "labeldoc/LabelSettings.h"

#include <algorithm>

#include "base/Numbers.h"

namespace varnook {

QString keyFieldName(int n) {
    static const char* const names[kKeyFieldCount] = {
        "CNC Prog Name", "Part Length",   "Part Width",    "Part Thickness", "Edging",
        "Mirror",        "Exclusion",     "List Name",     "Variable A",     "Variable B",
        "Variable C",    "Variable D",    "Variable E",    "Variable F",     "Variable G",
        "Variable I",    "Prog Name F 6", "Mirror Face 6", "Unique ID",      "Graphic Name",
        "Graphic Face 6"};
    return (n >= 1 && n <= kKeyFieldCount) ? QString::fromLatin1(names[n - 1]) : QString();
}

// Always fills every place and never looks at pageWidth, so later columns may lie beyond the
// sheet. By use, hSpace is the gap between rows and vSpace the gap between columns.
LabelPositions computeLabelPositions(const PageLayoutValues& p, ColumnStarts* columnStarts) {
    // Single precision throughout, as the sheet geometry is kept.
    const float s1t = static_cast<float>(roundHalfEven(p.shape1Top));
    const float s1l = static_cast<float>(roundHalfEven(p.shape1Left));
    const int firstTop = roundHalfEven(p.top * 360.0f + s1t + 10.0f);
    LabelPositions pos{};
    if (columnStarts) columnStarts->fill(false);
    pos[0] = {firstTop, roundHalfEven(p.left * 360.0f + s1l + 10.0f)};
    for (int i = 1; i < kLabelPositionCount; ++i) {
        const LabelPosition& prev = pos[i - 1];
        // This is where the next label would end: one height for the previous label and one for
        // the next, plus the gap. With shape offsets and gaps 0, top 0.5, height 1 and page height
        // 11, tops run 190, 550 and so on to 3430; after that 3430 + 720 = 4150 exceeds 3960, so
        // place 10 starts a column.
        const float below =
            (static_cast<float>(prev.top) - s1t) + p.labelHeight * 720.0f + p.hSpace * 360.0f;
        if (p.pageHeight * 360.0f > below) {
            pos[i] = {roundHalfEven(static_cast<float>(prev.top) + p.labelHeight * 360.0f +
                                    p.hSpace * 360.0f),
                      prev.left};
        } else {
            if (columnStarts) (*columnStarts)[static_cast<size_t>(i)] = true;
            pos[i] = {firstTop, roundHalfEven(p.labelWidth * 360.0f +
                                              static_cast<float>(prev.left) + p.vSpace * 360.0f)};
        }
    }
    return pos;
}

LabelSettings readLabelSettings(const LabelDocument& doc) {
    const QString lab = QString::fromLatin1(LabelDocument::kLabName);
    LabelSettings s;
    s.dataType = doc.attribString(lab, QStringLiteral("DataSet"));
    s.printer = doc.attribString(lab, QStringLiteral("Printer"));
    s.fieldSet = doc.attribString(lab, QStringLiteral("FieldSet"));
    s.labelsPerPage = roundHalfEven(doc.attribValue(lab, QStringLiteral("LabPerPage")));
    // Key fields count from 1, so element 0 stays 0.
    for (int n = 1; n <= kKeyFieldCount; ++n)
        s.keyFields[n] = roundHalfEven(
            leadingNumber(doc.readLabelAttribute(lab, QStringLiteral("KFd%1").arg(n))));
    // A negative number is stored as 0, which means no quantity field.
    s.quantityField =
        std::max(0, roundHalfEven(leadingNumber(doc.readLabelAttribute(lab, kQuantityFieldKey))));
    auto real = [&](const char* key) {
        return static_cast<float>(doc.attribValue(lab, QLatin1String(key)));
    };
    PageLayoutValues& p = s.page;
    p.name = doc.attribString(lab, QStringLiteral("PLoName"));
    p.labelWidth = real("PLoLabWidth");
    p.labelHeight = real("PLoLabHeight");
    p.top = real("PLoTop");
    p.left = real("PLoLeft");
    p.vSpace = real("PLoVSpace");
    p.hSpace = real("PLoHSpace");
    p.pageHeight = real("PLoHeight");
    p.pageWidth = real("PLoWidth");
    p.shape1Top = real("Shape1Top");
    p.shape1Left = real("Shape1Left");
    // Needs the complete page, so it comes after all the values above.
    s.positions = computeLabelPositions(p);
    return s;
}

// Letter case is ignored, but spaces are not trimmed: a name with a stray space gives 0.
int dataTypeCode(const QString& dataTypeName) {
    const QString upper = dataTypeName.toUpper();
    if (upper == QLatin1String("NON DATA LABELS")) return 1;
    if (upper == QLatin1String("ORVALIS")) return 2;
    if (upper == QLatin1String("MARLOVEX")) return 3;
    if (upper == QLatin1String("CUSTOM CSV")) return 4;
    if (upper == QLatin1String("PXOUT")) return 5;
    return 0;
}

}  // namespace varnook
