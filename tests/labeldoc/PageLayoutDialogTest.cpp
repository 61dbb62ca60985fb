/*
 * Drives the page layout dialog as a user would and checks the places an action may reach: the
 * fields and preview, the label, and the settings file. A fixture writes the file in a temporary
 * home, opens the dialog on a new label and replaces its message, question and prompt hooks, so
 * nothing waits for a user and the texts are kept for checking. Editing the fields alone leaves
 * label and file as they were; the buttons carry the values further. The last test looks for the
 * manual's pictures in the program's resources.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>

#include "TestSupport.h"
#include "base/Settings.h"
#include "labeldoc/LabelSettings.h"
#include "labeldoc/NewLabel.h"
#include "labeldoc/ui/PageLayoutDialog.h"
#include "shell/ui/ManualWindow.h"

namespace varnook {
namespace {

struct Window {
    explicit Window(const QByteArray& ini = {}) {
        // Written before the dialog is made, so the stored layouts are there when it opens.
        home.write("QUORLB.INI", ini);
        // The dialog works on the fixture's own label and settings, so tests read results straight
        // from them. Both are declared above it and therefore outlive it.
        dialog = std::make_unique<PageLayoutDialog>(label, settings);
        dialog->showMessage = [this](const QString& title, const QString& text) {
            messages.append(title + ": " + text);
        };
        // The hook replies at once, so a test must set answer before the click that asks.
        dialog->askQuestion = [this](const QString&, const QString& text) {
            questions.append(text);
            return answer;
        };
        dialog->promptText = [this](const QString& caption,
                                    const QString& text) -> std::optional<QString> {
            prompts.append(caption + " [" + text + "]");
            return typedName;
        };
        // Shown because isVisible on a child is false while its window is hidden.
        dialog->show();
    }
    template <typename T>
    T* find(const char* name) {
        T* w = dialog->findChild<T*>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    /// Types into a field as a user would: select all, type, leave with Tab.
    void type(const char* name, const QString& text) {
        QLineEdit* field = find<QLineEdit>(name);
        field->setFocus();
        field->selectAll();
        // Keys go through the field's own input checks, so characters it does not accept are
        // dropped, as with the comma in a later test.
        QTest::keyClicks(field, text);
        // Raised by hand, so the rules for leaving a field run without moving the focus, which a
        // test window may not have.
        QMetaObject::invokeMethod(field, "editingFinished");
    }
    void click(const char* name) { QTest::mouseClick(find<QPushButton>(name), Qt::LeftButton); }
    QString text(const char* name) { return find<QLabel>(name)->text(); }
    QByteArray ini() const { return home.read("QUORLB.INI"); }

    test::TempHome home;
    ProfileFile file{home.file("QUORLB.INI")};
    Settings settings{file};
    LabelDocument label = newLabelDocument("Custom CSV", fallbackPageLayout());
    std::unique_ptr<PageLayoutDialog> dialog;
    QStringList messages, questions, prompts;
    bool answer = true;
    std::optional<QString> typedName;
};

// Two layouts in inches fill slots 1 and 2, which leaves slot 3 as the first free one. Tests
// compare this text byte for byte with the file to show that nothing was written.
const QByteArray kStoredLayouts =
    "[PageLayout]\nPage1_Name=Avery 5161\nPage1_Width=4\nPage1_Height=1\nPage1_Top=0.5\n"
    "Page1_Left=0.15625\nPage1_VSpace=0.1875\nPage1_HSpace=0\nPage1_PageHeight=11\nPage1_PageWidth="
    "8.5\n"
    "Page2_Name=Shelf\nPage2_Width=2.625\nPage2_Height=1\nPage2_Top=0.5\nPage2_Left=0.1875\n"
    "Page2_VSpace=0.125\nPage2_HSpace=0\nPage2_PageHeight=11\nPage2_PageWidth=8.5\n";

TEST(PageLayoutDialog, OpensOnTheLabelsLayoutAndWritesNothing) {
    Window w(kStoredLayouts);
    // Cleared so that the check at the end sees changes by the dialog alone.
    w.label.setChanged(false);
    // The label's own layout (the fallback: 4 x 1 on letter, two columns of ten).
    EXPECT_EQ(w.find<QLineEdit>("LabWidth")->text(), "4");
    EXPECT_EQ(w.find<QLineEdit>("LoName")->text(), "4 x 1 Letter");
    EXPECT_EQ(w.text("LabPerPage"), "20");
    EXPECT_EQ(w.text("LabPerPageCaption"), "Labels Per Page");
    auto* list = w.find<QComboBox>("LBLType");
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->itemText(1), "Shelf");
    EXPECT_TRUE(w.find<QLabel>("Up1")->isVisible());
    EXPECT_FALSE(w.find<QLabel>("Dn1")->isVisible());

    // Choosing a stored layout, editing fields, Get Layout and Exit leave the settings alone.
    list->setCurrentIndex(1);
    // QComboBox sends activated for a user's pick but not for setCurrentIndex, so the choice is
    // made by a direct call.
    w.dialog->chooseLayout("Shelf");
    EXPECT_EQ(w.find<QLineEdit>("LabWidth")->text(), "2.625");
    // Three columns end at 0.1875 + 3 x 2.625 + 2 x 0.125 = 8.3125 of 8.5 inches, and ten rows at
    // 0.5 + 10 = 10.5 of 11.
    EXPECT_EQ(w.text("LabPerPage"), "30");
    EXPECT_TRUE(w.find<QLabel>("Dn1")->isVisible());
    w.type("VSpace", "0.5");
    w.type("LabTop", "0.25");
    // Puts the label's own layout back into the fields, dropping what was chosen and typed.
    w.click("GetLo");
    EXPECT_EQ(w.find<QLineEdit>("LabWidth")->text(), "4");
    w.click("CmdOk");
    EXPECT_EQ(w.ini(), kStoredLayouts);
    EXPECT_FALSE(w.dialog->labelChanged());
    EXPECT_FALSE(w.label.isChanged());
}

TEST(PageLayoutDialog, ApplySaveAndMakeDefault) {
    Window w(kStoredLayouts);
    w.type("PageHeight", "11");
    w.type("PageWidth", "8.5");
    w.type("LabHeight", "1.5");
    w.type("LabWidth", "0.5");  // held to 1 when the field is left
    EXPECT_EQ(w.find<QLineEdit>("LabWidth")->text(), "1");
    w.type("LabWidth", "2.5");
    w.type("LabTop", "0.5");
    w.type("LabLeft", "0.45");
    w.type("VSpace", "0.25");
    w.type("HSpace", "0.125");
    w.type("LoName", "Bins");
    // Columns of 6 (1.5 + 0.125 apart); a third column ends at 0.45 + 3 x 2.5 + 2 x 0.25 = 8.45
    // inches, inside the sheet even with the preview's inset of 10.
    EXPECT_EQ(w.text("LabPerPage"), "18");
    EXPECT_EQ(w.dialog->preview().labels.size(), 18u);

    // A comma cannot be typed; a minus sign stays, and the field is named in red.
    w.type("LabLeft", "-0,5");
    EXPECT_EQ(w.find<QLineEdit>("LabLeft")->text(), "-05");
    EXPECT_EQ(w.text("Problem"), "Left Margin cannot be negative.");
    w.type("LabLeft", "0.5");
    EXPECT_EQ(w.text("Problem"), "");
    EXPECT_EQ(w.text("LabPerPage"), "12");  // now the third column needs 8.5 inches and the inset
    w.type("LabLeft", "0.45");

    w.click("AppLo");
    EXPECT_TRUE(w.messages.isEmpty()) << w.messages.join("\n").toStdString();
    EXPECT_TRUE(w.dialog->labelChanged());
    EXPECT_TRUE(w.label.isChanged());
    // The page of the document is one label in twips: 2.5 x 1440 = 3600 and 1.5 x 1440 = 2160.
    EXPECT_EQ(w.label.pageWidth(), 3600);
    EXPECT_EQ(w.label.pageHeight(), 2160);
    const LabelSettings s = readLabelSettings(w.label);
    EXPECT_EQ(s.labelsPerPage, 18);
    EXPECT_EQ(s.page.name, "Bins");
    EXPECT_FLOAT_EQ(s.page.vSpace, 0.25f);
    EXPECT_FLOAT_EQ(s.page.hSpace, 0.125f);
    ASSERT_EQ(w.dialog->preview().labels.size(), 18u);
    // The positions stored in the label must be those the preview drew, in the same order.
    for (size_t i = 0; i < 18; ++i) {
        EXPECT_EQ(s.positions[i].left, w.dialog->preview().labels[i].left());
        EXPECT_EQ(s.positions[i].top, w.dialog->preview().labels[i].top());
    }

    // Save as... asks for a name; a stored name is replaced only when the user says so; a new
    // one takes the first free slot.
    w.typedName = "shelf";
    w.answer = false;
    w.find<QComboBox>("LBLType")->setEditText("Shelf");
    w.click("CmdAddSel");
    EXPECT_EQ(w.prompts, QStringList({"Enter New Page Layout Name. [Shelf]"}));
    EXPECT_EQ(w.questions, QStringList({"Replace layout Shelf?"}));
    EXPECT_TRUE(w.messages.isEmpty());
    EXPECT_EQ(w.ini(), kStoredLayouts);
    w.questions.clear();
    w.answer = true;
    // The spaces round the name are trimmed before it is stored.
    w.typedName = " Bins ";
    w.click("CmdAddSel");
    EXPECT_EQ(w.find<QComboBox>("LBLType")->currentText(), "Bins");
    EXPECT_EQ(w.file.read("PageLayout", "Page3_Name"), "Bins");
    EXPECT_EQ(w.file.read("PageLayout", "Page3_Width"), "2.5");
    EXPECT_EQ(w.file.read("PageLayout", "Page3_HSpace"), "0.125");

    // Make Default: the page of new labels.
    w.click("MkDflt");
    EXPECT_EQ(w.file.read("PageLayoutDefault", "PLoName"), "Bins");
    EXPECT_EQ(w.file.read("PageLayoutDefault", "LabPerPage"), "18");
    // Here the size is in twips, as in the label, while the stored layouts keep inches.
    EXPECT_EQ(w.file.read("PageLayoutDefault", "PageWidth"), "3600");
    EXPECT_EQ(w.file.read("PageLayoutDefault", "PageHeight"), "2160");

    // Remove asks first; No keeps everything, Yes empties the slot's name.
    w.answer = false;
    w.click("CmdRemSel");
    // The list was emptied before the second save, so this also shows that saving under a new name
    // asked nothing.
    EXPECT_EQ(w.questions, QStringList({"Remove Bins From Selection List?"}));
    EXPECT_EQ(w.find<QComboBox>("LBLType")->count(), 3);
    w.answer = true;
    w.click("CmdRemSel");
    EXPECT_EQ(w.find<QComboBox>("LBLType")->count(), 2);
    EXPECT_EQ(w.file.read("PageLayout", "Page3_Name"), "");
    // The sizes stay behind in the slot; losing its name is enough to take the layout off the
    // list.
    EXPECT_EQ(w.file.read("PageLayout", "Page3_Width"), "2.5");
}

TEST(PageLayoutDialog, AStoredLayoutIsEditedBySavingOverIt) {
    Window w(kStoredLayouts);
    auto* list = w.find<QComboBox>("LBLType");
    list->setCurrentIndex(1);
    w.dialog->chooseLayout("Shelf");
    w.type("LabTop", "0.25");
    w.type("HSpace", "0.0625");
    w.typedName = "Shelf";  // the prompt offers the chosen name
    w.click("CmdAddSel");
    EXPECT_EQ(w.prompts, QStringList({"Enter New Page Layout Name. [Shelf]"}));
    // The fixture answers yes unless told otherwise, so slot 2 is overwritten and the list does
    // not grow.
    EXPECT_EQ(w.questions, QStringList({"Replace layout Shelf?"}));
    EXPECT_EQ(list->count(), 2);
    EXPECT_EQ(list->currentText(), "Shelf");
    EXPECT_EQ(w.file.read("PageLayout", "Page2_Name"), "Shelf");
    EXPECT_EQ(w.file.read("PageLayout", "Page2_Top"), "0.25");
    EXPECT_EQ(w.file.read("PageLayout", "Page2_HSpace"), "0.0625");
    EXPECT_EQ(w.file.read("PageLayout", "Page2_Width"), "2.625");
    EXPECT_EQ(w.file.read("PageLayout", "Page1_Top"), "0.5");  // the other layout is untouched
    EXPECT_EQ(w.file.read("PageLayout", "Page3_Name"), "");    // no second slot of the name

    // A new window shows the edited layout.
    PageLayoutDialog again(w.label, w.settings);
    again.chooseLayout("shelf");
    EXPECT_EQ(again.fields().top, "0.25");
    EXPECT_EQ(again.fields().hSpace, "0.0625");
}

TEST(PageLayoutDialog, RefusesSizesThatMakeNoPage) {
    Window w;
    w.label.setChanged(false);
    // A copy to compare with, since the dialog works on w.label itself.
    const LabelDocument before = w.label;
    w.type("LabHeight", "0");
    EXPECT_EQ(w.text("Problem"), "Label Height must be more than 0.");
    // The three buttons check the fields before doing anything: each gives one message, and saving
    // stops before it prompts for a name.
    w.click("AppLo");
    w.click("MkDflt");
    w.typedName = "Zero";
    w.click("CmdAddSel");
    EXPECT_EQ(w.messages.size(), 3);
    EXPECT_EQ(w.messages[0], "Alert!: Label Height must be more than 0.");
    EXPECT_TRUE(w.prompts.isEmpty());
    EXPECT_TRUE(w.label.sameContent(before));
    EXPECT_FALSE(w.dialog->labelChanged());
    EXPECT_EQ(w.ini(), "");
    w.type("LabHeight", "1");
    EXPECT_EQ(w.text("Problem"), "");
}

TEST(PageLayoutDialog, RefusesLabelsThatRunOffTheSheet) {
    Window w;
    w.label.setChanged(false);
    const LabelDocument before = w.label;
    // The left margin is 0.15625, so a width of 8.5 needs 8.65625 of the 8.5 inches, while 8.25
    // needs 8.40625 and fits. A width of 9 is held to 8.5 on leaving the field, yet -1 stays as
    // typed and is reported. With a top margin of 0.5, a height of 1 needs 1.5 inches, too much
    // for a sheet of 1.25.
    struct Case {
        const char* field;
        const char* typed;
        const char* shown;    // the field's text after leaving it
        const char* problem;  // the red line under the fields
    } cases[] = {
        {"LabWidth", "-1", "-1", "Label Width must be more than 0."},
        {"LabWidth", "8.5", "8.5",
         "The labels run off the sheet: Left Margin and Label Width make 8.65625 in, more than "
         "the Page Width of 8.5 in."},
        {"LabWidth", "9", "8.5",
         "The labels run off the sheet: Left Margin and Label Width make 8.65625 in, more than "
         "the Page Width of 8.5 in."},
        {"LabWidth", "8.25", "8.25", ""},
        {"PageHeight", "1.25", "1.25",
         "The labels run off the sheet: Top Margin and Label Height make 1.5 in, more than the "
         "Page Height of 1.25 in."},
    };
    for (const Case& c : cases) {
        w.type(c.field, c.typed);
        EXPECT_EQ(w.find<QLineEdit>(c.field)->text(), c.shown) << c.field << " " << c.typed;
        EXPECT_EQ(w.text("Problem"), c.problem) << c.field << " " << c.typed;
        EXPECT_TRUE(w.find<QLabel>("Problem")->styleSheet().contains("#b00000"));
        w.messages.clear();
        w.click("AppLo");
        // Apply must complain exactly when the red line has text, and with the same words.
        EXPECT_EQ(w.messages.isEmpty(), QString(c.problem).isEmpty()) << c.typed;
        if (!w.messages.isEmpty()) {
            EXPECT_EQ(w.messages[0], QString("Alert!: ") + c.problem);
        }
        // Back to a size that fits, so the next case is judged by its own value. Wrapping the name
        // in QString compares the text and not the pointers.
        w.type(c.field, c.field == QString("PageHeight") ? "11" : "4");
    }
    // Only the 8.25 case was applied.
    EXPECT_EQ(w.label.pageWidth(), 11880);
    EXPECT_FALSE(w.label.sameContent(before));
}

TEST(PageLayoutDialog, CaptionsNameTheGaps) {
    Window w;
    QStringList captions;
    for (QLabel* l : w.dialog->findChildren<QLabel*>())
        if (l->buddy()) captions.append(l->text());
    // Checked first, because the loop below tests nothing for a caption that is missing.
    EXPECT_TRUE(captions.contains("Space Between &Columns")) << captions.join("|").toStdString();
    EXPECT_TRUE(captions.contains("Space Between &Rows"));
    // Each caption is the buddy of its field: columns are VSpace, rows HSpace.
    for (QLabel* l : w.dialog->findChildren<QLabel*>()) {
        if (l->text() == "Space Between &Columns") {
            EXPECT_EQ(l->buddy()->objectName(), "VSpace");
        }
        if (l->text() == "Space Between &Rows") {
            EXPECT_EQ(l->buddy()->objectName(), "HSpace");
        }
    }
}

}  // namespace
}  // namespace varnook

namespace varnook {
namespace {

TEST(PageLayoutDialog, ManualPicturesOfTheDialogsTravelWithTheProgram) {
    for (const char* picture :
         {":/docs/images/page-layout.png", ":/docs/images/barcode-specification.png",
          ":/docs/images/data-field-setup.png"}) {
        // A picture that is missing or cannot be decoded gives a null image. The ":/" prefix names
        // a Qt resource and not a file on disk.
        QImage image(QString::fromLatin1(picture));
        EXPECT_FALSE(image.isNull()) << picture;
    }
    // The manual window finds them by the manual's own relative names.
    ManualWindow manual;
    auto* text = manual.findChild<QTextBrowser*>("ManualText");
    ASSERT_NE(text, nullptr);
    // Asked for by relative name, as a page of the manual would, so the window's own lookup is
    // tested and not just the resource.
    const QVariant loaded =
        text->loadResource(QTextDocument::ImageResource, QUrl("images/page-layout.png"));
    EXPECT_TRUE(loaded.isValid() && !loaded.toByteArray().isEmpty());
}

}  // namespace
}  // namespace varnook
