/*
 * Exercises the making of label objects from the designer's tools, and the document rules they
 * lean on. A typical test starts from a small label holding the Lab object, calls createFromTool
 * with a tool name, an optional place, the tool's input and the toolbar style, and then reads the
 * object back from the document by the returned name. A fixed text measure makes expected sizes
 * simple arithmetic; where it is left out, the default measure is used and sizes are compared with
 * each other or with measureTextTwips. The last tests cover the changed flag and the order of
 * inserted objects.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QRect>

#include "TestSupport.h"
#include "barcode/Pdf417.h"
#include "labeldoc/AttributeText.h"
#include "labeldoc/LabelEditing.h"
#include "labeldoc/LabelFile.h"
#include "labeldoc/ObjectTools.h"

namespace varnook {
namespace {

/// A fixed rule so that sizes are exact: 100 twips a character, 240 a line.
QSize fixedMeasure(const QString& text, const TextStyle&) {
    // The style is ignored, so bold or a bigger font changes nothing here: "Hello" is 500 by 240
    // in any style.
    return QSize(100 * static_cast<int>(text.size()), 240);
}

LabelObject named(const QString& name) {
    LabelObject o;
    o.name = name;
    o.kind = kKindText;
    return o;
}

// Lab lies off the page with no size, so it takes no room when a free place is sought, yet it
// counts as the first object. The flag is cleared at the end so that a test sees its own changes
// and not this setup.
LabelDocument newLabel() {
    LabelDocument doc;
    doc.setPageSize(5760, 1440);
    doc.addObject({"Lab", kKindAttributes, -1000, -1000, 0, 0, {}, {}, {}, "DataSet=Custom CSV;"});
    doc.setChanged(false);
    return doc;
}

// The items a default toolbar style writes. Expected attributes are compared as whole strings, so
// the order and each semicolon count. This ends in a semicolon, and a text tool with no extra item
// adds another before Text, hence the double one in the first case.
const QString kStyle =
    "FontName=15;ObjectFontName=\"Arial\";FontSize=10;FontBold=0;FontItalic=0;FontUnderline=0;";
// Starts with a semicolon because the Text item before it has none of its own.
const QString kBorderOff = ";ObjectBorderStyle=0;";  // the border tool's state, applied to all

TEST(ObjectTools, EveryToolMakesItsObject) {
    struct Case {
        const char* tool;
        ToolInput input;
        const char* name;
        int kind, x, y, width, height;
        QString data, attributes;
    };
    ToolInput text;
    text.text = "Hello";
    ToolInput field;
    field.fieldName = "Length";
    field.fieldNumber = 5;
    ToolInput linear;
    linear.barcodeAttributes = "BarType=8";
    // Same attributes as the linear input; the flag alone makes the same tool produce PDF1 instead
    // of BAR1.
    ToolInput twoD = linear;
    twoD.twoD = true;
    // The two folders go to different places: programFolder is put before the drawing's file name
    // in data, and folder becomes the Path attribute.
    ToolInput drawing;
    drawing.folder = "/shop/Programs/";
    drawing.programFolder = "/opt/tallimo/";
    ToolInput image;
    image.imagePath = "/Pictures/Logo Big.PNG";
    // Without this the table has ten rows. A heading row comes on top, so 4 rows make a height of
    // 5 x 240 = 1200.
    ToolInput cups4;
    cups4.cupRows = 4;
    const QString cupHead = "Sup1|Sup2|Sup3|Sup3;";
    const QString cupRow = "cup|cup|cup|cup;";
    // Text sizes follow the fixed measure: MM/DD/YY has 8 characters, so it is 800 by 240. A field
    // without values is 12 x 100 + 51 = 1251 wide. The 2D size is in twips, 1440 to the inch: 2
    // inches are 2880 and three quarters are 1080.
    const Case cases[] = {
        {"ID_Text", text, "TXT1", 1, 0, 0, 500, 240, "Hello", kStyle + ";Text=Hello" + kBorderOff},
        {"ID_Date",
         {},
         "DTE1",
         1,
         0,
         0,
         800,
         240,
         "MM/DD/YY",
         kStyle + "FontBold=0;Text=MM/DD/YY" + kBorderOff},
        {"ID_Time",
         {},
         "TIM1",
         1,
         0,
         0,
         800,
         240,
         "HH:MM MA",
         kStyle + "FontBold=0;Text=HH:MM MA" + kBorderOff},
        {"ID_MacFld",
         {},
         "FLD1",
         1,
         0,
         0,
         200,
         240,
         "MF",
         kStyle + "FontBold=0;Text=MF" + kBorderOff},
        // No part list: room for 12 characters and the print margin.
        {"DList", field, "DAT1", 1, 0, 0, 1251, 240, "Length",
         kStyle + "FldNumb= 5;Text=Length" + kBorderOff},
        {"ID_BCode", linear, "BAR1", 7, 0, 0, 800, 800, "", "BarType=8;ObjectBorderStyle=0;"},
        {"ID_BCode6", linear, "BA61", 7, 0, 0, 800, 800, "", "BarType=8;ObjectBorderStyle=0;"},
        // Two inches by three quarters, its quiet zone inside the label.
        {"ID_BCode", twoD, "PDF1", 7, 67, 67, 2880, 1080, "", "BarType=8;ObjectBorderStyle=0;"},
        {"ID_BCode6", twoD, "PD61", 7, 67, 67, 2880, 1080, "", "BarType=8;ObjectBorderStyle=0;"},
        {"ID_Icon",
         {},
         "ICN1",
         16,
         0,
         0,
         800,
         800,
         iconPlaceholderData(),
         "Aspect=0;ObjectBorderStyle=0;"},
        {"ID_Icon6",
         {},
         "IC61",
         16,
         0,
         0,
         800,
         800,
         iconPlaceholderData(),
         "Aspect=0;ObjectBorderStyle=0;"},
        {"ID_Bitmap", drawing, "GPH1", 7, 0, 0, 800, 800, "/opt/tallimo/GPH.WMF",
         "Path=/shop/Programs/;ObjectBorderStyle=0;"},
        {"ID_Bitmap6", drawing, "GP61", 7, 0, 0, 800, 800, "/opt/tallimo/GP6.WMF",
         "Path=/shop/Programs/;ObjectBorderStyle=0;"},
        {"ID_Image", image, "IMG1", 7, 0, 0, 800, 800, "/Pictures/Logo Big.PNG",
         "ObjectBorderStyle=0;"},
        {"ID_Cups",
         {},
         "CUP1",
         5,
         0,
         0,
         2000,
         11 * 240,
         cupHead + cupRow.repeated(10),
         "ObjectBorderStyle=0"},
        {"ID_Cups6", cups4, "CU61", 5, 0, 0, 2000, 5 * 240, cupHead + cupRow.repeated(4),
         "ObjectBorderStyle=0"},
        {"ID_Circle", {}, "GEOCIRCLE1", 10, 0, 0, 1000, 1000, "", "ObjectBorderStyle=0;"},
        {"ID_Oval", {}, "GEOOVAL1", 11, 0, 0, 1000, 720, "", "ObjectBorderStyle=0;"},
        {"ID_Rectangle", {}, "GEORECTANGLE1", 9, 0, 0, 1000, 1000, "", "ObjectBorderStyle=0;"},
        {"ID_HLine", {}, "GEOHLINE1", 8, 0, 100, 1000, 0, "", "ObjectBorderStyle=0;"},
        {"ID_VLine", {}, "GEOVLINE1", 8, 100, 0, 0, 1000, "", "ObjectBorderStyle=0;"},
    };
    for (const Case& c : cases) {
        // A new label for each case, so numbering starts again and the expected names can all end
        // in 1.
        LabelDocument doc = newLabel();
        const CreateResult made =
            createFromTool(doc, c.tool, std::nullopt, c.input, {}, fixedMeasure);
        ASSERT_TRUE(made.ok()) << c.tool << " " << made.error.toStdString();
        EXPECT_EQ(made.name, c.name) << c.tool;
        const LabelObject* o = doc.object(made.name);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->kind, c.kind) << c.tool;
        EXPECT_EQ(QRect(o->x, o->y, o->width, o->height), QRect(c.x, c.y, c.width, c.height))
            << c.tool;
        EXPECT_EQ(o->data, c.data) << c.tool;
        EXPECT_EQ(o->attributes, c.attributes) << c.tool;
        EXPECT_EQ(doc.selection(), QStringList{c.name}) << c.tool;
        EXPECT_TRUE(doc.isChanged()) << c.tool;
        // The kind and default size agree with the code table.
        const ObjectCodeInfo* info = objectCodeInfo(objectCode(made.name));
        ASSERT_NE(info, nullptr) << c.tool;
        EXPECT_EQ(info->kind, c.kind);
    }
    // Every tool of the table is covered above.
    EXPECT_EQ(objectToolTable().size(), std::size(cases) - 2);  // the 2D barcodes share tools
}

TEST(ObjectTools, NewTwoDBarcodesKeepTheirQuietZoneInsideTheLabel) {
    // The symbol of a shop's program, as printing makes it for the object's shape.
    QFile file(test::examplesDir() + "cnc/SRG/B/600SL");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray program = file.readAll();
    ToolInput twoD;
    twoD.twoD = true;
    twoD.barcodeAttributes = "Tpe=90108;Itm=032;Lim=01;Cap=0;SeqNum=1";
    struct Case {
        const char* tool;
        QSize page;
        std::optional<QPoint> place;  // a drop or click point; none: the tool's own place
    };
    // Places at or past an edge must be pulled in, since an object at the asked point would have
    // no quiet zone. On the page 2880 wide, the usual width of 2880 leaves no margin at all, so
    // the object must also come out narrower.
    const Case cases[] = {
        {"ID_BCode", {5760, 1440}, std::nullopt},
        {"ID_BCode", {5760, 1440}, QPoint(0, 0)},         // the label's top left corner
        {"ID_BCode6", {5760, 1440}, QPoint(5760, 1440)},  // its bottom right corner
        {"ID_BCode", {5760, 1440}, QPoint(-500, 3000)},   // off the label
        {"ID_BCode", {2880, 1440}, QPoint(0, 0)},         // a label narrower than the symbol
        {"ID_BCode6", {1440, 720}, QPoint(1440, 0)},      // and a small one
    };
    for (const Case& c : cases) {
        LabelDocument doc;
        doc.setPageSize(c.page.width(), c.page.height());
        const CreateResult made = createFromTool(doc, c.tool, c.place, twoD, {}, fixedMeasure);
        ASSERT_TRUE(made.ok()) << c.tool;
        const LabelObject& o = *doc.object(made.name);
        // Encoded for the object's own shape, as the number of modules across and down depends on
        // it. The cast keeps the ratio fractional: 2880 by 1080 is about 2.67, where integer
        // division would give 2.
        const Pdf417Encoding e = encodePdf417(pdf417Payload("B600SL!" + program), 1,
                                              double(o.width) / o.height, Preferences{});
        // Checked before front(), which must not be called on an empty list.
        ASSERT_EQ(e.status, 1);
        const QImage& modules = e.symbols.front().modules;  // one pixel a module
        // Twips per module in each direction. The quiet zone checked below is two modules, so it
        // grows and shrinks with the scale of the symbol.
        const double across = double(o.width) / modules.width();
        const double down = double(o.height) / modules.height();
        const QString where =
            QString("%1 on %2x%3").arg(c.tool).arg(c.page.width()).arg(c.page.height());
        EXPECT_GE(o.x, 2 * across) << where.toStdString();
        EXPECT_GE(o.y, 2 * down) << where.toStdString();
        EXPECT_LE(o.x + o.width, c.page.width() - 2 * across) << where.toStdString();
        EXPECT_LE(o.y + o.height, c.page.height() - 2 * down) << where.toStdString();
        EXPECT_EQ(doc.selection(), QStringList{made.name});
    }
}

TEST(ObjectTools, NextFreePlace) {
    // Kind matters to the search: a picture blocks its whole box, while a rectangle or an oval
    // blocks its outline and leaves the inside free.
    struct Box {
        QRect r;
        int kind = kKindPicture;
    };
    struct Case {
        const char* what;
        std::vector<Box> objects;
        QSize size;
        QPoint expected;
    };
    // The lowest bottom edge decides first: bottoms at 290 and 500 give (2000, 500). If the new
    // box would pass the right edge there, it moves left: 5760 - 2000 = 3760. If there is no
    // height left below, a gap is sought from the top, so (1000, 0) lies right of the first box. A
    // line without height still takes one twip. In the oval, the edge at y 200 is near x 888, so
    // 920 is just inside.
    const Case cases[] = {
        {"an empty label", {}, {1000, 240}, {0, 0}},
        {"below the lowest, at its left",
         {{{100, 50, 800, 240}}, {{2000, 0, 500, 500}}},
         {1000, 240},
         {2000, 500}},
        {"a line counts", {{{0, 0, 1000, 0}}}, {1000, 240}, {0, 0 + 1}},
        {"no room below: the first gap",
         {{{0, 0, 1000, 240}}, {{0, 1200, 5760, 240}}},
         {1000, 240},
         {1000, 0}},
        {"off the label is no object",
         {{{-1000, -1000, 0, 0}}, {{0, 3000, 500, 500}}},
         {1000, 240},
         {0, 0}},
        {"a full label: the corner", {{{0, 0, 5760, 1440}}}, {1000, 240}, {0, 0}},
        {"wider than the room at the lowest's left",
         {{{5000, 0, 500, 240}}},
         {2000, 240},
         {3760, 240}},
        // A frame round the label prints hollow: its inside is free, its outline is not.
        {"inside a frame, beside a text",
         {{{0, 0, 5760, 1440}, kKindRectangle}, {{100, 100, 1000, 240}}},
         {1000, 240},
         {1100, 20}},
        {"a full frame and a full box",
         {{{0, 0, 5760, 1440}, kKindRectangle}, {{20, 20, 5720, 1400}}},
         {1000, 240},
         {0, 0}},
        {"inside an oval",
         {{{0, 0, 5760, 1440}, kKindOval}, {{0, 0, 5760, 200}}},
         {1000, 240},
         {920, 200}},
    };
    for (const Case& c : cases) {
        LabelDocument doc = newLabel();
        int n = 0;
        for (const Box& b : c.objects)
            doc.addObject({QString("OBJ%1").arg(++n),
                           b.kind,
                           b.r.x(),
                           b.r.y(),
                           b.r.width(),
                           b.r.height(),
                           {},
                           {},
                           {},
                           {}});
        const QPoint at = nextFreePlace(doc, c.size);
        EXPECT_EQ(at, c.expected) << c.what;
        // The fallback may lie on an outline, as it does with the full frame, so it is not held to
        // the check below.
        if (at == QPoint(0, 0)) continue;  // nowhere free: the corner
        for (const LabelObject& o : doc.objects()) {
            if (o.kind == kKindRectangle || o.kind == kKindOval) {
                EXPECT_FALSE(objectMeets(o, QRect(at, c.size)))
                    << c.what << ": on the outline of " << o.name.toStdString();
            }
        }
    }
}

TEST(ObjectTools, CupTableShapeAndIconPens) {
    LabelDocument doc = newLabel();
    const CreateResult cup = createFromTool(doc, "ID_Cups", std::nullopt, {}, {}, fixedMeasure);
    // Four columns of 500 add up to the object's width of 2000.
    EXPECT_EQ(doc.object(cup.name)->tableFormat, "500|500|500|500");
    const CreateResult icon = createFromTool(doc, "ID_Icon", std::nullopt, {}, {}, fixedMeasure);
    const LabelObject* o = doc.object(icon.name);
    // Twenty separators make 21 parts, which is why 21 pens are expected below, one for each part.
    EXPECT_EQ(o->data.count('|'), 20);  // the outline and twenty marks
    EXPECT_TRUE(o->data.startsWith("0 0 0 1000 1200 1000 1200 200 1000 200 1000 0 0 0 |"));
    EXPECT_EQ(o->pens.split('|').size(), 21);
    EXPECT_EQ(o->pens.split('|')[0], "PenStyle=0;PenWidth=10");
    EXPECT_EQ(o->pens.split('|')[20], "PenStyle=0;PenWidth=30");
}

TEST(ObjectTools, TextStyleItemsInOrder) {
    struct Case {
        ToolbarStyle style;
        const char* extra;
        const char* expected;
    };
    // No alignment is set, so no ObjectAlign item is written at all.
    ToolbarStyle plain;
    ToolbarStyle all;
    all.fontName = "Courier New";
    all.fontSize = "14";
    all.bold = all.italic = all.underline = true;
    all.alignLeft = true;
    // More than one alignment may be set at once. Centre wins over left, and right wins over both,
    // giving 1 and 2.
    ToolbarStyle centre = plain;
    centre.alignLeft = centre.alignCenter = true;
    ToolbarStyle right = centre;
    right.alignRight = true;
    // The result is the style items, the extra text, a semicolon and the Text item. That semicolon
    // is added whatever the extra ends with, so an extra ending in one gives two in a row, and an
    // empty extra gives two after the style items.
    const Case cases[] = {
        {plain, "",
         "FontName=15;ObjectFontName=\"Arial\";FontSize=10;FontBold=0;FontItalic=0;FontUnderline=0;"
         ";Text=Hi"},
        {all, "",
         "FontName=15;ObjectFontName=\"Courier "
         "New\";FontSize=14;FontBold=1;FontItalic=1;FontUnderline=1;ObjectAlign=0;;Text=Hi"},
        {centre, "FldNumb= 2",
         "FontName=15;ObjectFontName=\"Arial\";FontSize=10;FontBold=0;FontItalic=0;FontUnderline=0;"
         "ObjectAlign=1;FldNumb= 2;Text=Hi"},
        {right, "OBJ1=DAT1;OBJ2=TXT1;",
         "FontName=15;ObjectFontName=\"Arial\";FontSize=10;FontBold=0;FontItalic=0;FontUnderline=0;"
         "ObjectAlign=2;OBJ1=DAT1;OBJ2=TXT1;;Text=Hi"},
    };
    for (const Case& c : cases) EXPECT_EQ(textStyleAttributes(c.style, c.extra, "Hi"), c.expected);
}

TEST(ObjectTools, NamesCountFromTheSmallestFree) {
    LabelDocument doc = newLabel();
    ToolInput text;
    text.text = "a";
    for (const char* expected : {"TXT1", "TXT2", "TXT3"})
        EXPECT_EQ(createFromTool(doc, "ID_Text", std::nullopt, text, {}, fixedMeasure).name,
                  expected);
    // Frees a number in the middle: the next text fills 2, and the one after it skips the used 3
    // and becomes TXT4.
    doc.removeObject("TXT2");
    EXPECT_EQ(createFromTool(doc, "ID_Text", std::nullopt, text, {}, fixedMeasure).name, "TXT2");
    EXPECT_EQ(createFromTool(doc, "ID_Text", std::nullopt, text, {}, fixedMeasure).name, "TXT4");
    // The 6 belongs to the code BA6, so the running number follows it: BA61, then BA62.
    EXPECT_EQ(createFromTool(doc, "ID_BCode6", std::nullopt, {}, {}, fixedMeasure).name, "BA61");
    EXPECT_EQ(createFromTool(doc, "ID_BCode6", std::nullopt, {}, {}, fixedMeasure).name, "BA62");
}

TEST(ObjectTools, PlaceStyleAndBorder) {
    LabelDocument doc = newLabel();
    ToolbarStyle style;
    style.bold = true;
    style.border = true;
    ToolInput field;
    field.fieldName = "Part";
    field.fieldNumber = 12;
    // A place is given here, so no free place is sought.
    const CreateResult made =
        createFromTool(doc, "DList", QPoint(720, 360), field, style, fixedMeasure);
    const LabelObject* o = doc.object(made.name);
    EXPECT_EQ(QPoint(o->x, o->y), QPoint(720, 360));  // where it was dropped
    // The number is written with a space before it, and attribString returns the value untrimmed.
    EXPECT_EQ(doc.attribString(made.name, "FldNumb"), " 12");
    EXPECT_EQ(doc.attribString(made.name, "FontBold"), "1");
    // The border tool's state reaches every object, the Lab holder included.
    for (const LabelObject& any : doc.objects())
        EXPECT_EQ(doc.attribString(any.name, "ObjectBorderStyle"), "1");
    // The date tool's extra bold item follows the bold tool.
    EXPECT_TRUE(
        doc.object(createFromTool(doc, "ID_Date", std::nullopt, {}, style, fixedMeasure).name)
            ->attributes.contains(";FontBold=1;Text=MM/DD/YY"));
}

TEST(ObjectTools, ADroppedFieldHoldsItsLongestValue) {
    // 100 twips a character: a text of n characters prints whole in a box of 100 n + 51.
    struct Case {
        const char* what;
        QString name;
        QStringList values;
        int x;
        int width;
        QString shown;  ///< the name as the designer shows it in the box
    };
    // The longest text decides, name included: T600FLXX gives 8 x 100 + 51 = 851, and Cabinet
    // beats B6 with 751. The box stops at the page edge: from x 1000 it may be 4760 wide although
    // 80 characters want 8051. From 5460 there are 300 left, room for three characters, so Cabinet
    // shows as Cab. At x 6000 the box starts past the edge, and Door left keeps its 951.
    const Case cases[] = {
        {"no list: 12 characters", "Program", {}, 0, 1251, "Program"},
        {"a name longer than 12 characters", "Part Thickness", {}, 0, 1451, "Part Thickness"},
        {"the longest value", "Program", {"B600DL", "W400SL", "T600FLXX"}, 0, 851, "Program"},
        {"values shorter than the name", "Cabinet", {"B6", "W4"}, 0, 751, "Cabinet"},
        {"capped at the label's right edge", "Part", {QString(80, 'x')}, 1000, 4760, "Part"},
        {"capped so the name is cut", "Cabinet", {"Base B600"}, 5460, 300, "Cab"},
        {"dropped off the label: not capped", "Part", {"Door left"}, 6000, 951, "Part"},
    };
    for (const Case& c : cases) {
        LabelDocument doc = newLabel();
        ToolInput input;
        input.fieldName = c.name;
        input.fieldNumber = 3;
        input.fieldValues = c.values;
        const CreateResult made =
            createFromTool(doc, "DList", QPoint(c.x, 100), input, {}, fixedMeasure);
        ASSERT_TRUE(made.ok()) << c.what;
        const LabelObject* o = doc.object(made.name);
        EXPECT_EQ(o->width, c.width) << c.what;
        EXPECT_EQ(o->data, c.shown) << c.what;
        // The full name stays in the Text attribute even when data holds the shortened one.
        EXPECT_EQ(doc.attribString(made.name, "Text"), c.name) << c.what;
        EXPECT_EQ(doc.selection(), QStringList{made.name}) << c.what;
    }
    // Measured in the font it will print in: bold and bigger need more room.
    LabelDocument doc = newLabel();
    ToolInput input;
    input.fieldName = "Part";
    input.fieldNumber = 1;
    input.fieldValues = {"Drawer front"};
    ToolbarStyle big;
    big.fontSize = "20";
    big.bold = true;
    // The measure argument is left out, so the default one is used and the font counts.
    const int plain = doc.object(createFromTool(doc, "DList", QPoint(0, 0), input, {}).name)->width;
    const int bigBold =
        doc.object(createFromTool(doc, "DList", QPoint(0, 0), input, big).name)->width;
    // Twice the font size should at least double the text, but the 51 added for the margin stays
    // the same. With a text width of t, pure doubling gives 2t + 51, and the limit is 2 (t + 51) -
    // 60 = 2t + 42.
    EXPECT_GT(bigBold, 2 * plain - 60);
    EXPECT_EQ(plain, measureTextTwips("Drawer front", TextStyle{}).width() + kFieldPrintMargin + 1);
}

TEST(ObjectTools, RefusalsAddNothing) {
    LabelDocument doc = newLabel();
    // A semicolon ends an item in the attribute string, so text holding one would split into a
    // second item. That is refused with a message, and the same rule holds for the field name and
    // the folder below.
    ToolInput semi;
    semi.text = "A;B";
    const CreateResult refused =
        createFromTool(doc, "ID_Text", std::nullopt, semi, {}, fixedMeasure);
    EXPECT_FALSE(refused.ok());
    EXPECT_FALSE(refused.error.isEmpty());
    ToolInput field;
    field.fieldName = "Len;gth";
    EXPECT_FALSE(
        createFromTool(doc, "DList", std::nullopt, field, {}, fixedMeasure).error.isEmpty());
    ToolInput folder;
    folder.folder = "/a;b/";
    EXPECT_FALSE(
        createFromTool(doc, "ID_Bitmap", std::nullopt, folder, {}, fixedMeasure).error.isEmpty());
    // Missing input (a cancelled prompt or dialog) and unknown tools add nothing, silently.
    EXPECT_TRUE(createFromTool(doc, "ID_Text", std::nullopt, {}, {}, fixedMeasure).error.isEmpty());
    // An empty name tells the caller that nothing was made; with an empty error there is also
    // nothing to show the user.
    EXPECT_TRUE(createFromTool(doc, "ID_Image", std::nullopt, {}, {}, fixedMeasure).name.isEmpty());
    EXPECT_TRUE(
        createFromTool(doc, "ID_Nothing", std::nullopt, {}, {}, fixedMeasure).name.isEmpty());
    EXPECT_TRUE(createLabelObject(doc, "XYZ", 0, 0, "", "", {}, fixedMeasure).name.isEmpty());
    EXPECT_EQ(doc.objectCount(), 1);
    EXPECT_FALSE(doc.isChanged());
    EXPECT_TRUE(semicolonRefusal("plain text").isEmpty());
}

TEST(ObjectTools, RealMeasureGrowsWithTextAndSize) {
    LabelDocument doc = newLabel();
    ToolInput a, b;
    a.text = "Part";
    b.text = "Part number";
    ToolbarStyle big;
    big.fontSize = "20";
    const LabelObject* first = doc.object(createFromTool(doc, "ID_Text", std::nullopt, a, {}).name);
    ASSERT_NE(first, nullptr);
    const QSize small(first->width, first->height);
    EXPECT_GT(small.width(), 0);
    EXPECT_GT(small.height(), 0);
    EXPECT_GT(doc.object(createFromTool(doc, "ID_Text", std::nullopt, b, {}).name)->width,
              small.width());
    EXPECT_GT(doc.object(createFromTool(doc, "ID_Text", std::nullopt, a, big).name)->height,
              small.height());
}

TEST(LabelDocument, ChangedFlag) {
    LabelDocument doc = newLabel();
    EXPECT_FALSE(doc.isChanged());
    doc.selectAll();
    doc.storeMemObject("Lab", "x");
    EXPECT_FALSE(doc.isChanged());  // selection and clipboard are not content
    // Setting a value is not enough to mark the document: Lab is already at -1000 and already has
    // this DataSet, so neither call counts as a change.
    doc.setObjectX("Lab", -1000);
    doc.setObjectAttrib("Lab", "DataSet=Custom CSV");
    EXPECT_FALSE(doc.isChanged());  // nothing really changed
    doc.setObjectAttrib("Lab", "GridHorz=20");
    EXPECT_TRUE(doc.isChanged());
    // A file read back is unchanged.
    const LabelFileResult read = parseLabelFile(labelFileBytes(doc), "t.lbl");
    ASSERT_TRUE(read.ok());
    EXPECT_FALSE(read.document.isChanged());
    // Equality is by content, so it holds although the flag is set on one document and not on the
    // other.
    EXPECT_TRUE(read.document.sameContent(doc));
}

TEST(LabelDocument, InsertObjectKeepsIndexes) {
    LabelDocument doc = newLabel();
    doc.addObject(named("TXT1"));
    doc.addObject(named("TXT3"));
    // Positions count from 1 and the new object takes the given place: 2 puts TXT2 between Lab and
    // TXT1. A name already in use is refused, and a position past the end appends.
    EXPECT_TRUE(doc.insertObject(2, named("TXT2")));
    EXPECT_FALSE(doc.insertObject(1, named("TXT2")));
    EXPECT_TRUE(doc.insertObject(99, named("TXT9")));
    QStringList names;
    for (const LabelObject& o : doc.objects()) names << o.name;
    EXPECT_EQ(names, QStringList({"Lab", "TXT2", "TXT1", "TXT3", "TXT9"}));
    // Every index is checked, because an insertion shifts the objects behind it.
    for (int i = 1; i <= doc.objectCount(); ++i) EXPECT_EQ(doc.objectIndex(names[i - 1]), i);
}

}  // namespace
}  // namespace varnook
