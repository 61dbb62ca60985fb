/*
 * Follows a barcode choice from ticked options to attribute texts, from those to objects on a
 * label, and from an object back to a choice that can be edited and written again. The attribute
 * text carries the state: Tpe tells the kind and symbology, Itm the ticked items, Lim the size of
 * the set, SeqNum the place in a 2D set. Objects must be added before they can be read or changed,
 * so later tests start from labelWithBarcodes.
 */
#include <gtest/gtest.h>

#include <QRect>

#include "labeldoc/BarcodeSpec.h"
#include "labeldoc/NewLabel.h"
#include "labeldoc/ObjectTools.h"

namespace varnook {
namespace {

BarcodeChoice linearProgram() {
    BarcodeChoice c;
    c.mirrorFlag = false;
    return c;
}

QStringList texts(const std::vector<BarcodeAttributes>& specs) {
    QStringList t;
    for (const BarcodeAttributes& s : specs) t.append(s.text());
    return t;
}

// A program set starts Tpe with the barcode's part: 1 for the program, 2 for dimensions, 3 for
// variables A-D, 4 for E-F. The last two digits are the symbology code, so 9 gives 11109 and 36
// gives 11136; a choice that sets none gets 08.
TEST(BarcodeSpec, ChoicesGiveTheAttributeTexts) {
    struct Case {
        const char* what;
        BarcodeChoice choice;
        int dataType;
        QStringList expected;
    };
    std::vector<Case> cases;
    {
        BarcodeChoice c = linearProgram();
        c.machineField = true;
        c.symbology = 9;
        cases.push_back(
            {"Code 128, machine field", c, 4, {"Tpe=11109;Itm=010;Lim=01;Cap=PROGRAMNAME!S!"}});
    }
    {
        BarcodeChoice c;
        c.mirrorFlag = true;
        // In a linear Itm each item has its own digit: mirror 020 and exclusions 001 make 021, and
        // each also adds its mark to Cap.
        c.exclusions = true;
        cases.push_back(
            {"mirror and exclusions", c, 4, {"Tpe=11108;Itm=021;Lim=01;Cap=PROGRAMNAME!M!EX"}});
    }
    {
        BarcodeChoice c = linearProgram();
        // Two ticked extras make two more barcodes after the program's, and Lim=03 on all three
        // tells the size of the set.
        c.dimensions = c.variablesEF = true;
        c.symbology = 36;
        cases.push_back({"program, dimensions, variables E-F",
                         c,
                         4,
                         {"Tpe=11136;Itm=000;Lim=03;Cap=PROGRAMNAME",
                          "Tpe=21136;Itm=100;Lim=03;Cap=DIM!H000!L000!T000",
                          "Tpe=41136;Itm=001;Lim=03;Cap=VAR!E00!F00!G00!I00"}});
    }
    {
        BarcodeChoice c = linearProgram();
        // The same choice runs under data types 2 and 4, so a tick the data type does not offer
        // must drop out of both the texts and Lim: 01 for type 2, 02 for type 4.
        c.variablesAD = c.exclusions = true;
        cases.push_back({"Orvalis offers no variables or exclusions",
                         c,
                         2,
                         {"Tpe=11108;Itm=000;Lim=01;Cap=PROGRAMNAME"}});
        cases.push_back({"Custom CSV does",
                         c,
                         4,
                         {"Tpe=11108;Itm=001;Lim=02;Cap=PROGRAMNAMEEX",
                          "Tpe=31108;Itm=010;Lim=02;Cap=VAR!A00!B00!C00!D00"}});
    }
    {
        BarcodeChoice c = linearProgram();
        c.nameMode = BarcodeNameMode::List;
        // A list or horizontal name stands alone: the dimensions tick stays set but adds no second
        // barcode, and Lim remains 01.
        c.dimensions = true;
        c.symbology = 18;
        cases.push_back({"linear list", c, 4, {"Tpe=01018;Itm=000;Lim=01;Cap=LISTNAME"}});
        c.nameMode = BarcodeNameMode::Horizontal;
        cases.push_back(
            {"linear horizontal", c, 4, {"Tpe=01218;Itm=000;Lim=01;Cap=HORIZONTALNAME"}});
    }
    {
        BarcodeChoice c;
        c.twoD = true;
        c.machineField = true;  // ticking it clears the mirror flag in the window
        c.mirrorFlag = false;
        c.cncProgram = true;
        c.limit = 3;
        // The machine field brings 13 stars, as the case without the program shows, and the
        // program the other 900. Itm is a sum of bits here: 32 for the program and 1 for the
        // machine field give 033.
        const QString stars(913, '*');
        cases.push_back({"2D program set of three",
                         c,
                         4,
                         {"Tpe=90108;Itm=033;Lim=03;Cap=" + stars + ";SeqNum=1",
                          "Tpe=90108;Itm=033;Lim=03;Cap=" + stars + ";SeqNum=2",
                          "Tpe=90108;Itm=033;Lim=03;Cap=" + stars + ";SeqNum=3"}});
        c.cncProgram = false;
        cases.push_back({"2D without the program: one symbol",
                         c,
                         4,
                         {"Tpe=90108;Itm=001;Lim=01;Cap=" + QString(13, '*') + ";SeqNum=1"}});
    }
    {
        BarcodeChoice c;
        c.twoD = true;
        c.mirrorFlag = true;
        // Mirror is 64 and dimensions 4; variables A-D, variables E-F and exclusions bring the
        // other 26, giving 094. The stars come to 81.
        c.dimensions = c.variablesAD = c.variablesEF = c.exclusions = true;
        cases.push_back(
            {"2D every item",
             c,
             4,
             {"Tpe=90108;Itm=094;Lim=01;Cap=" + QString(10 + 3 + 2 + 66, '*') + ";SeqNum=1"}});
    }
    {
        BarcodeChoice c;
        c.twoD = true;
        c.nameMode = BarcodeNameMode::List;
        c.cncProgram = true;
        c.limit = 5;
        cases.push_back({"2D list", c, 4, {"Tpe=90008;Itm=000;Lim=01;Cap=LISTNAME"}});
    }
    for (const Case& c : cases)
        EXPECT_EQ(texts(barcodeSpecs(c.choice, c.dataType)), c.expected) << c.what;
}

TEST(BarcodeSpec, SymbologiesAndCodes) {
    // Each symbology once: "3 of 9" is Code 39, and its stored code 13 chooses Code 39.
    ASSERT_EQ(linearSymbologies().size(), 10u);
    QStringList captions;
    for (const LinearSymbology& s : linearSymbologies()) captions.append(s.caption);
    EXPECT_FALSE(captions.contains("3 of 9"));
    EXPECT_EQ(captions.removeDuplicates(), 0);
    EXPECT_STREQ(linearSymbologies()[5].caption, "Telepen ASCII");
    EXPECT_EQ(linearSymbologies()[5].code, 26);
    EXPECT_EQ(linearSymbologies()[5].option, 7);
    EXPECT_EQ(symbologyOption(8), 1);
    EXPECT_EQ(symbologyOption(13), 1);
    EXPECT_EQ(symbologyOption(37), 11);
    // An unknown code falls back to option 1, the one Code 39 has, instead of failing.
    EXPECT_EQ(symbologyOption(99), 1);
    EXPECT_FALSE(BarcodeChoice{}.mirrorFlag);  // a new barcode carries no mirror flag
    EXPECT_EQ(barcodeObjectCode(false, false), "BAR");
    EXPECT_EQ(barcodeObjectCode(false, true), "BA6");
    EXPECT_EQ(barcodeObjectCode(true, false), "PDF");
    EXPECT_EQ(barcodeObjectCode(true, true), "PD6");
}

// Each call works out the states from the choice, the data type and the name of an object being
// changed, so assigning s again leaves nothing from the call before.
TEST(BarcodeSpec, EnablingRules) {
    BarcodeChoice c = linearProgram();
    c.dimensions = c.variablesAD = true;
    BarcodeOptionStates s = barcodeOptionStates(c, 4, "");
    EXPECT_TRUE(s.linear && s.twoD && s.symbologies && s.textCaption && s.exclusions);
    EXPECT_FALSE(s.cncProgram || s.limit || s.quelvar);
    EXPECT_EQ(s.limitMaximum, 3);

    s = barcodeOptionStates(c, 3, "");
    EXPECT_FALSE(s.exclusions || s.variablesAD || s.variablesEF);
    EXPECT_TRUE(s.machineField && s.mirrorFlag && s.dimensions);

    c.nameMode = BarcodeNameMode::List;
    s = barcodeOptionStates(c, 4, "");
    EXPECT_FALSE(s.machineField || s.mirrorFlag || s.exclusions || s.dimensions || s.variablesAD ||
                 s.variablesEF || s.cncProgram || s.limit);

    c = BarcodeChoice();
    c.twoD = true;
    s = barcodeOptionStates(c, 4, "");
    EXPECT_FALSE(s.symbologies || s.textCaption || s.limit);
    EXPECT_TRUE(s.cncProgram);
    EXPECT_EQ(s.limitMaximum, 1);
    c.cncProgram = true;
    s = barcodeOptionStates(c, 4, "");
    EXPECT_TRUE(s.limit);
    EXPECT_EQ(s.limitMaximum, kMaxBarcodeLimit);  // ticking the program again lifts the limit

    // Changing an object fixes its type.
    s = barcodeOptionStates(c, 4, "PD63");
    EXPECT_FALSE(s.linear);
    EXPECT_TRUE(s.twoD);
    // The name decides against the choice: c still asks for 2D, but a BA6 object allows linear
    // alone.
    s = barcodeOptionStates(c, 4, "BA61");
    EXPECT_TRUE(s.linear);
    EXPECT_FALSE(s.twoD);
    BarcodeChoice fixed = c;
    fixBarcodeType(fixed, "BAR2");
    EXPECT_FALSE(fixed.twoD);
    fixBarcodeType(fixed, "PDF1");
    EXPECT_TRUE(fixed.twoD);
}

/// A label with a linear program set (BAR1 program, BAR2 dimensions) and a 2D set of three.
LabelDocument labelWithBarcodes() {
    LabelDocument label = newLabelDocument("Custom CSV", fallbackPageLayout());
    BarcodeChoice linear = linearProgram();
    linear.machineField = true;
    linear.dimensions = true;
    linear.symbology = 9;
    EXPECT_EQ(addBarcodeObjects(label, linear, 4, false, ToolbarStyle()),
              QStringList({"BAR1", "BAR2"}));
    BarcodeChoice twoD;
    twoD.twoD = true;
    twoD.mirrorFlag = true;
    twoD.cncProgram = true;
    twoD.limit = 3;
    EXPECT_EQ(addBarcodeObjects(label, twoD, 4, false, ToolbarStyle()),
              QStringList({"PDF1", "PDF2", "PDF3"}));
    // Adding marks the label as changed; clearing the mark lets a test tell its own change from
    // this setup.
    label.setChanged(false);
    return label;
}

TEST(BarcodeSpec, AddingPlacesOneObjectPerBarcode) {
    LabelDocument label = newLabelDocument("Custom CSV", fallbackPageLayout());
    BarcodeChoice c;
    c.twoD = true;
    c.mirrorFlag = true;
    c.cncProgram = true;
    c.limit = 2;
    // The fourth argument picks the codes that end in 6. Numbering starts at 1 for a code not yet
    // on the label, and the new objects become the selection.
    EXPECT_EQ(addBarcodeObjects(label, c, 4, true, ToolbarStyle()), QStringList({"PD61", "PD62"}));
    EXPECT_TRUE(label.isChanged());
    EXPECT_EQ(label.selection(), QStringList({"PD61", "PD62"}));
    const LabelObject* first = label.object("PD61");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->kind, kKindPicture);
    EXPECT_EQ(QRect(first->x, first->y, first->width, first->height), QRect(67, 67, 2880, 1080));
    EXPECT_EQ(label.attribString("PD61", "SeqNum"), "1");
    EXPECT_EQ(label.attribString("PD62", "SeqNum"), "2");
    EXPECT_EQ(label.attribString("PD62", "Itm"), "096");  // mirror flag 64 + program 32
    // The set's symbol 1 comes first in canvas order, as printing needs.
    EXPECT_LT(label.objectIndex("PD61"), label.objectIndex("PD62"));
}

// Starts from choices that disagree with the object, so each value shows whether it was read from
// the object or kept from the start.
TEST(BarcodeSpec, ChangingRestoresTheObjectsChoices) {
    const LabelDocument label = labelWithBarcodes();
    BarcodeChoice start;  // Code 39
    start.mirrorFlag = true;
    const BarcodeChoice bar = choiceFromObject(label, "BAR1", start);
    EXPECT_FALSE(bar.twoD);
    EXPECT_EQ(bar.nameMode, BarcodeNameMode::Program);
    EXPECT_TRUE(bar.machineField);
    EXPECT_FALSE(bar.mirrorFlag);
    EXPECT_TRUE(bar.dimensions);  // from its neighbour BAR2
    EXPECT_FALSE(bar.variablesAD);
    EXPECT_EQ(bar.symbology, 9);  // its own symbology, not the window's last one
    EXPECT_EQ(bar.limit, 2);

    LabelDocument mirrored = label;
    // The symbol was added with 096, mirror 64 plus program 32; 064 leaves mirror alone. In the
    // linear case 010 cleared a ticked mirror flag, but here a clear dimensions bit does not
    // untick the box.
    mirrored.setObjectAttrib("PDF2", "Itm=064");
    BarcodeChoice twoDStart;
    twoDStart.mirrorFlag = false;
    twoDStart.dimensions = true;  // a clear bit keeps the box as it was
    const BarcodeChoice pdf = choiceFromObject(mirrored, "PDF2", twoDStart);
    EXPECT_TRUE(pdf.twoD);
    EXPECT_TRUE(pdf.mirrorFlag);
    EXPECT_TRUE(pdf.dimensions);
    EXPECT_FALSE(pdf.cncProgram);
    EXPECT_EQ(pdf.limit, 3);
}

// A choice describes the whole set while a change rewrites one object, so the object's own part or
// sequence number must decide which specification is written.
TEST(BarcodeSpec, ChangingWritesOnlyTheObjectsOwnSpecification) {
    LabelDocument label = labelWithBarcodes();
    const LabelDocument before = label;

    // The program barcode with dimensions still ticked stays the program barcode.
    BarcodeChoice c = choiceFromObject(label, "BAR1", BarcodeChoice());
    c.machineField = false;
    c.mirrorFlag = true;
    ASSERT_TRUE(changeBarcodeObject(label, "BAR1", c, 4));
    EXPECT_EQ(label.attribString("BAR1", "Tpe"), "11109");
    EXPECT_EQ(label.attribString("BAR1", "Itm"), "020");
    EXPECT_EQ(label.attribString("BAR1", "Cap"), "PROGRAMNAME!M!");
    EXPECT_EQ(label.object("BAR2")->attributes, before.object("BAR2")->attributes);
    EXPECT_TRUE(label.isChanged());

    // The dimensions barcode stays the dimensions barcode, with the new symbology.
    c = choiceFromObject(label, "BAR2", BarcodeChoice());
    c.symbology = 10;
    // Unticking dimensions would leave no dimensions barcode in the set, yet BAR2 keeps its
    // leading 2; only the symbology moves, from 09 to 10.
    c.dimensions = false;
    ASSERT_TRUE(changeBarcodeObject(label, "BAR2", c, 4));
    EXPECT_EQ(label.attribString("BAR2", "Tpe"), "21110");
    EXPECT_EQ(label.attribString("BAR2", "Cap"), "DIM!H000!L000!T000");

    // Each 2D symbol keeps its own sequence number: the set never loses symbol 1.
    for (const char* name : {"PDF1", "PDF2", "PDF3"}) {
        BarcodeChoice d = choiceFromObject(label, name, BarcodeChoice());
        d.dimensions = true;
        ASSERT_TRUE(changeBarcodeObject(label, name, d, 4));
    }
    EXPECT_EQ(label.attribString("PDF1", "SeqNum"), "1");
    EXPECT_EQ(label.attribString("PDF2", "SeqNum"), "2");
    EXPECT_EQ(label.attribString("PDF3", "SeqNum"), "3");
    EXPECT_EQ(label.attribString("PDF1", "Itm"), "100");  // 64 + 32 + 4
    EXPECT_EQ(label.attribString("PDF3", "Lim"), "03");

    // A symbol that becomes a list symbol loses its sequence number; no such object: nothing.
    BarcodeChoice list = choiceFromObject(label, "PDF2", BarcodeChoice());
    list.nameMode = BarcodeNameMode::List;
    ASSERT_TRUE(changeBarcodeObject(label, "PDF2", list, 4));
    EXPECT_EQ(label.attribString("PDF2", "Tpe"), "90008");
    EXPECT_FALSE(label.object("PDF2")->attributes.contains("SeqNum"));
    EXPECT_FALSE(changeBarcodeObject(label, "PDF9", list, 4));
}

// The call returns true even when there is nothing new to write; the changed mark depends on
// whether the specification differs.
TEST(BarcodeSpec, UnchangedSpecificationLeavesTheLabelUnchanged) {
    LabelDocument label = labelWithBarcodes();
    const BarcodeChoice c = choiceFromObject(label, "PDF2", BarcodeChoice());
    ASSERT_TRUE(changeBarcodeObject(label, "PDF2", c, 4));
    EXPECT_FALSE(label.isChanged());
}

}  // namespace
}  // namespace varnook
