/*
 * Turns the texts stored with a label object into values that drawing can use. Attribute text
 * becomes a TextStyle and then a font, an object's name yields its code, and a stored picture path
 * becomes a file that exists. Nothing is kept between calls, but picture lookups depend on what is
 * on disk at that moment.
 */
#include "labeldoc/ObjectStyle.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include "base/Numbers.h"
#include "base/Paths.h"
#include "base/TwipsFont.h"
#include "labeldoc/AttributeText.h"

namespace varnook {

namespace {

QString attr(const QString& attributes, const char* key) {
    return attributeValue(attributes, QLatin1String(key)).value_or(QString()).trimmed();
}

// A number other than 0 switches the flag on, so -1 works as well as 1.
bool flag(const QString& attributes, const char* key) {
    return leadingNumber(attr(attributes, key)) != 0;
}

}  // namespace

// The bytes run blue, green, red from high to low: 16711680 is pure blue. Bits above the lowest 24
// are ignored.
QColor colorFromWindows(long value) {
    return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                  static_cast<int>((value >> 16) & 0xFF));
}

TextStyle textStyleOf(const QString& attributes) {
    TextStyle s;
    const QString face = unquoted(attr(attributes, "ObjectFontName"));
    if (!face.isEmpty()) s.family = face;
    const double size = leadingNumber(attr(attributes, "FontSize"));
    if (size > 0) s.size = size;
    s.bold = flag(attributes, "FontBold");
    s.italic = flag(attributes, "FontItalic");
    s.underline = flag(attributes, "FontUnderline");
    const QString color = attr(attributes, "ForeColor");
    if (!color.isEmpty()) s.color = colorFromWindows(static_cast<long>(leadingNumber(color)));
    // The number is not limited to a range here; whoever uses it must cope with other values.
    s.align = roundHalfEven(leadingNumber(attr(attributes, "ObjectAlign")));
    return s;
}

QFont twipsFont(const TextStyle& style) {
    return twipsFont(style.family, style.size, style.bold, style.italic, style.underline);
}

QString objectCode(const QString& name) {
    qsizetype n = 0;
    while (n < name.size() && name[n].isLetter()) ++n;
    // Face-6 variants end their code with "6" (BA6, PD6, GP6, IC6, CU6).
    if (n == 2 && n < name.size() && name[n] == QLatin1Char('6')) ++n;
    return name.left(n).toUpper();
}

QString findPictureFile(const QString& folder, const QString& storedPath) {
    QString path = storedPath.trimmed();
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (path.isEmpty() || path.contains(QChar(0))) return {};
    QString base;
    // The folder is used for relative paths only; an absolute one is searched from "/".
    if (QDir::isRelativePath(path)) {
        base = folder;
        base.replace(QLatin1Char('\\'), QLatin1Char('/'));
        if (!base.isEmpty() && !base.endsWith(QLatin1Char('/'))) base += QLatin1Char('/');
    }
    const QString exact = base + path;
    if (QFileInfo::exists(exact)) return exact;
    // Walk down ignoring letter case (pictures copied from Windows).
    QString at = QDir::isAbsolutePath(path) ? QStringLiteral("/")
                                            : (base.isEmpty() ? QStringLiteral("./") : base);
    // For "Pics\Saw.PNG" in "/labels", the walk can find "pics" and then "saw.png", giving
    // "/labels/pics/saw.png". The folder itself must already be in the right case.
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString& part = parts[i];
        QString found = part == QLatin1String(".") || part == QLatin1String("..")
                            ? part
                            : findIgnoringCase(at, part);
        if (found.isEmpty()) return {};
        at += found;
        if (i + 1 < parts.size()) at += QLatin1Char('/');
    }
    // Checked once more because "." and ".." were added without a lookup.
    return QFileInfo::exists(at) ? at : QString();
}

}  // namespace varnook
