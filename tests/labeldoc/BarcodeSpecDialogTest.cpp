/*
 * Drives the barcode dialog as a user would, with real mouse clicks on widgets found by object
 * name, and then reads the result back from the label. The label and the session live outside the
 * dialog and are passed in by reference: OK writes objects or attributes to the label, while the
 * session carries choices such as the symbology from one dialog to the next. Tests therefore open
 * several dialogs in turn on the same pair, each in its own block so that the earlier one is
 * destroyed first. A name put in the session's objectToChange before opening turns adding into
 * changing that one object.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

#include "TestSupport.h"
#include "labeldoc/NewLabel.h"
#include "labeldoc/ui/BarcodeSpecDialog.h"

namespace varnook {
namespace {

struct Window {
    Window(LabelDocument& label, BarcodeSession& session, int dataType = 4)
        : dialog(label, session, dataType, ToolbarStyle()) {
        // Shown because isVisible is false for every child of a hidden window, which would let the
        // ItemQuelvar check pass for nothing.
        dialog.show();
    }
    // Searches children at any depth by object name and casts to T, so a base class such as
    // QAbstractButton serves for radio buttons, check boxes and push buttons alike.
    template <typename T>
    T* find(const char* name) {
        T* w = dialog.findChild<T*>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    void click(const char* name) {
        auto* b = find<QAbstractButton>(name);
        EXPECT_TRUE(b->isEnabled()) << name;
        // Clicks near the left edge, since check boxes and radio buttons react only over their
        // indicator and text; the centre of a wide one could miss.
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2));
    }
    bool enabled(const char* name) { return find<QWidget>(name)->isEnabled(); }
    bool checked(const char* name) { return find<QAbstractButton>(name)->isChecked(); }
    BarcodeSpecDialog dialog;
};

TEST(BarcodeSpecDialog, AddsLinearAndTwoDBarcodes) {
    test::TempHome home;
    LabelDocument label = newLabelDocument("Custom CSV", fallbackPageLayout());
    // Cleared so that the isChanged check further down can only be met by what the window does.
    label.setChanged(false);
    BarcodeSession session;
    {
        Window w(label, session);
        EXPECT_EQ(w.dialog.windowTitle(), "Barcode Specifications");
        EXPECT_TRUE(w.checked("BCLin"));
        EXPECT_TRUE(w.checked("NameProg"));
        EXPECT_FALSE(w.checked("ItemMF"));  // nothing ticked for a new barcode
        EXPECT_TRUE(w.checked("LBCType1"));
        EXPECT_EQ(w.dialog.findChild<QWidget*>("LBCType4"), nullptr);  // "3 of 9" is Code 39
        EXPECT_FALSE(w.enabled("ItemNam"));
        EXPECT_FALSE(w.enabled("BCLimit"));
        EXPECT_FALSE(w.find<QWidget>("ItemQuelvar")->isVisible());
        w.click("LBCType2");
        w.click("ItemMF");
        w.click("ItemFld");  // clears the mirror flag
        EXPECT_FALSE(w.checked("ItemMF"));
        w.click("ItemDim");
        EXPECT_EQ(w.find<QSpinBox>("BCLimit")->value(), 2);
        w.click("TxtCap");
        w.click("BtnOK");
        EXPECT_TRUE(w.dialog.labelChanged());
        // One OK makes two linear barcodes here, one for the program name and one for the ticked
        // dimension.
        EXPECT_EQ(w.dialog.addedObjects(), QStringList({"BAR1", "BAR2"}));
    }
    EXPECT_EQ(session.symbologyCode, 9);
    EXPECT_TRUE(session.textCaption);
    EXPECT_TRUE(label.isChanged());
    // Only the leading attributes are compared. LBCType2 left code 9 in the session, and both
    // types end in 09; the limit of 2 is written as 02.
    EXPECT_TRUE(label.object("BAR1")->attributes.startsWith(
        "Tpe=11109;Itm=010;Lim=02;Cap=PROGRAMNAME!S!;"));
    EXPECT_TRUE(label.object("BAR2")->attributes.startsWith(
        "Tpe=21109;Itm=100;Lim=02;Cap=DIM!H000!L000!T000;"));

    // 2D at the part bottom: the program in a set of three symbols.
    session.partBottom = true;
    {
        Window w(label, session);
        EXPECT_EQ(w.dialog.windowTitle(), "Barcode Specifications     -Part Bottom-");
        EXPECT_TRUE(w.checked("LBCType2"));  // the session's last symbology
        w.click("BC2d");
        EXPECT_FALSE(w.enabled("LBTFrame"));
        EXPECT_FALSE(w.enabled("TxtCap"));
        EXPECT_FALSE(w.enabled("BCLimit"));
        w.click("ItemNam");
        w.click("ItemFld");
        EXPECT_TRUE(w.enabled("BCLimit"));
        w.find<QSpinBox>("BCLimit")->setValue(3);
        w.click("BtnOK");
    }
    // The set shares type, items and limit; SeqNum runs from 1 to 3 and matches the last digit of
    // the names PD61 to PD63.
    for (int seq = 1; seq <= 3; ++seq) {
        const QString name = QString("PD6%1").arg(seq);
        ASSERT_NE(label.object(name), nullptr) << name.toStdString();
        EXPECT_EQ(label.attribString(name, "Tpe"), "90109");
        EXPECT_EQ(label.attribString(name, "Itm"), "033");
        EXPECT_EQ(label.attribString(name, "Lim"), "03");
        EXPECT_EQ(label.attribString(name, "SeqNum"), QString::number(seq));
    }
    // Cancel adds nothing.
    session.partBottom = false;
    const LabelDocument before = label;
    {
        Window w(label, session);
        w.click("NameList");
        w.click("BtnCan");
        EXPECT_FALSE(w.dialog.labelChanged());
    }
    EXPECT_TRUE(label.sameContent(before));
    EXPECT_FALSE(
        QFile::exists(home.file("QUORLB.INI")));  // the window keeps nothing in the settings
}

TEST(BarcodeSpecDialog, AThreeOfNineBarcodeOpensAsCode39AndKeepsItsCode) {
    LabelDocument label = newLabelDocument("Custom CSV", fallbackPageLayout());
    BarcodeSession session;
    {
        Window w(label, session);
        // OK with the opening choices alone is enough to add BAR1.
        w.click("BtnOK");
    }
    // As a label saved with the "3 of 9" option carries it.
    label.setObjectAttrib("BAR1", "Tpe=11113");
    session.objectToChange = "BAR1";
    {
        Window w(label, session);
        EXPECT_TRUE(w.checked("LBCType1"));
        EXPECT_EQ(w.find<QAbstractButton>("LBCType1")->text(), "Code 39");
        w.click("BtnOK");
    }
    EXPECT_EQ(label.attribString("BAR1", "Tpe"), "11113");
    // Named again because opening the previous window emptied it; without this the next window
    // would add a barcode instead of changing BAR1.
    session.objectToChange = "BAR1";
    {
        Window w(label, session);
        w.click("LBCType10");
        w.click("BtnOK");
    }
    // Picking another symbology replaces just the last two digits, 13 by 36, and the leading 111
    // stays.
    EXPECT_EQ(label.attribString("BAR1", "Tpe"), "11136");
}

TEST(BarcodeSpecDialog, ChangesOnlyTheChosenObject) {
    LabelDocument label = newLabelDocument("Custom CSV", fallbackPageLayout());
    BarcodeSession session;
    {
        Window w(label, session);
        w.click("BC2d");
        w.click("ItemNam");
        w.click("ItemMF");
        w.find<QSpinBox>("BCLimit")->setValue(3);
        w.click("BtnOK");
    }
    // A copy taken before the change, to show that the other two symbols of the set are untouched.
    const LabelDocument before = label;
    session.objectToChange = "PDF2";
    {
        Window w(label, session);
        EXPECT_TRUE(
            session.objectToChange.isEmpty());  // the window keeps the name, the session forgets it
        EXPECT_TRUE(w.checked("BC2d"));
        // An existing 2D object cannot be turned into a linear one, so that choice is disabled.
        EXPECT_FALSE(w.enabled("BCLin"));
        EXPECT_TRUE(w.checked("ItemNam"));
        EXPECT_TRUE(w.checked("ItemMF"));
        EXPECT_EQ(w.find<QSpinBox>("BCLimit")->value(), 3);
        w.click("ItemDim");
        w.click("BtnOK");
        EXPECT_TRUE(w.dialog.labelChanged());
    }
    EXPECT_EQ(label.attribString("PDF2", "SeqNum"), "2");
    // The dimension replaces the earlier items in PDF2 alone, and its place in the set, SeqNum 2,
    // is kept.
    EXPECT_EQ(label.attribString("PDF2", "Itm"), "100");
    EXPECT_EQ(label.objectCount(), before.objectCount());
    EXPECT_EQ(label.object("PDF1")->attributes, before.object("PDF1")->attributes);
    EXPECT_EQ(label.object("PDF3")->attributes, before.object("PDF3")->attributes);
}

// Runs the same checks for linear and 2D, as the limits come from the data type passed to the
// window. Dimensions are on offer until NameHorz is chosen, which disables them along with
// ItemFld.
TEST(BarcodeSpecDialog, SawDataTypesOfferNoExclusionsOrVariables) {
    LabelDocument label = newLabelDocument("Orvalis", fallbackPageLayout());
    BarcodeSession session;
    for (const char* type : {"BCLin", "BC2d"}) {
        Window w(label, session, 2);
        w.click(type);
        EXPECT_FALSE(w.enabled("ItemExc")) << type;
        EXPECT_FALSE(w.enabled("ItemVarA")) << type;
        EXPECT_FALSE(w.enabled("ItemVarE")) << type;
        EXPECT_TRUE(w.enabled("ItemDim")) << type;
        w.click("NameHorz");
        EXPECT_FALSE(w.enabled("ItemDim")) << type;
        EXPECT_FALSE(w.enabled("ItemFld")) << type;
    }
}

}  // namespace
}  // namespace varnook
