#pragma once

#include <QFont>
#include <QImage>
#include <QString>

#include "surface/PageDocument.h"
#include "surface/PageWriters.h"  // writePdf, writePngPages

class QPainter;

namespace varnook {

/// The QFont of a surface font for a painter whose units are twips.
QFont twipsFont(const SurfaceFont& font);

/// Replays a page onto a painter whose coordinate system is twips on the page.
void renderPage(const Page& page, QPainter& painter);

/// A page as an image at the given resolution, white paper.
QImage renderPageImage(const PageDocument& document, int pageIndex, double dpi);

}  // namespace varnook
