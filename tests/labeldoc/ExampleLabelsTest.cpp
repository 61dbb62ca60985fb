// The example shop's labels as a new user first sees them in the designer.
#include <gtest/gtest.h>

#include <QDir>
#include <QFontMetricsF>

#include "TestSupport.h"
#include "base/Numbers.h"
#include "base/TwipsFont.h"
#include "labeldoc/LabelFile.h"
#include "labeldoc/LabelObject.h"

namespace varnook {
namespace {

/// Where a text object's text lies: its box, widened to the text as drawn (data fields show
/// their field's name) and placed by its alignment.
QRectF textExtent(const LabelDocument& doc, const LabelObject& o) {
    const QFont font = twipsFont(doc.attribString(o.name, "ObjectFontName"),
                                 leadingNumber(doc.attribString(o.name, "FontSize")),
                                 doc.attribString(o.name, "FontBold") == "1", false, false);
    const double text = QFontMetricsF(font).horizontalAdvance(o.data);
    const double width = std::max<double>(o.width, text);
    const QString align = doc.attribString(o.name, "ObjectAlign");
    double left = o.x;
    if (align == "1") left = o.x + (o.width - width) / 2;
    if (align == "2") left = o.x + o.width - width;
    return QRectF(left, o.y, width, o.height);
}

TEST(ExampleLabels, NoTextRunsIntoAnother) {
    const QDir labels(test::examplesDir() + "labels");
    const QStringList files = labels.entryList({"*.LBL"});
    ASSERT_FALSE(files.isEmpty());
    for (const QString& file : files) {
        const LabelFileResult label = readLabelFile(labels.filePath(file));
        ASSERT_TRUE(label.ok()) << file.toStdString();
        std::vector<std::pair<QString, QRectF>> texts;
        for (const LabelObject& o : label.document.objects())
            if (o.kind == kKindText && o.y > -99)
                texts.emplace_back(o.name, textExtent(label.document, o));
        for (size_t i = 0; i < texts.size(); ++i)
            for (size_t j = i + 1; j < texts.size(); ++j)
                EXPECT_FALSE(texts[i].second.intersects(texts[j].second))
                    << file.toStdString() << ": " << texts[i].first.toStdString() << " and "
                    << texts[j].first.toStdString();
    }
}

}  // namespace
}  // namespace varnook
