#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include "labeldoc/LabelObject.h"

namespace varnook {

/// The text style an object's attribute text gives (font, size, weight, style, colour, alignment).
struct TextStyle {
    QString family = QStringLiteral("Arial");
    double size = 10;  ///< points
    bool bold = false, italic = false, underline = false;
    QColor color = Qt::black;
    int align = 0;  ///< 0 left, 1 centre, 2 right
};

/// Reads the style items of an attribute text ("ObjectFontName", "FontSize", "FontBold", ...).
TextStyle textStyleOf(const QString& attributes);

/// A colour kept as a Windows colour number (0x00BBGGRR).
QColor colorFromWindows(long value);

/// The QFont of a style for a painter whose units are twips.
QFont twipsFont(const TextStyle& style);

/// A picture file's path as a label stores it: "\" is a separator; a relative path lies in
/// folder (the label's folder). The file is found ignoring letter case, part by part, when the
/// exact path is missing. Empty when there is no such file.
QString findPictureFile(const QString& folder, const QString& storedPath);

/// The object code: the leading letters of an object's name ("TXT", "GEORECTANGLE").
QString objectCode(const QString& name);

}  // namespace varnook
