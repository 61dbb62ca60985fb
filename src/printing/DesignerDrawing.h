#pragma once

#include <QRectF>
#include <QString>
#include <memory>

#include "labeldoc/LabelDocument.h"
#include "printing/PrintJob.h"
#include "surface/PageDocument.h"

namespace varnook {

/// One object as the designer shows it.
struct ObjectDrawing {
    /// What printing draws for the object, in twips on the label (its origin at 0, 0); null
    /// where the designer shows a stand-in instead.
    std::shared_ptr<const Page> page;
    /// What the page's operations cover (twips on the label).
    QRectF bounds;
    /// Why printing has nothing to show (its error line); empty for an object that needs a
    /// record's data while the field names are shown.
    QString note;
    /// A barcode whose modules print narrower than two dots of the printer: the print's line,
    /// with the width that reads ("Barcode BAR1 has modules of 1.3 dots at 203 dpi, ...").
    QString smallModules;
};

/// Draws a label's objects exactly as a print job draws them for one row of the part list, or,
/// with no row chosen, with each data field's name as its value. One object at a time, so the
/// designer redraws only what changed. An object that needs a record's data (barcodes, part
/// drawings, pictures from data, cup tables) while the names are shown, or whose print has only
/// an error to show, gets no page: the designer draws a stand-in there.
class DesignerDrawing {
public:
    /// data: the part list and what a job reads besides it (CNC folder, preferences, spindles);
    /// null when no list of the label's type is loaded.
    explicit DesignerDrawing(std::shared_ptr<const PrintJobInput> data = nullptr);
    ~DesignerDrawing();
    DesignerDrawing(DesignerDrawing&&) noexcept;
    DesignerDrawing& operator=(DesignerDrawing&&) noexcept;

    const PrintJobInput* data() const { return data_.get(); }
    /// Rows of the part list (0 without one).
    int rowCount() const;
    /// The row shown (from 0), or -1 for the field names.
    int row() const { return row_; }
    /// Shows a row (from 0; outside the list: the field names).
    void setRow(int row);

    /// The drawing of one object of label; relative picture paths lie in pictureFolder.
    ObjectDrawing draw(const LabelDocument& label, const LabelObject& object,
                       const QString& pictureFolder);

    /// The resolution barcodes are drawn for: the printer's (PrintJobInput::printerDpi), else
    /// PDFDPI, else 203.
    double printerDpi() const;
    /// The page point the label's corner stands for on that printer's dots: the sheet's first
    /// place, moved by the printer's offset.
    QPointF dotGridOrigin() const;

private:
    struct State;
    std::shared_ptr<const PrintJobInput> data_;
    int row_ = -1;
    std::unique_ptr<State> state_;
};

/// The box a page's operations cover (twips), pens and text extents included.
QRectF pageBounds(const Page& page);

}  // namespace varnook
