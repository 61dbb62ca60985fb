#include <gtest/gtest.h>

#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include "TestSupport.h"
#include "base/Settings.h"
#include "labeldoc/LabelFile.h"
#include "labeldoc/NewLabel.h"
#include "labeldoc/ObjectTools.h"
#include "labeldoc/ui/PageLayoutDialog.h"

namespace varnook {
namespace {

TEST(PageLayoutPrint, LabelsLandWhereTheLayoutWindowPutThem) {
    test::TempHome home;
    ProfileFile ini(home.file("QUORLB.INI"));
    Settings settings(ini);
    LabelDocument label = newLabelDocument("Custom CSV", fallbackPageLayout());
    label.setObjectAttrib("Lab", "Fld1=Part;");
    ToolInput field;
    field.fieldName = "Part";
    field.fieldNumber = 1;
    const CreateResult made =
        createFromTool(label, "DList", QPoint(100, 100), field, ToolbarStyle());
    ASSERT_TRUE(made.ok());
    label.setObjectW(made.name, 2000);  // room for the part names

    // The sheet is made in the window: 2.625 x 1 labels, three columns of ten.
    {
        PageLayoutDialog dialog(label, settings);
        const std::pair<const char*, const char*> typed[] = {
            {"PageHeight", "11"}, {"PageWidth", "8.5"},  {"LabHeight", "1"},  {"LabWidth", "2.625"},
            {"LabTop", "0.5"},    {"LabLeft", "0.1875"}, {"VSpace", "0.125"}, {"HSpace", "0.25"}};
        for (const auto& [name, text] : typed) {
            auto* f = dialog.findChild<QLineEdit*>(name);
            ASSERT_NE(f, nullptr) << name;
            f->setText(text);
            QMetaObject::invokeMethod(f, "editingFinished");
        }
        QTest::mouseClick(dialog.findChild<QPushButton*>("AppLo"), Qt::LeftButton);
        ASSERT_TRUE(dialog.labelChanged());
        EXPECT_EQ(dialog.preview().labelsPerPage, 24);  // 8 a column with 0.25 between labels
    }
    ASSERT_EQ(writeLabelFile(label, home.file("SHELF.LBL")), "");
    QByteArray csv;
    for (int i = 1; i <= 26; ++i)
        csv += QStringLiteral("Q%1X,x\n").arg(i, 2, 10, QLatin1Char('0')).toLatin1();
    home.write("parts.csv", csv);

    QProcess print;
    print.start(VARNOOK_BINARY, {"print", "--home", home.path(), "--label", home.file("SHELF.LBL"),
                                 "--data", home.file("parts.csv"), "--pdf", home.file("out.pdf")});
    ASSERT_TRUE(print.waitForFinished(60000));
    ASSERT_EQ(print.exitCode(), 0) << print.readAllStandardError().toStdString();

    const QHash<QString, QRectF> boxes = test::pdfWordBoxes(home.file("out.pdf"));
    ASSERT_TRUE(boxes.contains("Q01X") && boxes.contains("Q09X") && boxes.contains("Q24X"));
    EXPECT_FALSE(boxes.contains("Q25X"));  // the next page
    // Label i of column c, row r: left margin + c x (2.625 + 0.125) inches, top margin +
    // r x (1 + 0.25) inches; the field sits 100 twips (5 points) inside the label.
    auto expectAt = [&](int n, int column, int row) {
        const QString word = QStringLiteral("Q%1X").arg(n, 2, 10, QLatin1Char('0'));
        const QRectF box = boxes.value(word);
        EXPECT_NEAR(box.left(), (0.1875 + column * 2.75) * 72 + 5, 1.0) << word.toStdString();
        EXPECT_NEAR(box.top() - boxes.value("Q01X").top(), row * 1.25 * 72, 0.5)
            << word.toStdString();
    };
    expectAt(1, 0, 0);
    expectAt(2, 0, 1);
    expectAt(8, 0, 7);
    expectAt(9, 1, 0);
    expectAt(17, 2, 0);
    expectAt(24, 2, 7);
    // The first label's top: the margin and the field's place, the text's ascent below it.
    EXPECT_NEAR(boxes.value("Q01X").top(), 0.5 * 72 + 5, 3.0);
}

}  // namespace
}  // namespace varnook
