#pragma once

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QPolygonF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <cstdint>
#include <memory>

namespace varnook {

/// A font as the surface prints it.
struct SurfaceFont {
    QString family = QStringLiteral("Arial");
    double size = 10;  ///< points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool operator==(const SurfaceFont&) const = default;
};

/// Where printText places a text relative to the current position.
enum class TextAlign : std::uint8_t { LeftTop = 0, RightTop = 1, CenterTop = 2 };

/// Figures of drawFigure.
enum class Figure : std::uint8_t { Line = 1, Rectangle = 2, Ellipse = 3 };

/// Brush styles of figures.
enum class BrushStyle : std::uint8_t { Solid = 0, Hollow = 1 };

/// Surface error codes, read after every page.
enum SurfaceError : int {
    kSurfaceOk = 0,
};

/// The print surface every print job draws on: a multi-page document of texts, figures,
/// polylines and pictures at twip positions on the page. State (font, current position,
/// corner points, brush, pen) is kept between calls as on a printer surface.
class PrintSurface {
public:
    virtual ~PrintSurface() = default;

    // Printer and mode.
    const QString& printerName() const { return printerName_; }
    void setPrinterName(const QString& name) { printerName_ = name; }
    /// On: the document is kept for display; off: it goes to the printer when it ends.
    bool preview() const { return preview_; }
    void setPreview(bool on) { preview_ = on; }

    /// The paper of the next document, in twips.
    virtual void setPaperSize(QSizeF twips) = 0;

    // Document actions.
    virtual void startDoc() = 0;
    virtual void newPage() = 0;
    virtual void endDoc() = 0;
    virtual void abortDoc() = 0;
    /// 0 when the last action went well.
    virtual int errorCode() const = 0;

    // Text.
    SurfaceFont font;
    QColor textColor = Qt::black;
    double currentX = 0;  ///< twips
    double currentY = 0;
    TextAlign textAlign = TextAlign::LeftTop;
    /// Prints a text with its top at the current position.
    virtual void printText(const QString& text) = 0;

    // Figures.
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;  ///< corner points, twips
    BrushStyle brushStyle = BrushStyle::Solid;
    QColor penColor = Qt::black;
    QColor brushColor = Qt::black;
    double penWidth = 15;  ///< twips
    virtual void drawFigure(Figure figure) = 0;
    /// A polyline from a text of point pairs ("x y x y ...", twips).
    virtual void drawPolyline(const QString& points) = 0;
    /// The same polyline from its points (twips), for callers that have them as numbers.
    virtual void drawPolyline(const QPolygonF& points);
    /// A filled path (twips), such as a barcode's bars.
    virtual void fillPath(const QPainterPath& path, const QColor& color) = 0;

    // Pictures.
    /// Draws a picture stretched into the rectangle x1, y1 .. x2, y2.
    virtual void drawPicture(std::shared_ptr<const QImage> picture) = 0;

private:
    QString printerName_;
    bool preview_ = true;
};

}  // namespace varnook
