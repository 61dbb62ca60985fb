#pragma once

#include <QString>
#include <array>

#include "labeldoc/LabelDocument.h"

namespace varnook {

/// The 21 key field roles, by number.
inline constexpr int kKeyFieldCount = 21;
/// The role name of key field n (1..21), as the Data Field Setup window lists it.
QString keyFieldName(int n);

/// The sheet geometry a label carries (inches, single precision).
struct PageLayoutValues {
    QString name;
    float labelWidth = 0, labelHeight = 0, top = 0, left = 0, vSpace = 0, hSpace = 0;
    float pageHeight = 0, pageWidth = 0, shape1Top = 0, shape1Left = 0;
};

/// One label place on a sheet, in 1/360 inch, measured as the page layout window measures it.
struct LabelPosition {
    int top = 0;
    int left = 0;
    bool operator==(const LabelPosition&) const = default;
};

inline constexpr int kLabelPositionCount = 96;
using LabelPositions = std::array<LabelPosition, kLabelPositionCount>;

/// Which places begin a new column (place 0 never does).
using ColumnStarts = std::array<bool, kLabelPositionCount>;

/// ComputeLabelPositions: labels fill a column from top to bottom, then the next column.
/// columnStarts, when given, learns which places begin a new column (the page layout preview
/// counts labels per page from them).
LabelPositions computeLabelPositions(const PageLayoutValues& page,
                                     ColumnStarts* columnStarts = nullptr);

/// Everything that opening a label publishes: from its "Lab" object.
struct LabelSettings {
    QString dataType;  ///< "DataSet"
    QString printer;   ///< "Printer"
    QString fieldSet;  ///< "FieldSet"
    int labelsPerPage = 0;
    std::array<int, kKeyFieldCount + 1> keyFields{};  ///< [n] = data field of key field n
    int quantityField =
        0;  ///< "QtyFld": the data field that says how many labels a row prints (0 none)
    PageLayoutValues page;
    LabelPositions positions{};
};

/// The label attribute (and field set key) naming the quantity field.
inline const QString kQuantityFieldKey = QStringLiteral("QtyFld");

/// Reads the label-wide settings of a document.
LabelSettings readLabelSettings(const LabelDocument& document);

/// Data type codes: 0 none, 1 non-data labels, 2 Orvalis, 3 Marlovex, 4 Custom CSV, 5 PXOut.
int dataTypeCode(const QString& dataTypeName);

/// The data type names, in the order the data type selection offers them.
inline const QString kDataTypeCustomCsv = QStringLiteral("Custom CSV");
inline const QString kDataTypeOrvalis = QStringLiteral("Orvalis");
inline const QString kDataTypeMarlovex = QStringLiteral("Marlovex");
inline const QString kDataTypePxout = QStringLiteral("PXOut");
inline const QString kDataTypeNonData = QStringLiteral("Non Data Labels");

}  // namespace varnook
