#pragma once

#include <QFont>
#include <QImage>
#include <QString>

#include "printing/surface/PageDocument.h"

class QPainter;

namespace varnook {

/// The QFont of a surface font for a painter whose units are twips.
QFont twipsFont(const SurfaceFont& font);

/// Replays a page onto a painter whose coordinate system is twips on the page.
void renderPage(const Page& page, QPainter& painter);

/// A page as an image at the given resolution, white paper.
QImage renderPageImage(const PageDocument& document, int pageIndex, double dpi);

/// Writes the whole document as a PDF (1440 device units per inch: one unit per twip).
/// Returns an error message naming the file, or an empty text.
QString writePdf(const PageDocument& document, const QString& path);

/// Writes every page as DIR/page-0001.png, ... at the given resolution.
QString writePngPages(const PageDocument& document, const QString& folder, double dpi);

}  // namespace varnook
