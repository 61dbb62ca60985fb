#pragma once

#include <QList>
#include <QString>

#include "base/Settings.h"
#include "labeldoc/LabelDocument.h"

namespace varnook {

/// The page of new labels when the settings hold no default page layout: a 4 x 1 inch label on
/// a letter sheet, two columns of ten.
PageLayoutDefault fallbackPageLayout();

/// A new, empty label of a data type: the page size and page layout from the default layout
/// (or fallbackPageLayout when it has no page size), the "Lab" holder with "DataSet", a 20 by 20
/// grid, and for Orvalis and Marlovex the fixed fields of their saw files. Not marked changed.
LabelDocument newLabelDocument(const QString& dataType, const PageLayoutDefault& defaultPage);

/// A data field that can be dragged onto a label.
struct DataField {
    QString name;
    int number = 0;
    bool operator==(const DataField&) const = default;
};

/// The data fields offered for a label of a data type, in list order: the saw files' fixed
/// fields, or for Custom CSV and PXOut the label's "Fld1", "Fld2", ... up to the first empty one
/// (fields named "`" have no name and are left out). Other types offer none.
QList<DataField> labelDataFields(const LabelDocument& doc, const QString& dataType);

}  // namespace varnook
