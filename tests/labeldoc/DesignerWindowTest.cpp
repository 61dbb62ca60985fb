/*
 * Drives the label designer through its real widgets and checks the label, its view, its files and
 * its undo steps. The Designer fixture builds a LayoutDesigner on a temporary home and answers its
 * file, text and yes/no questions from members that a test sets beforehand. Tests trigger tools by
 * id or send mouse, key and drop events to the active label's viewport, then read the
 * LabelDocument behind it. Code that writes to that document directly must call documentChanged()
 * before it relies on the view. Object places are in twips, 1440 to the inch, and mouse points in
 * viewport pixels; at() and over() convert.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QGraphicsItem>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolTip>
#include <QWidgetAction>
#include <map>

#include "TestSupport.h"
#include "labeldoc/LabelFile.h"
#include "labeldoc/NewLabel.h"
#include "labeldoc/ObjectTools.h"
#include "labeldoc/ui/LabelWindow.h"
#include "labeldoc/ui/LayoutDesigner.h"
#include "partdata/PartListLoader.h"
#include "printing/CutTexts.h"
#include "printing/LabelObjects.h"
#include "printing/printer/PrinterOutput.h"
#include "shell/AppState.h"
#include "ui/LabelView.h"

namespace varnook {
namespace {

/// A designer on a fresh home whose questions are answered by the test.
struct Designer {
    // The lambdas capture this and read the members when they run, so a test can change an answer
    // between two tools, and a Designer has to stay at the address where it was built. The labels
    // folder is made first because a save into a missing folder fails, as later cases show.
    Designer() {
        QDir().mkpath(home.file("labels"));
        app = std::make_unique<AppState>(home.path());
        designer = std::make_unique<LayoutDesigner>(*app);
        DesignerPrompts& p = designer->prompts();
        p.message = [this](const UserMessage& m) { messages.append(m.text); };
        p.ask = [this](const QString&, const QString& text, QMessageBox::StandardButtons) {
            questions.append(text);
            return answer;
        };
        p.text = [this](const QString&, const QString&, const QString&) { return textAnswer; };
        p.dataType = [this] { return dataType; };
        p.openLabel = [this](const QString&) { return openPath; };
        p.savePath = [this](const QString& suggested) {
            suggestedSave = suggested;
            return savePath;
        };
        p.folder = [this] { return folder; };
        p.picture = [this] { return picture; };
        // Printing is replaced by a note of how many objects the label had, and the empty string
        // returned reports success.
        p.print = [this](const LabelDocument& doc) {
            printed.append(doc.objectCount());
            return QString();
        };
        designer->resize(1100, 800);
        designer->show();
    }
    // With no window open there is no active label, and doc(), view() and viewport() all go
    // through this pointer, so they may be used only while a label is open.
    LabelWindow* active() const { return designer->activeLabel(); }
    LabelDocument& doc() const { return active()->document(); }
    LabelView* view() const { return active()->view(); }
    QWidget* viewport() const { return view()->viewport(); }
    /// The viewport point over a label point.
    QPoint at(int x, int y) const { return view()->viewportPointOf(QPoint(x, y)); }
    /// A point of an object's drawing on screen: the top of a hollow shape's outline, else the
    /// middle.
    QPoint over(const QString& name) const {
        const LabelObject* o = doc().object(name);
        // A hollow shape is hit on its outline and not in its empty middle, so a click meant for
        // it has to aim at the line itself. The named object must be in the label, as its pointer
        // is used unchecked.
        const bool hollow =
            o->kind == kKindRectangle || o->kind == kKindCircle || o->kind == kKindOval;
        // A circle is drawn with the shorter side as its diameter: in a box 600 wide and 400 high
        // its top lies 200 from the left edge, not 300.
        const int across = o->kind == kKindCircle ? std::min(o->width, o->height) : o->width;
        return hollow ? at(o->x + across / 2, o->y) : at(o->x + o->width / 2, o->y + o->height / 2);
    }
    LabelWindow* newLabel(const QString& type = "Custom CSV") {
        // The type is set before the tool runs because ID_New asks for it through the dataType
        // prompt; an empty string there counts as Cancel and opens no window.
        dataType = type;
        designer->triggerTool("ID_New");
        return active();
    }
    /// A press, moves in steps and a release, as a mouse drag does.
    void drag(const QPoint& from, const QPoint& to, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::mousePress(viewport(), Qt::LeftButton, mods, from);
        for (int i = 1; i <= 5; ++i) {
            // The fifth point is exactly the target, whatever rounding the steps before it had:
            // for an offset of 40, 20 the moves are 8, 4 apart.
            const QPoint p = from + (to - from) * i / 5;
            // A move is caused by no button but has to report the left one as held, or it would
            // look like plain hovering instead of a drag.
            QMouseEvent move(QEvent::MouseMove, p, viewport()->mapToGlobal(p), Qt::NoButton,
                             Qt::LeftButton, mods);
            QApplication::sendEvent(viewport(), &move);
        }
        QTest::mouseRelease(viewport(), Qt::LeftButton, mods, to);
    }
    // Relies on a new object becoming the selection. It suits tools that will place something;
    // after a cancelled question the name returned would not be that of a new object.
    QString add(const char* toolId) {
        designer->triggerTool(toolId);
        return doc().selection().value(0);
    }

    // Members are destroyed in reverse order, so the designer goes before the AppState it was
    // built on, and both go before the temporary home that holds their files.
    test::TempHome home;
    std::unique_ptr<AppState> app;
    std::unique_ptr<LayoutDesigner> designer;
    QStringList messages, questions;
    QMessageBox::StandardButton answer = QMessageBox::Yes;
    // No value means that the text question was cancelled, which differs from an empty text given
    // as the answer. The strings below have no such state: an empty data type, save path or folder
    // stands for Cancel.
    std::optional<QString> textAnswer;
    QString dataType = "Custom CSV", openPath, savePath, suggestedSave, folder, picture;
    QList<int> printed;
};

// Object names are how the other tests, and tool() and findChild() calls, reach the controls, so a
// renamed control breaks more than this list. The checks are EXPECTs with the name attached, so
// one run reports all the missing ones together.
TEST(DesignerWindow, ControlsCarryTheirNames) {
    Designer d;
    for (const char* name :
         {"ID_New",       "ID_Open",          "ID_Save",       "ID_SaveAs",     "ID_Close",
          "ID_Print",     "ID_Exit",          "ID_Field",      "ID_PageLayout", "ID_Data",
          "ID_Text",      "ID_MacFld",        "ID_Date",       "ID_Time",       "ID_BCode",
          "ID_BCode6",    "ID_Bitmap",        "ID_Bitmap6",    "ID_Icon",       "ID_Icon6",
          "ID_Image",     "ID_Cups",          "ID_Cups6",      "ID_2Cups",      "ID_4Cups",
          "ID_6Cups",     "ID_8Cups",         "ID_Draw",       "ID_Circle",     "ID_Oval",
          "ID_Rectangle", "ID_HLine",         "ID_VLine",      "ID_Cut",        "ID_Copy",
          "ID_Paste",     "ID_Delete",        "ID_UndoDelete", "ID_Group",      "ID_UnGroup",
          "ID_EditText",  "ID_ModifyBarcode", "ID_ResizeCups", "ID_Bold",       "ID_Italic",
          "ID_Underline", "ID_Left",          "ID_Center",     "ID_Right",      "ID_Border",
          "ID_Color",     "ID_Black",         "ID_Red",        "ID_Blue",       "ID_Green",
          "ID_Grid",      "ID_SnaptoGrid",    "ID_Zoom",       "ID_Zoom1",      "ID_Zoom5",
          "ID_TileH",     "ID_TileV",         "ID_Cascade",    "ID_Arrange"})
        EXPECT_NE(d.designer->findChild<QAction*>(name), nullptr) << name;
    for (const char* name : {"ID_Font", "ID_Size", "ID_GridHorz", "ID_GridVert", "ID_OpenDocs",
                             "MDIPic", "DSLabel", "FSLabel", "Label1", "DList"})
        EXPECT_NE(d.designer->findChild<QWidget*>(name), nullptr) << name;
    EXPECT_EQ(d.designer->objectName(), "LayOut");
    EXPECT_EQ(d.designer->windowTitle(), "Label Layout");
    // Nothing open: the label tools are off.
    EXPECT_FALSE(d.designer->tool("ID_Save")->isEnabled());
    EXPECT_FALSE(d.designer->tool("ID_Text")->isEnabled());
    EXPECT_TRUE(d.designer->tool("ID_New")->isEnabled());
}

// Goes over the actions that exist instead of a fixed list, so a newly added ID_ action without a
// caption, short caption, icon or tooltip of its own fails here with no change to the test.
TEST(DesignerWindow, EveryToolSaysWhatItDoes) {
    Designer d;
    int tools = 0;
    for (QAction* a : d.designer->findChildren<QAction*>()) {
        // Widget actions only wrap a box placed in a toolbar. They have no icon or caption to
        // show, and the tooltips of the font, size and grid boxes are checked on the boxes
        // themselves further down.
        if (!a->objectName().startsWith("ID_") || qobject_cast<QWidgetAction*>(a)) continue;
        ++tools;
        EXPECT_FALSE(a->text().isEmpty()) << a->objectName().toStdString();
        EXPECT_FALSE(a->iconText().isEmpty()) << a->objectName().toStdString();
        EXPECT_FALSE(a->icon().pixmap(QSize(24, 24)).isNull()) << a->objectName().toStdString();
        // Qt falls back to the caption when no tooltip is set: a real tip says more.
        EXPECT_NE(a->toolTip(), a->text()) << a->objectName().toStdString();
    }
    // Guards the loop above, which would pass without checking anything if the lookup found no
    // actions.
    EXPECT_GT(tools, 60);
    for (const char* box : {"ID_Font", "ID_Size", "ID_GridHorz", "ID_GridVert"})
        EXPECT_FALSE(d.designer->findChild<QWidget*>(box)->toolTip().isEmpty()) << box;
    // Each object tool is captioned by what its object prints.
    const std::map<QString, QString> byCode = {
        {"TXT", "Text"},
        {"DTE", "Date"},
        {"TIM", "Time"},
        {"FLD", "Machine field"},
        {"BAR", "Barcode"},
        {"BA6", "Barcode, bottom face"},
        {"ICN", "Part drawing"},
        {"IC6", "Part drawing, bottom face"},
        {"GPH", "Picture from data"},
        {"GP6", "Picture from data, bottom face"},
        {"IMG", "Picture file"},
        {"CUP", "Hinge cup table"},
        {"CU6", "Hinge cup table, bottom face"},
        {"GEOCIRCLE", "Circle"},
        {"GEOOVAL", "Oval"},
        {"GEORECTANGLE", "Rectangle"},
        {"GEOHLINE", "Horizontal line"},
        {"GEOVLINE", "Vertical line"},
    };
    // DList is the field list, not an action, so it is passed over. Any other tool added to
    // objectToolTable() needs an entry in byCode: the ASSERT on the lookup stops the test before
    // the missing entry would be used.
    for (const ObjectTool& t : objectToolTable()) {
        if (QLatin1String(t.toolId) == QLatin1String("DList")) continue;
        const auto caption = byCode.find(QLatin1String(t.code));
        ASSERT_NE(caption, byCode.end()) << t.code;
        QAction* a = d.designer->tool(QLatin1String(t.toolId));
        ASSERT_NE(a, nullptr) << t.toolId;
        EXPECT_EQ(a->text(), caption->second) << t.toolId;
        // The tip repeats the caption, then a colon and the explanation, so the one for TXT starts
        // with "Text:".
        EXPECT_TRUE(a->toolTip().startsWith(caption->second + ":")) << t.toolId;
    }
    // The outline drawing from the CNC program is the part drawing; the data-named picture is not.
    EXPECT_TRUE(d.designer->tool("ID_Icon")->toolTip().contains("CNC program"));
    EXPECT_TRUE(d.designer->tool("ID_Bitmap")->toolTip().contains("Graphic Name"));
}

// Starts with a cancelled type question, then opens a label with no default page set and follows
// it through the document, the field list, the grid boxes and the fitted window. The page of 5760
// by 1440 twips is 4 by 1 inch, on a sheet of 8.5 by 11.
TEST(DesignerWindow, NewLabelWithoutADefaultPageIsFourByOneOnLetter) {
    Designer d;
    d.dataType = "";
    d.designer->triggerTool("ID_New");  // Cancel in the data type selection
    EXPECT_EQ(d.designer->openWindowCount(), 0);
    LabelWindow* w = d.newLabel("Orvalis");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->objectName(), "Label");
    EXPECT_EQ(w->view()->objectName(), "ViewPro1");
    EXPECT_EQ(w->windowTitle(), "Untitled1");
    EXPECT_EQ(w->document().pageWidth(), 5760);
    EXPECT_EQ(w->document().pageHeight(), 1440);
    EXPECT_EQ(w->document().attribString("Lab", "LabPerPage"), "20");
    EXPECT_EQ(w->document().attribString("Lab", "PLoHeight"), "11");
    EXPECT_EQ(w->document().attribString("Lab", "PLoWidth"), "8.5");
    EXPECT_FALSE(w->labelChanged());
    // The field list of a saw file, and its tools.
    auto* list = d.designer->findChild<QListWidget*>("DList");
    ASSERT_EQ(list->count(), 8);
    EXPECT_EQ(list->item(0)->text(), "Program Name");
    // The field number is kept beside the text and is not the row: row 0 carries 3, and a later
    // case finds 5 on row 3. Code that places a field has to take the number from Qt::UserRole.
    EXPECT_EQ(list->item(0)->data(Qt::UserRole).toInt(), 3);
    EXPECT_EQ(d.designer->findChild<QLabel*>("DSLabel")->text(), "Orvalis");
    EXPECT_FALSE(d.designer->tool("ID_Field")->isEnabled());
    // The grid boxes count divisions of the page, not a distance. With 20 across and 20 down, this
    // page has steps of 5760 / 20 = 288 and 1440 / 20 = 72 twips.
    EXPECT_EQ(d.designer->findChild<QLineEdit*>("ID_GridHorz")->text(), "20");
    // The window takes the label's shape within the area beside the field panel, and the label
    // fills it.
    auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
    ASSERT_NE(sub, nullptr);
    EXPECT_TRUE(d.designer->findChild<QDockWidget*>()->isVisible());
    EXPECT_TRUE(sub->mdiArea()->viewport()->rect().contains(sub->geometry()))
        << sub->geometry().width() << " in " << sub->mdiArea()->viewport()->width();
    // Being inside the area is not enough, as a tiny window would be too, so the width is also
    // held above eight tenths of it. Both bounds are loose because frame and panel sizes depend on
    // the style.
    EXPECT_GT(sub->width(), sub->mdiArea()->viewport()->width() * 8 / 10);
    // Step 0 stands for the fitted label, which has no fixed percentage; steps 1 to 8 are the
    // fixed zooms.
    EXPECT_EQ(d.designer->zoomStep(), 0);
    EXPECT_TRUE(d.designer->findChild<QAction*>("ID_ZoomFit")->isChecked());
    EXPECT_TRUE(w->view()->fitToView());
    const QRect viewport = w->view()->viewport()->rect();
    const QPoint topLeft = w->view()->viewportPointOf({0, 0});
    const QPoint bottomRight = w->view()->viewportPointOf({5760, 1440});
    EXPECT_TRUE(viewport.contains(topLeft) && viewport.contains(bottomRight));
    EXPECT_GT(bottomRight.x() - topLeft.x(), viewport.width() * 8 / 10);
    EXPECT_GT(bottomRight.y() - topLeft.y(), viewport.height() * 6 / 10);
    EXPECT_GT(w->view()->zoom(), 100);  // a 4-inch label in a 1100-pixel designer
    EXPECT_EQ(d.designer->findChild<QLabel*>("ID_OpenDocs")->text(), "Labels: 1");
}

// Runs the object tools in one label and checks name, kind, place and the changed flag of what
// each one adds. The answers set at the top serve the tools that ask: text for ID_Text, folder for
// the data pictures, picture for ID_Image. The end turns to barcodes, cancelled questions and a
// refused text.
TEST(DesignerWindow, EveryObjectToolPlacesItsObject) {
    Designer d;
    d.newLabel("Custom CSV");
    d.textAnswer = "Door";
    d.folder = "/shop/programs/";
    d.picture = d.home.file("Pics/Logo.PNG");  // kept as chosen, case and all
    // The number of table rows comes from whichever cup count tool is checked when ID_Cups runs,
    // so this has to come before the loop.
    d.designer->tool("ID_4Cups")->setChecked(true);
    struct Case {
        const char* tool;
        const char* name;
        int kind;
        QPoint place;
    };
    // A name is the object's code and a running number for that code. IC61 is therefore the first
    // IC6 object, not the sixty-first of something, and PD61 below reads the same way. The two
    // line tools start 100 twips in from one edge, while the others start in the corner.
    const Case cases[] = {
        {"ID_Text", "TXT1", kKindText, {0, 0}},
        {"ID_MacFld", "FLD1", kKindText, {0, 0}},
        {"ID_Date", "DTE1", kKindText, {0, 0}},
        {"ID_Time", "TIM1", kKindText, {0, 0}},
        {"ID_Icon", "ICN1", kKindPolyline, {0, 0}},
        {"ID_Icon6", "IC61", kKindPolyline, {0, 0}},
        {"ID_Bitmap", "GPH1", kKindPicture, {0, 0}},
        {"ID_Bitmap6", "GP61", kKindPicture, {0, 0}},
        {"ID_Image", "IMG1", kKindPicture, {0, 0}},
        {"ID_Cups", "CUP1", kKindTable, {0, 0}},
        {"ID_Cups6", "CU61", kKindTable, {0, 0}},
        {"ID_Circle", "GEOCIRCLE1", kKindCircle, {0, 0}},
        {"ID_Oval", "GEOOVAL1", kKindOval, {0, 0}},
        {"ID_Rectangle", "GEORECTANGLE1", kKindRectangle, {0, 0}},
        {"ID_HLine", "GEOHLINE1", kKindLine, {0, 100}},
        {"ID_VLine", "GEOVLINE1", kKindLine, {100, 0}},
    };
    for (const Case& c : cases) {
        // Cleared on every round so that the flag checked at the end was set by this tool and not
        // by the one before.
        d.active()->setLabelChanged(false);
        EXPECT_EQ(d.add(c.tool), c.name) << c.tool;
        const LabelObject* o = d.doc().object(c.name);
        ASSERT_NE(o, nullptr) << c.tool;
        EXPECT_EQ(o->kind, c.kind) << c.tool;
        EXPECT_EQ(QPoint(o->x, o->y), c.place) << c.tool;
        EXPECT_TRUE(d.active()->labelChanged()) << c.tool;
    }
    EXPECT_EQ(d.doc().object("TXT1")->data, "Door");
    EXPECT_EQ(d.doc().attribString("GPH1", "Path"), "/shop/programs/");
    EXPECT_EQ(d.doc().object("IMG1")->data, d.picture);
    EXPECT_EQ(d.doc().object("CUP1")->data.count(';'), 5);  // header and 4 rows
    // Barcodes come from the barcode specification: linear and 2D, either face.
    EXPECT_EQ(d.designer->addBarcode(false, false, "Tpe=11115;Itm=001;Lim=0;Cap=0").name, "BAR1");
    EXPECT_EQ(d.designer->addBarcode(true, true, "Tpe=90000;Itm=000;Lim=3;Cap=0").name, "PD61");
    // Nothing chosen: nothing added.
    d.textAnswer.reset();
    // The count is taken once and compared after the cancelled questions and again after the
    // refused text, so a tool that added an object before finding out it had no answer would show
    // up.
    const int count = d.doc().objectCount();
    d.designer->triggerTool("ID_Text");
    d.folder.clear();
    d.designer->triggerTool("ID_Bitmap");
    EXPECT_EQ(d.doc().objectCount(), count);
    // A ";" would end the attribute value: refused with a message.
    d.textAnswer = "a;b";
    d.designer->triggerTool("ID_Text");
    EXPECT_EQ(d.doc().objectCount(), count);
    ASSERT_FALSE(d.messages.isEmpty());
    EXPECT_TRUE(d.messages.last().contains(";"));
}

// Builds a rectangle from 200, 200 to 800, 600 and a circle from 2000, 200 to 2400, 600, then
// selects by click, Shift+click and rubber band. A plain click replaces the selection, Shift+click
// adds an object or takes it out, and a click on empty label clears it.
TEST(DesignerWindow, ClickShiftAndRubberBandSelect) {
    Designer d;
    d.newLabel();
    // Step 5 is 100 %. A fixed zoom keeps pixel distances the same whatever size the window was
    // given, where one pixel is 15 twips at 96 pixels to the inch.
    d.designer->tool("ID_Zoom5")->trigger();
    const QString a = d.add("ID_Rectangle");
    d.doc().setObjectX(a, 200);
    d.doc().setObjectY(a, 200);
    d.doc().setObjectW(a, 600);
    d.doc().setObjectH(a, 400);
    const QString b = d.add("ID_Circle");
    d.doc().setObjectX(b, 2000);
    d.doc().setObjectY(b, 200);
    d.doc().setObjectW(b, 400);
    d.doc().setObjectH(b, 400);
    // The setters above changed only the document. The view has to take over the new places before
    // a click is aimed at them, or the mouse would meet the old drawings.
    d.active()->documentChanged();
    QTest::mouseClick(d.viewport(), Qt::LeftButton, {}, d.over(a));
    EXPECT_EQ(d.doc().selection(), QStringList{a});
    QTest::mouseClick(d.viewport(), Qt::LeftButton, Qt::ShiftModifier, d.over(b));
    EXPECT_EQ(d.doc().selection(), QStringList({a, b}));
    QTest::mouseClick(d.viewport(), Qt::LeftButton, Qt::ShiftModifier, d.over(a));
    EXPECT_EQ(d.doc().selection(), QStringList{b});
    QTest::mouseClick(d.viewport(), Qt::LeftButton, {}, d.at(1400, 1200));  // empty label
    EXPECT_TRUE(d.doc().selection().isEmpty());
    // This band runs from 100 to 2500 across and encloses both shapes; the next one stops at 900,
    // past the rectangle's right edge at 800 and well before the circle at 2000.
    d.drag(d.at(100, 100), d.at(2500, 700));
    EXPECT_EQ(d.doc().selection(), QStringList({a, b}));
    d.drag(d.at(100, 100), d.at(900, 700));
    EXPECT_EQ(d.doc().selection(), QStringList({a}));
    // Selecting changes nothing in the label.
    d.active()->setLabelChanged(false);
    QTest::mouseClick(d.viewport(), Qt::LeftButton, {}, d.over(b));
    EXPECT_FALSE(d.active()->labelChanged());
}

// Drags two selected objects, first freely and then with snapping. The rectangle lies at 0, 0 and
// the circle at 1500, 0, so the first part shows that both move by the same amount.
TEST(DesignerWindow, DraggingMovesTheSelectionAndSnapsToTheGrid) {
    Designer d;
    d.newLabel();
    d.designer->tool("ID_Zoom5")->trigger();
    const QString a = d.add("ID_Rectangle");
    const QString b = d.add("ID_Circle");
    d.doc().setObjectX(b, 1500);
    d.active()->documentChanged();
    d.doc().selectAll();
    // selectObject with an empty name clears the selection and with a name adds to it. Tests use
    // this pair of calls to get a known selection in a known order.
    d.doc().selectObject("");
    d.doc().selectObject(a);
    d.doc().selectObject(b);
    d.active()->setLabelChanged(false);
    // No snapping: the objects follow the mouse.
    const QPoint from = d.over(a);
    const QPoint to = from + QPoint(40, 20);
    // The distance expected is the difference of two converted points, the same conversion that a
    // drag goes through, so rounding in the step from pixels to twips cannot make the comparison
    // fail. At 100 % the 40 by 20 pixels come to about 600 by 300 twips.
    const QPoint moved = d.view()->labelPointAt(to) - d.view()->labelPointAt(from);
    d.drag(from, to);
    EXPECT_EQ(QPoint(d.doc().object(a)->x, d.doc().object(a)->y), moved);
    EXPECT_EQ(QPoint(d.doc().object(b)->x, d.doc().object(b)->y), QPoint(1500, 0) + moved);
    EXPECT_TRUE(d.active()->labelChanged());
    // An item's position is in label units, equal to the object's x and y, so zooming never has to
    // move items.
    EXPECT_EQ(d.view()->itemFor(a)->pos(), QPointF(moved));
    // Snapping on: both land on grid lines (steps 288 across and 72 down).
    d.designer->tool("ID_SnaptoGrid")->setChecked(true);
    d.drag(d.over(a), d.over(a) + QPoint(13, 9));
    // The two objects are 1500 twips apart, which is 5 * 288 and 60 over. One common shift could
    // not put both on grid lines, so this holds only if each object is snapped for itself.
    for (const QString& name : {a, b}) {
        EXPECT_EQ(d.doc().object(name)->x % 288, 0) << name.toStdString();
        EXPECT_EQ(d.doc().object(name)->y % 72, 0) << name.toStdString();
    }
}

// Covers two limits of dragging: the stored text has to survive a move unchanged, and a grid that
// is absent or finer than useful must neither divide by zero nor throw the object to a far place.
TEST(DesignerWindow, AMovedTextKeepsItsTextAndATinyGridSnapsNothing) {
    Designer d;
    d.newLabel();
    d.designer->tool("ID_Zoom5")->trigger();
    d.textAnswer = "Cabinet B600";
    const QString t = d.add("ID_Text");
    d.drag(d.over(t), d.over(t) + QPoint(30, 20));
    EXPECT_EQ(d.doc().object(t)->data, "Cabinet B600");  // its last character stays
    EXPECT_GT(d.doc().object(t)->x, 0);
    // A grid of 0 divisions, and one far finer than a twip: snapping leaves the place as it is.
    d.designer->tool("ID_SnaptoGrid")->setChecked(true);
    for (const char* divisions : {"0", "1000"}) {
        auto* gridHorz = d.designer->findChild<QLineEdit*>("ID_GridHorz");
        gridHorz->setText(divisions);
        // setText() does not emit editingFinished, and the designer takes the box's value on that
        // signal, so the test sends it as leaving the box would.
        Q_EMIT gridHorz->editingFinished();
        const QPoint before(d.doc().object(t)->x, d.doc().object(t)->y);
        const QPoint from = d.over(t);
        const QPoint moved =
            d.view()->labelPointAt(from + QPoint(17, 0)) - d.view()->labelPointAt(from);
        d.drag(from, from + QPoint(17, 0));
        // With 0 divisions there is no step, and the object has to follow the mouse by exactly the
        // converted 17 pixels. With 1000 the step is 5.76 twips, rounded to 6, so only the
        // remainder is checked.
        if (QByteArray(divisions) == "0")
            EXPECT_EQ(d.doc().object(t)->x, before.x() + moved.x());
        else
            EXPECT_EQ(d.doc().object(t)->x % 6, 0);  // 5760 / 1000 rounds to a step of 6
    }
}

// Checks that documentChanged() compares the label with what is drawn: a moved object keeps its
// graphics item, a resized one is drawn again, and a removed one loses its item. Redrawing
// everything would still look right but fail the pointer comparison.
TEST(DesignerWindow, OnlyChangedObjectsAreRedrawn) {
    Designer d;
    d.newLabel();
    const QString a = d.add("ID_Circle");
    const QString b = d.add("ID_Rectangle");
    // The pointer is kept to tell a moved item from a newly made one. It may be used only until
    // the object is redrawn or removed, which is why the rectangle's item is looked up again after
    // the change.
    QGraphicsItem* itemA = d.view()->itemFor(a);
    d.doc().setObjectX(a, 700);  // a move keeps the drawing
    d.doc().setObjectW(b, 300);  // a new size draws anew
    d.active()->documentChanged();
    EXPECT_EQ(d.view()->itemFor(a), itemA);
    EXPECT_EQ(itemA->pos(), QPointF(700, 0));
    EXPECT_NE(d.view()->itemFor(b), nullptr);
    // Drawn at the new width (the tool's was 1000): the box and its pen, nothing of the old size.
    const QRectF drawn = d.view()->itemFor(b)->boundingRect();
    EXPECT_TRUE(drawn.contains(QRectF(0, 0, 300, d.doc().object(b)->height)));
    // The limit is 430 twips, which leaves room for the pen on both sides yet stays far below the
    // old width of 1000.
    EXPECT_LT(drawn.width(), 300 + 2 * 15 + 100);
    d.doc().removeObject(a);
    d.active()->documentChanged();
    EXPECT_EQ(d.view()->itemFor(a), nullptr);
}

// The selection is cleared before the right click, so the text being selected afterwards is the
// click's doing. The second half uses the same window to check that Delete in the font box edits
// the list of fonts.
TEST(DesignerWindow, TheRightButtonShowsTheObjectMenu) {
    Designer d;
    d.newLabel();
    d.designer->tool("ID_Zoom5")->trigger();
    d.textAnswer = "Menu";
    const QString t = d.add("ID_Text");
    d.doc().selectObject("");
    QTest::mouseClick(d.viewport(), Qt::RightButton, {}, d.over(t));
    EXPECT_EQ(d.doc().selection(), QStringList{t});  // what is under the pointer
    auto* popup = d.designer->findChild<QMenu*>("ID_PopUp");
    ASSERT_NE(popup, nullptr);
    // The menu is open while the test goes on, so it must be shown without a blocking loop; a menu
    // run with exec() would keep the click from returning.
    EXPECT_TRUE(popup->isVisible());
    EXPECT_TRUE(d.designer->tool("ID_EditText")->isEnabled());
    EXPECT_FALSE(d.designer->tool("ID_ModifyBarcode")->isEnabled());
    // Some popup entries are separate actions whose names end in _Menu, beside the tool of the
    // same name without it. Their enabled state has to be checked on the popup's own action.
    EXPECT_FALSE(d.designer->tool("ID_Group_Menu")->isEnabled());
    EXPECT_TRUE(d.designer->tool("ID_Delete_Menu")->isEnabled());
    popup->hide();
    // The font box: Delete takes a font off its list.
    auto* font = d.designer->findChild<QComboBox*>("ID_Font");
    const int count = font->count();
    const QString current = font->currentText();
    QTest::keyClick(font->lineEdit(), Qt::Key_Delete);
    EXPECT_EQ(font->count(), count - 1);
    // MatchFixedString ignores case, so this also rules out the font staying in the list under
    // another spelling. The box has to move on to another font and not go blank.
    EXPECT_EQ(font->findText(current, Qt::MatchFixedString), -1);
    EXPECT_FALSE(font->currentText().isEmpty());
}

// The arrow keys move the selection: with Shift by one grid step, without it by one screen pixel.
// From 576, twice the step of 288, Shift+Right gives 864. One pixel at 100 % is about 15 twips,
// hence the range between 0 and 30 for y.
TEST(DesignerWindow, KeysOnTheLabelNudgeAndDelete) {
    Designer d;
    d.newLabel();
    d.designer->tool("ID_Zoom5")->trigger();
    const QString a = d.add("ID_Circle");
    d.doc().setObjectX(a, 576);
    d.active()->documentChanged();
    // The click both selects the circle and sends the press to the viewport, which the key events
    // are then addressed to.
    QTest::mouseClick(d.viewport(), Qt::LeftButton, {}, d.over(a));
    d.active()->setLabelChanged(false);
    QTest::keyClick(d.viewport(), Qt::Key_Right, Qt::ShiftModifier);  // one grid step: 288
    EXPECT_EQ(d.doc().object(a)->x, 864);
    EXPECT_TRUE(d.active()->labelChanged());
    QTest::keyClick(d.viewport(), Qt::Key_Down);  // about one screen pixel
    EXPECT_GT(d.doc().object(a)->y, 0);
    EXPECT_LT(d.doc().object(a)->y, 30);
    d.answer = QMessageBox::Yes;
    QTest::keyClick(d.viewport(), Qt::Key_Delete);
    EXPECT_EQ(d.questions.last(), "Are You Sure You Wish To Delete The Selected Items?");
    EXPECT_EQ(d.doc().object(a), nullptr);
    d.designer->triggerTool("ID_UndoDelete");
    EXPECT_NE(d.doc().object(a), nullptr);
}

// Drags the bottom-right handle freely and then the right one with snapping. The rectangle is made
// 1000 by 500 so that its handles are clear of the page's lower edge at 1440; 60 by 30 pixels then
// add about 900 by 450 twips while x and y stay 0.
TEST(DesignerWindow, HandlesResizeOneObject) {
    Designer d;
    d.newLabel();
    d.designer->tool("ID_Zoom5")->trigger();
    const QString a = d.add("ID_Rectangle");  // 1000 x 1000 at 0, 0: the page is 1440 high
    d.doc().setObjectW(a, 1000);
    d.doc().setObjectH(a, 500);
    d.active()->documentChanged();
    d.active()->setLabelChanged(false);
    const QPoint corner = d.at(1000, 500);  // bottom-right handle
    d.drag(corner, corner + QPoint(60, 30));
    const QPoint delta =
        d.view()->labelPointAt(corner + QPoint(60, 30)) - d.view()->labelPointAt(corner);
    const LabelObject* o = d.doc().object(a);
    EXPECT_EQ(QRect(o->x, o->y, o->width, o->height),
              QRect(0, 0, 1000 + delta.x(), 500 + delta.y()));
    EXPECT_TRUE(d.active()->labelChanged());
    d.designer->tool("ID_SnaptoGrid")->setChecked(true);
    const QPoint right = d.at(o->width, o->height / 2);  // right edge handle
    d.drag(right, right + QPoint(25, 0));
    // The left edge is at 0, so a width that is a multiple of 288 means that the right edge lies
    // on a grid line.
    EXPECT_EQ(d.doc().object(a)->width % 288, 0);
}

// Sends the enter and drop events that a real drag would end with, then checks that the field list
// produces the same kind of data. The payload is the field number, a tab and the field name.
TEST(DesignerWindow, ADroppedFieldBecomesADataObjectWhereItFalls) {
    Designer d;
    d.newLabel("Orvalis");
    d.designer->tool("ID_Zoom5")->trigger();
    QMimeData mime;
    mime.setData(LabelView::kFieldMimeType, QByteArray("5\tLength"));
    const QPoint to = d.at(1200, 300);
    QDragEnterEvent enter(to, Qt::CopyAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(d.viewport(), &enter);
    // Qt delivers a drop only to a widget that accepted the enter event, so without this a real
    // drag would show the forbidden cursor and nothing would fall.
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(to), Qt::CopyAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(d.viewport(), &drop);
    const LabelObject* o = d.doc().object("DAT1");
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->data, "Length");
    // The stored number has a leading blank, so 5 is written as " 5"; code that compares the
    // attribute as text has to allow for it.
    EXPECT_EQ(d.doc().attribString("DAT1", "FldNumb"), " 5");
    EXPECT_EQ(QPoint(o->x, o->y), d.view()->labelPointAt(to));
    EXPECT_TRUE(d.active()->labelChanged());
    // The list gives that type of drag.
    auto* list = d.designer->findChild<QListWidget*>("DList");
    // The caller owns what mimeData() returns, hence the unique_ptr. Row 3 of this list is field
    // 5, the same number as in the payload above.
    std::unique_ptr<QMimeData> made(list->model()->mimeData({list->model()->index(3, 0)}));
    ASSERT_TRUE(made);
    EXPECT_EQ(made->data(LabelView::kFieldMimeType), QByteArray("5\tLength"));
}

// Follows the width of a field box from the part list to the label: the value source set on the
// designer supplies the list's values, and the box is as wide as the widest of them and the
// field's name. The width is then checked against fitFieldText, the same fitting that printing
// uses.
TEST(DesignerWindow, ADroppedFieldHoldsTheLoadedListsValuesAndGrowsWithItsFont) {
    Designer d;
    // An empty printer list keeps the result from depending on the printers of the machine that
    // runs the test.
    d.app->setPrinterListProvider([] { return QStringList{}; });
    const QString label = test::examplesDir() + "labels/CABINET PARTS.LBL";
    // What the main window holds: the label and its part list.
    ASSERT_TRUE(d.app->chooseLabel(label));
    ASSERT_TRUE(d.app->importPartList(
        loadPartList(test::examplesDir() + "parts/kitchen.csv", d.app->dataTypeCode())));
    // The designer holds no part list itself. It asks this function for the values of a field
    // number, passing the label so that a label of another data type can get an empty list.
    d.designer->setFieldValueSource(
        [&d](const LabelDocument& l, int field) { return d.app->partListValues(l, field); });
    ASSERT_NE(d.designer->openLabel(label), nullptr);
    // Does a whole drop at a label point and returns the new object's name, which works because
    // the dropped object becomes the selection.
    const auto dropField = [&d](const QByteArray& field, QPoint labelPoint) {
        QMimeData mime;
        mime.setData(LabelView::kFieldMimeType, field);
        const QPoint to = d.at(labelPoint.x(), labelPoint.y());
        QDragEnterEvent enter(to, Qt::CopyAction, &mime, Qt::LeftButton, {});
        QApplication::sendEvent(d.viewport(), &enter);
        QDropEvent drop(QPointF(to), Qt::CopyAction, &mime, Qt::LeftButton, {});
        QApplication::sendEvent(d.viewport(), &drop);
        return d.doc().selection().value(0);
    };
    const QStringList cabinets = d.app->partListValues(d.doc(), 2);
    EXPECT_EQ(cabinets, QStringList({"Base B600", "Drawer D800", "Wall W400", "Tall T600"}));
    const QString dropped = dropField("2\tCabinet", QPoint(100, 700));
    ASSERT_TRUE(dropped.startsWith("DAT")) << dropped.toStdString();
    const LabelObject* o = d.doc().object(dropped);
    EXPECT_EQ(o->width,
              fieldBoxWidth(cabinets + QStringList{"Cabinet"}, TextStyle{}, measureTextTwips));
    // Every value of the list prints whole in it, as printing fits a field.
    for (const QString& value : cabinets)
        EXPECT_EQ(fitFieldText(value, "Arial", 10, false, o->width), value);
    // Two twips less already cuts the longest value, which shows that the box has hardly any spare
    // width.
    EXPECT_NE(fitFieldText("Drawer D800", "Arial", 10, false, o->width - 2),
              "Drawer D800");  // not wider than needed
    // A bigger size from the size box grows it so the values still print whole.
    auto* size = d.designer->findChild<QComboBox*>("ID_Size");
    // Setting the text in code does not emit textActivated, the signal of a user's choice, so it
    // is sent by hand. Without it the selected field would keep its size.
    size->setCurrentText("16");
    Q_EMIT size->textActivated("16");
    o = d.doc().object(dropped);
    for (const QString& value : cabinets)
        EXPECT_EQ(fitFieldText(value, "Arial", 16, false, o->width), value);
    // Near the right edge: no further than the label.
    const LabelObject* edge = d.doc().object(dropField("2\tCabinet", QPoint(5000, 700)));
    EXPECT_EQ(edge->x + edge->width, d.doc().pageWidth());
    // A label of another type does not take this list's values: 12 characters of the size
    // box's 16 points.
    d.newLabel("Orvalis");
    const LabelObject* other = d.doc().object(dropField("3\tProgram Name", QPoint(100, 100)));
    // The size box still holds 16 from the earlier window and applies to new objects in any label.
    // With no values from the list, twelve zeros stand for the text to be measured.
    TextStyle sixteen;
    sixteen.size = 16;
    EXPECT_EQ(other->width,
              fieldBoxWidth({"000000000000", "Program Name"}, sixteen, measureTextTwips));
}

// Places fields from the list without dragging. The first goes to the top left corner, the next
// below it, and further ones wherever they fit, until eight boxes share the label without
// overlapping or crossing its edge.
TEST(DesignerWindow, EnterOrADoubleClickInTheFieldListPlacesTheFieldAtTheNextFreePlace) {
    Designer d;
    d.app->setPrinterListProvider([] { return QStringList{}; });
    const QString label = test::examplesDir() + "labels/CABINET PARTS.LBL";
    ASSERT_TRUE(d.app->chooseLabel(label));
    ASSERT_TRUE(d.app->importPartList(
        loadPartList(test::examplesDir() + "parts/kitchen.csv", d.app->dataTypeCode())));
    d.designer->setFieldValueSource(
        [&d](const LabelDocument& l, int field) { return d.app->partListValues(l, field); });
    d.newLabel("Custom CSV");
    LabelDocument& doc = d.doc();
    // Writes the field names straight into the Lab holder, as a field setup would leave them. The
    // list does not watch the document, so showDataFields() has to fill it again before its rows
    // can be used.
    doc.setObjectAttrib("Lab", "FieldSet=Cabinet Parts;Fld1=Part;Fld2=Cabinet;Fld3=Program");
    d.designer->showDataFields("Custom CSV");
    auto* list = d.designer->findChild<QListWidget*>("DList");
    ASSERT_EQ(list->count(), 3);
    list->setFocus();
    // Enter on "Part": the empty label's top left corner.
    list->setCurrentRow(0);
    QTest::keyClick(list, Qt::Key_Return);
    const QString part = doc.selection().value(0);
    ASSERT_TRUE(part.startsWith("DAT")) << part.toStdString();
    const LabelObject* o = doc.object(part);
    EXPECT_EQ(o->data, "Part");
    EXPECT_EQ(QPoint(o->x, o->y), QPoint(0, 0));
    // Sized as a field dropped there is sized.
    {
        // The same field is placed in a second document by the function under the tool, with the
        // same values and toolbar style, and only the sizes are compared. This ties Enter and
        // dropping together without writing down a width that depends on the fonts installed.
        LabelDocument dropped = newLabelDocument("Custom CSV", fallbackPageLayout());
        ToolInput input;
        input.fieldName = "Part";
        input.fieldNumber = 1;
        input.fieldValues = d.app->partListValues(doc, 1);
        const CreateResult made =
            createFromTool(dropped, "DList", QPoint(0, 0), input, d.designer->toolbarStyle());
        ASSERT_TRUE(made.ok());
        EXPECT_EQ(QSize(o->width, o->height),
                  QSize(dropped.object(made.name)->width, dropped.object(made.name)->height));
    }
    EXPECT_TRUE(d.active()->labelChanged());
    // A double-click on "Cabinet": below it, at its left.
    const QRect second = list->visualItemRect(list->item(1));
    // The item must have a visible rectangle, otherwise its centre would be no place to click and
    // the test would fail further down for an unclear reason.
    ASSERT_FALSE(second.isEmpty());
    ASSERT_TRUE(list->isVisible());
    // Counts the list's own signal. If no field appeared, this tells a double-click that never
    // arrived from one that was handled wrongly, and a count of 1 rules out a field placed twice.
    int clicks = 0;
    QObject::connect(list, &QListWidget::itemDoubleClicked, [&clicks] { ++clicks; });
    // A real double-click: a click, then the second press that is the double-click.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, second.center());
    EXPECT_EQ(clicks, 1);
    const QString cabinet = doc.selection().value(0);
    ASSERT_NE(cabinet, part);
    const LabelObject* c = doc.object(cabinet);
    o = doc.object(part);  // placing another object may have moved the objects in memory
    EXPECT_EQ(c->data, "Cabinet");
    EXPECT_EQ(QPoint(c->x, c->y), QPoint(0, o->y + o->height));
    EXPECT_EQ(doc.selection(), QStringList{cabinet});
    // Enter on "Program" six times: the label fills up, and every box stays on the label.
    list->setCurrentRow(2);
    // The keypad's Enter is used here and Return above, so both keys are covered.
    for (int i = 0; i < 6; ++i) QTest::keyClick(list, Qt::Key_Enter);
    std::vector<QRect> boxes;
    for (const LabelObject& b : doc.objects())
        if (b.kind == kKindText) boxes.emplace_back(b.x, b.y, b.width, b.height);
    // One Part, one Cabinet and six Program fields make eight; a label that refused the last ones
    // for lack of room would give fewer.
    EXPECT_EQ(boxes.size(), 8u);
    const QRect page(0, 0, doc.pageWidth(), doc.pageHeight());
    for (size_t i = 0; i < boxes.size(); ++i) {
        EXPECT_TRUE(page.contains(boxes[i])) << i;
        // Compares each pair once. QRect takes its right and bottom edges as the last point
        // inside, so a box that starts exactly where another ends does not count as overlapping.
        for (size_t j = 0; j < i; ++j) EXPECT_FALSE(boxes[i].intersects(boxes[j])) << i << " " << j;
    }
}

// Groups two texts, copies the group into a second window, then deletes, restores, cuts and pastes
// it there. The clipboard belongs to the designer and not to a label window, which is what lets
// the second paste target be another label.
TEST(DesignerWindow, OneClipboardServesEveryWindowAndDeletesUndo) {
    Designer d;
    d.newLabel();
    d.textAnswer = "Left";
    d.add("ID_Text");
    d.textAnswer = "Right";
    const QString right = d.add("ID_Text");
    d.doc().setObjectX(right, 2000);
    d.doc().selectObject("");
    d.doc().selectObject("TXT1");
    d.doc().selectObject("TXT2");
    d.active()->setLabelChanged(false);
    d.designer->triggerTool("ID_Group");
    ASSERT_NE(d.doc().object("GRP1"), nullptr);
    EXPECT_TRUE(d.active()->labelChanged());
    // The group's own data is the text of its members joined in order, here "Left" and "Right".
    EXPECT_EQ(d.doc().object("GRP1")->data, "LeftRight");
    d.doc().selectObject("");
    d.doc().selectObject("GRP1");
    d.designer->triggerTool("ID_Copy");
    // Another window: pasting there names the copies anew, members stay off the label.
    d.newLabel();
    d.active()->setLabelChanged(false);
    d.designer->triggerTool("ID_Paste");
    const LabelDocument& second = d.doc();
    ASSERT_EQ(second.selection().size(), 1);
    const QString group = second.selection().first();
    EXPECT_TRUE(group.startsWith("GRP"));
    // A group refers to its members by name in OBJ1 and OBJ2, so pasting has to bring the members
    // along and point these at them. The names are looked up in the second document, where only
    // copies can be found. An x of -10000 is how a member is kept off the visible label.
    for (const char* key : {"OBJ1", "OBJ2"}) {
        const QString member = second.attribString(group, key);
        ASSERT_NE(second.object(member), nullptr) << key;
        EXPECT_EQ(second.object(member)->x, -10000) << key;
    }
    EXPECT_TRUE(d.active()->labelChanged());
    // Delete asks; No keeps, Yes removes, Undo Delete brings it back.
    d.answer = QMessageBox::No;
    d.designer->triggerTool("ID_Delete");
    EXPECT_EQ(d.questions.last(), "Are You Sure You Wish To Delete The Selected Items?");
    EXPECT_NE(d.doc().object(group), nullptr);
    d.answer = QMessageBox::Yes;
    d.designer->triggerTool("ID_Delete");
    EXPECT_EQ(d.doc().object(group), nullptr);
    d.designer->triggerTool("ID_UndoDelete");
    EXPECT_NE(d.doc().object(group), nullptr);
    // Cut then paste in the same window.
    d.doc().selectObject("");
    // Undo Delete restored the object, but Cut works on the selection, so the test selects the
    // group itself instead of counting on what the restore left selected.
    d.doc().selectObject(group);
    d.designer->triggerTool("ID_Cut");
    EXPECT_EQ(d.doc().object(group), nullptr);
    d.designer->triggerTool("ID_Paste");
    EXPECT_EQ(d.doc().selection().size(), 1);
}

// Sends each style tool to one selected text and checks both the stored attribute and the changed
// flag, then shows the way back, where selecting the text sets the toolbar from its attributes.
TEST(DesignerWindow, StylesMarkTheLabelChanged) {
    Designer d;
    d.newLabel();
    d.textAnswer = "Style me";
    const QString t = d.add("ID_Text");
    // Clears the flag, runs one action and reports whether that action set it, so no check
    // benefits from the change before it.
    const auto changedBy = [&](const std::function<void()>& act) {
        d.active()->setLabelChanged(false);
        act();
        return d.active()->labelChanged();
    };
    EXPECT_TRUE(changedBy([&] { d.designer->tool("ID_Bold")->trigger(); }));
    EXPECT_EQ(d.doc().attribString(t, "FontBold"), "1");
    EXPECT_TRUE(changedBy([&] { d.designer->tool("ID_Italic")->trigger(); }));
    EXPECT_TRUE(changedBy([&] { d.designer->tool("ID_Underline")->trigger(); }));
    EXPECT_TRUE(changedBy([&] { d.designer->tool("ID_Right")->trigger(); }));
    EXPECT_EQ(d.doc().attribString(t, "ObjectAlign"), "2");
    // The alignment buttons exclude each other: choosing Right has to release Left, or the toolbar
    // would show two alignments for one text.
    EXPECT_FALSE(d.designer->tool("ID_Left")->isChecked());
    EXPECT_TRUE(changedBy([&] { d.designer->tool("ID_Red")->trigger(); }));
    // Colours are stored as a decimal number with red in the lowest byte, so pure red is 255; with
    // red in the highest of three bytes it would be 16711680.
    EXPECT_EQ(d.doc().attribString(t, "ForeColor"), "255");
    auto* size = d.designer->findChild<QComboBox*>("ID_Size");
    EXPECT_TRUE(changedBy([&] {
        size->setCurrentText("14");
        Q_EMIT size->textActivated("14");
    }));
    EXPECT_EQ(d.doc().attribString(t, "FontSize"), "14");
    auto* font = d.designer->findChild<QComboBox*>("ID_Font");
    EXPECT_TRUE(changedBy([&] { Q_EMIT font->textActivated("Courier"); }));
    // The quotes are part of the stored font name, so a comparison with the bare name would fail.
    EXPECT_EQ(d.doc().attribString(t, "ObjectFontName"), "\"Courier\"");
    // The toolbar follows the selection.
    d.doc().selectObject("");
    d.textAnswer = "Plain";
    // Bold is switched off while nothing is selected, so it alters the toolbar alone. The click on
    // the first text afterwards then has to switch it on again, which a toolbar that merely stayed
    // as it was would not do.
    d.designer->tool("ID_Bold")->setChecked(false);
    d.doc().setObjectX(d.add("ID_Text"), 3000);
    d.active()->documentChanged();
    QTest::mouseClick(d.viewport(), Qt::LeftButton, {}, d.over(t));
    EXPECT_TRUE(d.designer->tool("ID_Bold")->isChecked());
    EXPECT_EQ(size->currentText(), "14");
    // Edit text: the new text replaces the old one.
    d.textAnswer = "Edited";
    EXPECT_TRUE(changedBy([&] { d.designer->triggerTool("ID_EditText"); }));
    EXPECT_EQ(d.doc().object(t)->data.left(6), "Edited");
    // Grid boxes are the label's.
    auto* gridHorz = d.designer->findChild<QLineEdit*>("ID_GridHorz");
    EXPECT_TRUE(changedBy([&] {
        gridHorz->setText("15");
        Q_EMIT gridHorz->editingFinished();
    }));
    EXPECT_EQ(d.doc().attribString("Lab", "GridHorz"), "15");
    // Only the horizontal box was changed, so the vertical count keeps its 20.
    EXPECT_EQ(d.view()->grid(), QPoint(15, 20));
}

// Changes a cup table's column widths first as text, with the widths in twips parted by bars, and
// then with the mouse.
TEST(DesignerWindow, CupColumnsAreEditedAsOneLine) {
    Designer d;
    d.newLabel();
    const QString cup = d.add("ID_Cups");
    d.textAnswer = "500|700|500|500";
    d.active()->setLabelChanged(false);
    d.designer->triggerTool("ID_ResizeCups");
    EXPECT_EQ(tableColumnWidths(*d.doc().object(cup)), QList<int>({500, 700, 500, 500}));
    EXPECT_TRUE(d.active()->labelChanged());
    // Or with the mouse: the marker under column 2 drags its right edge.
    d.designer->tool("ID_Zoom5")->trigger();
    d.doc().selectObject("");
    d.doc().selectObject(cup);
    d.doc().setObjectX(cup, 300);
    d.doc().setObjectY(cup, 100);
    d.active()->documentChanged();
    const LabelObject* table = d.doc().object(cup);
    // The marker hangs below the table, so the point is taken on its lower edge and moved 9 pixels
    // down, a distance on screen that does not depend on zoom. Across, it lies at the table's 300
    // plus the first two columns, 500 and 700, which is 1500.
    const QPoint marker = d.at(300 + 500 + 700, table->y + table->height) + QPoint(0, 9);
    d.drag(marker, marker + QPoint(30, 0));
    // The growth is measured in label units between the two ends of the drag. Only the second
    // column may take it: 30 pixels at 100 % add about 450, and the other three keep 500.
    const int grown =
        d.view()->labelPointAt(marker + QPoint(30, 0)).x() - d.view()->labelPointAt(marker).x();
    EXPECT_EQ(tableColumnWidths(*d.doc().object(cup)), QList<int>({500, 700 + grown, 500, 500}));
    EXPECT_EQ(d.doc().object(cup)->x, 300);  // the table stays where it is
    // One part that is not a number refuses the whole line. The widths stay as the drag left them,
    // with none of the entry taken over, and a message is shown.
    d.textAnswer = "500|x";
    d.designer->triggerTool("ID_ResizeCups");
    EXPECT_EQ(tableColumnWidths(*d.doc().object(cup)), QList<int>({500, 700 + grown, 500, 500}));
    EXPECT_FALSE(d.messages.isEmpty());
}

// The order of this list is the drawing order, from the lowest object to the topmost, with the Lab
// holder at index 0. That makes it the measure for Bring to Front and Send to Back.
QStringList objectNames(const LabelDocument& doc) {
    QStringList list;
    for (const LabelObject& o : doc.objects()) list << o.name;
    return list;
}

// Puts a text inside a frame that was added later and so lies above it. Were the frame hit over
// its whole area, it would catch each click meant for the text; being hit on its outline alone, it
// lets the click through.
TEST(DesignerWindow, ClicksInsideAFrameReachTheTextsAndAltClickCycles) {
    Designer d;
    d.newLabel();
    d.designer->tool("ID_Zoom5")->trigger();
    d.textAnswer = "Inside";
    const QString text = d.add("ID_Text");
    d.doc().setObjectX(text, 800);
    d.doc().setObjectY(text, 300);  // away from the frame's handles
    const QString frame = d.add("ID_Rectangle");
    d.doc().setObjectX(frame, 100);
    d.doc().setObjectY(frame, 100);
    // The frame leaves 100 twips free all round, so it runs from 100 to 5660 across and from 100
    // to 1340 down. The clicks below at x 100 meet its left side, and the one at 3000, 1100 falls
    // in its empty middle.
    d.doc().setObjectW(frame, d.doc().pageWidth() - 200);
    d.doc().setObjectH(frame, d.doc().pageHeight() - 200);
    d.active()->documentChanged();
    d.doc().selectObject("");
    // A click on the text inside the frame selects the text, and bold goes to the text.
    QTest::mouseClick(d.viewport(), Qt::LeftButton, {}, d.over(text));
    EXPECT_EQ(d.doc().selection(), QStringList{text});
    // The button acts on the selection as soon as it is switched. An empty FontBold on the frame
    // shows that the click really selected the text alone.
    d.designer->tool("ID_Bold")->setChecked(true);
    EXPECT_EQ(d.doc().attribString(text, "FontBold"), "1");
    EXPECT_EQ(d.doc().attribString(frame, "FontBold"), "");
    // The frame's outline selects the frame; its empty middle selects nothing.
    QTest::mouseClick(d.viewport(), Qt::LeftButton, {}, d.at(100, 700));
    EXPECT_EQ(d.doc().selection(), QStringList{frame});
    QTest::mouseClick(d.viewport(), Qt::LeftButton, {}, d.at(3000, 1100));
    EXPECT_TRUE(d.doc().selection().isEmpty());
    // A band inside the frame takes the text alone.
    const LabelObject* t = d.doc().object(text);
    d.drag(d.at(t->x - 100, t->y - 100), d.at(t->x + t->width + 100, t->y + t->height + 100));
    EXPECT_EQ(d.doc().selection(), QStringList{text});
    // Where the text crosses the frame's edge, Alt+click goes from the frame down to the text
    // and round again.
    d.doc().setObjectX(text, 0);
    d.active()->documentChanged();
    // With the text moved to x 0, this point lies both in the text and on the frame's left side. A
    // plain click takes the topmost object there, which is the frame, and each Alt+click goes one
    // object further down.
    const QPoint edge = d.at(100, t->y + t->height / 2);
    QTest::mouseClick(d.viewport(), Qt::LeftButton, {}, edge);
    EXPECT_EQ(d.doc().selection(), QStringList{frame});
    QTest::mouseClick(d.viewport(), Qt::LeftButton, Qt::AltModifier, edge);
    EXPECT_EQ(d.doc().selection(), QStringList{text});
    QTest::mouseClick(d.viewport(), Qt::LeftButton, Qt::AltModifier, edge);
    EXPECT_EQ(d.doc().selection(), QStringList{frame});
    QTest::mouseClick(d.viewport(), Qt::LeftButton, Qt::AltModifier, edge);
    EXPECT_EQ(d.doc().selection(), QStringList{text});
}

// Sends a frame behind a text by the popup menu and checks that the order holds in the view, for
// clicks, through delete and restore, and through the file. The text crosses the frame's left side
// at x 100, and one point there decides which of them is on top.
TEST(DesignerWindow, FrontAndBackChangeTheLabelAndSurviveSavingAndDeleteUndo) {
    Designer d;
    d.newLabel();
    d.designer->tool("ID_Zoom5")->trigger();
    d.textAnswer = "Edge";
    const QString text = d.add("ID_Text");
    d.doc().setObjectX(text, 0);
    d.doc().setObjectY(text, 300);  // away from the frame's handles
    const QString frame = d.add("ID_Rectangle");
    d.doc().setObjectX(frame, 100);
    d.doc().setObjectY(frame, 100);
    d.doc().setObjectW(frame, 3000);
    d.doc().setObjectH(frame, 1000);
    d.active()->documentChanged();
    // A copy and not a pointer, because the object is deleted, restored and read anew from a file
    // before its place is used for the last click.
    const LabelObject t = *d.doc().object(text);
    const QPoint edge = d.at(100, t.y + t.height / 2);
    QTest::mouseClick(d.viewport(), Qt::LeftButton, {}, edge);
    ASSERT_EQ(d.doc().selection(), QStringList{frame});
    d.active()->setLabelChanged(false);
    // The menu items and their keys.
    EXPECT_EQ(d.designer->tool("ID_BringToFront")->shortcut(), QKeySequence("Ctrl+Shift+]"));
    EXPECT_EQ(d.designer->tool("ID_SendToBack")->shortcut(), QKeySequence("Ctrl+Shift+["));
    QTest::mouseClick(d.viewport(), Qt::RightButton, {}, edge);
    auto* menu = d.designer->findChild<QMenu*>("ID_PopUp");
    ASSERT_NE(menu, nullptr);
    QAction* back = d.designer->findChild<QAction*>("ID_SendToBack_Menu");
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(menu->actions().contains(back));
    EXPECT_TRUE(back->isEnabled());
    menu->hide();
    // The menu is closed first and the entry triggered directly, which avoids having to find its
    // place on screen.
    back->trigger();
    EXPECT_TRUE(d.active()->labelChanged());
    EXPECT_EQ(objectNames(d.doc()).indexOf(frame), 1);  // right after the Lab holder
    // A new order in the document is not enough: the view has to raise the text's item above the
    // frame's, or the drawing and the clicks would follow the old order.
    EXPECT_GT(d.active()->view()->itemFor(text)->zValue(),
              d.active()->view()->itemFor(frame)->zValue());
    QTest::mouseClick(d.viewport(), Qt::LeftButton, {}, edge);
    EXPECT_EQ(d.doc().selection(), QStringList{text});
    // Delete and Undo Delete keep the order.
    const QStringList order = objectNames(d.doc());
    d.designer->triggerTool("ID_Delete");
    EXPECT_EQ(d.doc().object(text), nullptr);
    d.designer->triggerTool("ID_UndoDelete");
    EXPECT_EQ(objectNames(d.doc()), order);
    // Saved and opened again, the text is still on top.
    d.savePath = d.home.file("labels/FRAMED.LBL");
    d.designer->triggerTool("ID_Save");
    EXPECT_FALSE(d.active()->labelChanged());
    d.designer->triggerTool("ID_Close");
    ASSERT_EQ(d.designer->openWindowCount(), 0);
    d.openPath = d.savePath;
    d.designer->triggerTool("ID_Open");
    ASSERT_NE(d.active(), nullptr);
    EXPECT_EQ(objectNames(d.doc()), order);
    d.designer->tool("ID_Zoom5")->trigger();
    QTest::mouseClick(d.viewport(), Qt::LeftButton, {}, d.at(100, t.y + t.height / 2));
    EXPECT_EQ(d.doc().selection(), QStringList{text});
    // Bring to Front (its key) puts the frame back on top, Send to Back (its key) under again.
    d.doc().selectObject("");
    d.doc().selectObject(frame);
    // Keyboard shortcuts work only in the active window, and activation may arrive late, so the
    // test waits for it before sending keys. Without the wait the keys could be lost.
    d.designer->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(d.designer.get()));
    d.view()->setFocus();
    QTest::keyClick(d.viewport(), Qt::Key_BracketRight, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(objectNames(d.doc()).last(), frame);
    EXPECT_TRUE(d.active()->labelChanged());
    QTest::keyClick(d.viewport(), Qt::Key_BracketLeft, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(objectNames(d.doc()).indexOf(frame), 1);
}

// Hovers near the corner of a small object, 150 by 200 twips, at 100 % and at 400 % and reads the
// pointer shape. The same pixel offsets have to give the same answer at both zooms, which fails if
// handles grow with the label.
TEST(DesignerWindow, HandlesKeepTheirScreenSizeUpTo400Percent) {
    Designer d;
    d.newLabel();
    const QString r = d.add("ID_Rectangle");
    d.doc().setObjectX(r, 400);
    d.doc().setObjectY(r, 300);
    d.doc().setObjectW(r, 150);  // a 10-point field's size
    d.doc().setObjectH(r, 200);
    d.active()->documentChanged();
    // Sends a move with no button held and returns the cursor that the view chose, which shows
    // whether the point lies on a handle.
    const auto hover = [&](const QPoint& p) {
        QMouseEvent move(QEvent::MouseMove, p, d.viewport()->mapToGlobal(p), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(d.viewport(), &move);
        return d.viewport()->cursor().shape();
    };
    for (const char* zoom : {"ID_Zoom5", "ID_Zoom8"}) {
        d.designer->tool(zoom)->trigger();
        // 475, 400 is the object's middle. At 400 % the label is larger than the window, so the
        // object has to be brought into view before its handles can be reached.
        d.view()->centerOn(QPointF(475, 400));
        const QPoint corner = d.at(550, 500);  // bottom-right handle
        // The handle's corner is at the middle of the mark: 2 pixels away is still on it and 6
        // pixels away is not. A handle of fixed twip size would reach four times as far at 400 %
        // and fail the second check.
        EXPECT_EQ(hover(corner + QPoint(2, 2)), Qt::SizeFDiagCursor) << zoom;
        EXPECT_EQ(hover(corner + QPoint(6, 6)), Qt::ArrowCursor) << zoom;
    }
    // At 400 % the handles leave the middle of the small object free to grab.
    EXPECT_EQ(hover(d.at(475, 400)), Qt::ArrowCursor);
    EXPECT_NEAR(d.view()->zoom(), 400, 0.01);
    // At 400 % the 150-twip object is 40 pixels wide: far wider than its handles.
    EXPECT_GE(d.at(550, 500).x() - d.at(400, 500).x(), 38);
}

// Opens a designer with no stored place, moves and closes it, and builds a second one on the same
// AppState. With nothing stored the size is nine tenths of the screen's free area.
TEST(DesignerWindow, TheDesignerOpensFromTheScreenAndRemembersItsPlace) {
    test::TempHome home;
    AppState app(home.path());
    QRect area;
    {
        LayoutDesigner designer(app);
        area = designer.screen()->availableGeometry();
        EXPECT_NEAR(designer.width(), area.width() * 9 / 10, 2);
        EXPECT_NEAR(designer.height(), area.height() * 9 / 10, 2);
        designer.show();
        designer.resize(area.width() / 2, area.height() / 2);
        designer.move(area.x() + 30, area.y() + 45);
        // The size and place are stored on closing, so this call is what the later checks depend
        // on. The block then destroys the first designer before the second is built.
        designer.close();
    }
    EXPECT_GT(app.settings().designerWidth(), 0);
    LayoutDesigner again(app);
    // The second designer is not shown, so its size and place have to be set while it is built.
    // The checks allow 2 pixels of difference.
    EXPECT_NEAR(again.width(), area.width() / 2, 2);
    EXPECT_NEAR(again.height(), area.height() / 2, 2);
    EXPECT_NEAR(again.x(), area.x() + 30, 2);
    EXPECT_NEAR(again.y(), area.y() + 45, 2);
}

// Follows one label through its first save, a silent second save, Save As and a save that fails,
// watching each time which path was offered, what the window is called and whether the label still
// counts as changed.
TEST(DesignerWindow, SaveWritesTheLabelAndItsBackupAndKeepsTheFullPath) {
    Designer d;
    d.newLabel();
    d.textAnswer = "Saved";
    d.add("ID_Text");
    // The design outlines are switched on before saving to show that they belong to the screen:
    // the file gets them switched off, while the open label keeps showing them.
    d.designer->tool("ID_Border")->setChecked(true);
    d.savePath = d.home.file("labels/SHELF.LBL");
    d.designer->triggerTool("ID_Save");
    // The first save has no file to go to, so it asks and offers the window's caption with the
    // extension .LBL.
    EXPECT_TRUE(d.suggestedSave.endsWith("Untitled1.LBL")) << d.suggestedSave.toStdString();
    ASSERT_TRUE(QFile::exists(d.savePath));
    ASSERT_TRUE(QFile::exists(d.savePath + ".BAK"));
    const LabelFileResult saved = readLabelFile(d.savePath);
    ASSERT_TRUE(saved.ok());
    EXPECT_EQ(saved.document.object("TXT1")->data, "Saved");
    EXPECT_EQ(saved.document.attribString("TXT1", "ObjectBorderStyle"), "0");  // stored off
    EXPECT_EQ(d.doc().attribString("TXT1", "ObjectBorderStyle"), "1");         // shown on
    EXPECT_FALSE(d.active()->labelChanged());
    EXPECT_EQ(d.active()->windowTitle(), "SHELF.LBL");
    EXPECT_EQ(d.active()->path(), QFileInfo(d.savePath).absoluteFilePath());
    // The next save writes to the label's own file without asking.
    d.suggestedSave.clear();
    d.textAnswer = "Again";
    d.add("ID_Text");
    d.designer->triggerTool("ID_Save");
    EXPECT_EQ(d.suggestedSave, "");
    EXPECT_FALSE(d.active()->labelChanged());
    EXPECT_EQ(readLabelFile(d.savePath).document.object("TXT2")->data, "Again");
    // Save As asks, offering the label's file, and the label lives on under the new name.
    d.savePath = d.home.file("labels/SHELF2.LBL");
    d.designer->triggerTool("ID_SaveAs");
    EXPECT_EQ(d.suggestedSave, QFileInfo(d.home.file("labels/SHELF.LBL")).absoluteFilePath());
    EXPECT_TRUE(QFile::exists(d.savePath));
    EXPECT_EQ(d.active()->path(), QFileInfo(d.savePath).absoluteFilePath());
    EXPECT_EQ(d.active()->windowTitle(), "SHELF2.LBL");
    // A failed save says why and keeps the label changed.
    d.textAnswer = "More";
    d.add("ID_Text");
    // The folder does not exist, so the file cannot be written. The label must then keep both its
    // earlier path and its changed flag, or closing the window would lose the edit without a
    // question.
    d.savePath = d.home.file("no such folder/SHELF.LBL");
    d.messages.clear();
    d.designer->triggerTool("ID_SaveAs");
    ASSERT_EQ(d.messages.size(), 1);
    EXPECT_TRUE(d.messages.first().contains("SHELF.LBL")) << d.messages.first().toStdString();
    EXPECT_TRUE(d.active()->labelChanged());
    EXPECT_EQ(d.active()->path(), QFileInfo(d.home.file("labels/SHELF2.LBL")).absoluteFilePath());
}

// A label that was opened from a file already has a path, so Save has to go there without asking.
// The answer for the save prompt points to another file on purpose: if the prompt were used, that
// file would appear.
TEST(DesignerWindow, AnOpenedLabelIsSavedToItsOwnFile) {
    Designer d;
    d.newLabel();
    d.savePath = d.home.file("labels/ONE.LBL");
    d.designer->triggerTool("ID_Save");
    d.designer->triggerTool("ID_Close");
    d.openPath = d.savePath;
    d.savePath = d.home.file("labels/ELSEWHERE.LBL");  // never asked for
    d.suggestedSave.clear();
    d.designer->triggerTool("ID_Open");
    d.textAnswer = "Edited";
    d.add("ID_Text");
    d.designer->triggerTool("ID_Save");
    EXPECT_EQ(d.suggestedSave, "");
    EXPECT_TRUE(d.questions.isEmpty());  // no "Replace?" either
    EXPECT_FALSE(QFile::exists(d.savePath));
    EXPECT_EQ(readLabelFile(d.openPath).document.object("TXT1")->data, "Edited");
    // The backup already holds the new text, which the first save of the still empty label could
    // not have put there. It is therefore a second copy of the latest save and not the version
    // before it.
    EXPECT_EQ(readLabelFile(d.openPath + ".BAK").document.object("TXT1")->data, "Edited");
    EXPECT_FALSE(d.active()->labelChanged());
    // Closing a changed label names it in the question.
    d.add("ID_Oval");
    d.answer = QMessageBox::No;
    d.designer->triggerTool("ID_Close");
    // Compares the whole list and not just its last entry, so that the close has asked exactly one
    // question and nothing before it asked any.
    EXPECT_EQ(d.questions, QStringList({"Do you wish to save changes to ONE.LBL?"}));
}

// Opens four paths beside a loaded label: its own, its own spelled another way, a file that is no
// label, and a copy under a new name. Only the last may open a window.
TEST(DesignerWindow, OpeningRefusesTheSameFileTwiceAndUnreadableFiles) {
    Designer d;
    d.newLabel();
    d.savePath = d.home.file("labels/ONE.LBL");
    d.designer->triggerTool("ID_Save");
    d.openPath = d.savePath;
    d.designer->triggerTool("ID_Open");
    EXPECT_EQ(d.designer->openWindowCount(), 1);
    EXPECT_EQ(d.messages.last(), "Label Already Loaded.");
    // The same file through another spelling of its path.
    d.openPath = d.home.file("labels/../labels/ONE.LBL");
    // The path goes down into labels, up and down again, so comparing the strings would not find
    // the match; the paths have to be brought to one form first.
    d.designer->triggerTool("ID_Open");
    EXPECT_EQ(d.designer->openWindowCount(), 1);
    d.home.write("labels/BROKEN.LBL", "{ not a label");
    d.openPath = d.home.file("labels/BROKEN.LBL");
    d.messages.clear();
    d.designer->triggerTool("ID_Open");
    EXPECT_EQ(d.designer->openWindowCount(), 1);
    ASSERT_EQ(d.messages.size(), 1);
    EXPECT_TRUE(d.messages.first().contains("BROKEN.LBL"));
    // Another file opens, unchanged, captioned by its name.
    QFile::copy(d.home.file("labels/ONE.LBL"), d.home.file("labels/TWO.LBL"));
    // The copy has the same content as the loaded label, so its opening shows that files are told
    // apart by path and not by what they hold.
    d.openPath = d.home.file("labels/TWO.LBL");
    d.designer->triggerTool("ID_Open");
    EXPECT_EQ(d.designer->openWindowCount(), 2);
    EXPECT_EQ(d.active()->windowTitle(), "TWO.LBL");
    EXPECT_FALSE(d.active()->labelChanged());
}

// At nine windows New and Open are switched off, and newLabel() called directly refuses as well
// with a null pointer that callers have to expect. Closing one window brings the tools back.
TEST(DesignerWindow, NineWindowsAtMost) {
    Designer d;
    for (int i = 0; i < 9; ++i) d.newLabel();
    EXPECT_EQ(d.designer->openWindowCount(), 9);
    EXPECT_FALSE(d.designer->tool("ID_New")->isEnabled());
    EXPECT_FALSE(d.designer->tool("ID_Open")->isEnabled());
    EXPECT_EQ(d.designer->newLabel("Custom CSV"), nullptr);
    d.designer->triggerTool("ID_Close");
    EXPECT_EQ(d.designer->openWindowCount(), 8);
    EXPECT_TRUE(d.designer->tool("ID_New")->isEnabled());
}

// Walks through the answers to the save question. Cancel, a failed save and a cancelled save
// dialog all keep the window, as closing it would lose the edit; a successful save or No lets it
// go.
TEST(DesignerWindow, TheClosePromptKeepsTheWindowOnCancelAndOnAFailedSave) {
    Designer d;
    d.newLabel();
    d.add("ID_Circle");
    d.answer = QMessageBox::Cancel;
    d.designer->triggerTool("ID_Close");
    EXPECT_EQ(d.questions.last(), "Do you wish to save changes to Untitled1?");
    EXPECT_EQ(d.designer->openWindowCount(), 1);
    d.answer = QMessageBox::Yes;
    d.savePath = d.home.file("missing/X.LBL");
    d.designer->triggerTool("ID_Close");
    EXPECT_EQ(d.designer->openWindowCount(), 1);
    d.savePath.clear();  // Cancel in the save dialog
    d.designer->triggerTool("ID_Close");
    EXPECT_EQ(d.designer->openWindowCount(), 1);
    d.savePath = d.home.file("labels/KEPT.LBL");
    d.designer->triggerTool("ID_Close");
    EXPECT_EQ(d.designer->openWindowCount(), 0);
    EXPECT_TRUE(QFile::exists(d.savePath));
    // Saving by way of the close question writes no backup, unlike the Save tool, which leaves a
    // .BAK beside the file.
    EXPECT_FALSE(QFile::exists(d.savePath + ".BAK"));
    // No closes without saving; an unchanged label closes without asking.
    d.newLabel();
    d.add("ID_Oval");
    d.answer = QMessageBox::No;
    d.designer->triggerTool("ID_Close");
    EXPECT_EQ(d.designer->openWindowCount(), 0);
    d.newLabel();
    // The number of questions is compared before and after, since the list still holds those asked
    // earlier in the test.
    const int asked = d.questions.size();
    d.designer->triggerTool("ID_Close");
    EXPECT_EQ(d.questions.size(), asked);
    // Exit asks for every changed label; Cancel keeps the designer.
    d.newLabel();
    d.add("ID_Oval");
    d.answer = QMessageBox::Cancel;
    // close() returns false when the window refuses the close event, which is how Cancel has to
    // reach the caller. The same window must remain usable for the second try.
    EXPECT_FALSE(d.designer->close());
    EXPECT_TRUE(d.designer->isVisible());
    d.answer = QMessageBox::No;
    EXPECT_TRUE(d.designer->close());
}

// Prints once through the replaced prompt and once as a PDF file, and compares the label with a
// copy taken beforehand. The label is saved first so that an unchanged flag afterwards means
// something.
TEST(DesignerWindow, PrintingLeavesTheLabelAsItWas) {
    Designer d;
    d.newLabel();
    d.textAnswer = "Print me";
    d.add("ID_Text");
    d.add("ID_Rectangle");
    d.savePath = d.home.file("labels/P.LBL");
    d.designer->triggerTool("ID_Save");
    const LabelDocument before = d.doc();
    d.designer->triggerTool("ID_Print");
    EXPECT_EQ(d.printed, QList<int>{before.objectCount()});
    EXPECT_TRUE(d.doc().sameContent(before));
    EXPECT_FALSE(d.active()->labelChanged());
    // What a printer gets: the label drawn 500 twips in from the corner, through our PDF writer.
    DesignerDrawing drawing;
    // The paper of 12240 by 15840 twips is 8.5 by 11 inches.
    const PageDocument page =
        LayoutDesigner::labelPrintDocument(d.doc(), QSizeF(12240, 15840), drawing, d.home.path());
    ASSERT_EQ(page.pageCount(), 1);
    EXPECT_EQ(page.paperSize(), QSizeF(12240, 15840));
    // The expected places come from drawing the objects one at a time, as the screen does, and
    // shifting each text by 500, 500. The page has to hold the same texts in the same order, so
    // printing cannot drift away from what the designer shows.
    std::vector<QPointF> onLabel, onPage;
    for (const LabelObject& o : d.doc().objects())
        if (const ObjectDrawing drawn = drawing.draw(d.doc(), o, d.home.path()); drawn.page)
            for (const PageOp& op : drawn.page->ops)
                if (const auto* t = std::get_if<TextOp>(&op))
                    onLabel.push_back(t->position() + QPointF(500, 500));
    for (const PageOp& op : page.page(0).ops)
        if (const auto* t = std::get_if<TextOp>(&op)) onPage.push_back(t->position());
    // Two empty lists would be equal too, so this makes sure that there was a text to compare.
    ASSERT_FALSE(onLabel.empty());
    EXPECT_EQ(onPage, onLabel);
    const QString pdf = d.home.file("label.pdf");
    ASSERT_EQ(printDocument(page, PrintTarget{kPdfFilePrinter, pdf}), "");
    EXPECT_TRUE(test::pdfText(pdf).contains("Print me"));
    EXPECT_TRUE(d.doc().sameContent(before));
}

// Steps through the zooms, then opens a label with its own grid and switches between two windows.
// From the fitted label, step 0, ID_Zoom goes to 20 %, from 100 % to 150 %, and from the last
// step, 400 %, round to 20 % again.
TEST(DesignerWindow, ZoomGridAndWindowTools) {
    Designer d;
    d.newLabel();
    d.designer->triggerTool("ID_Zoom");  // from the fitted label
    EXPECT_EQ(d.designer->zoomStep(), 1);
    EXPECT_NEAR(d.view()->zoom(), 20, 0.01);
    EXPECT_FALSE(d.view()->fitToView());
    d.designer->tool("ID_Zoom5")->trigger();
    d.designer->triggerTool("ID_Zoom");
    EXPECT_EQ(d.designer->zoomStep(), 6);
    EXPECT_NEAR(d.view()->zoom(), 150, 0.01);
    d.designer->tool("ID_Zoom8")->trigger();
    EXPECT_NEAR(d.view()->zoom(), 400, 0.01);
    d.designer->triggerTool("ID_Zoom");
    EXPECT_EQ(d.designer->zoomStep(), 1);
    EXPECT_NEAR(d.view()->zoom(), 20, 0.01);
    d.designer->findChild<QAction*>("ID_ZoomFit")->trigger();
    EXPECT_TRUE(d.view()->fitToView());
    EXPECT_EQ(d.designer->zoomStep(), 0);
    d.designer->tool("ID_Grid")->trigger();
    EXPECT_TRUE(d.view()->gridShown());
    // A label's own grid: 15 across, 10 down.
    LabelDocument doc = d.doc();
    // One call sets several attributes, parted by semicolons. The document is a copy, so the open
    // label keeps its grid of 20 while the file gets 15 and 10.
    doc.setObjectAttrib("Lab", "GridHorz=15;GridVert=10");
    ASSERT_EQ(writeLabelFile(doc, d.home.file("labels/GRID.LBL")), "");
    d.openPath = d.home.file("labels/GRID.LBL");
    d.designer->triggerTool("ID_Open");
    EXPECT_EQ(d.designer->findChild<QLineEdit*>("ID_GridHorz")->text(), "15");
    EXPECT_EQ(d.designer->findChild<QLineEdit*>("ID_GridVert")->text(), "10");
    EXPECT_EQ(d.view()->grid(), QPoint(15, 10));
    // The grid was switched on in the other window, so its display is a setting of the designer
    // that a newly opened label takes over, while the divisions come from the label itself.
    EXPECT_TRUE(d.view()->gridShown());
    // The window list brings a label window to the front.
    LabelWindow* grid = d.active();
    QAction* firstEntry = nullptr;
    // The window list entries share one object name, so the right one is found by its text, the
    // caption of the window it stands for.
    for (QAction* a : d.designer->findChildren<QAction*>("WindowListEntry"))
        if (a->text() == "Untitled1") firstEntry = a;
    ASSERT_NE(firstEntry, nullptr);
    firstEntry->trigger();
    EXPECT_EQ(d.active()->windowTitle(), "Untitled1");
    EXPECT_NE(d.active(), grid);
    d.designer->triggerTool("ID_TileV");
    // The order in which the windows are found does not matter, because only one shared coordinate
    // is compared: equal tops when they stand side by side, equal left edges when they are
    // stacked.
    const QList<QMdiSubWindow*> subs = d.designer->findChildren<QMdiSubWindow*>();
    ASSERT_EQ(subs.size(), 2);
    EXPECT_EQ(subs[0]->y(), subs[1]->y());
    d.designer->triggerTool("ID_TileH");
    EXPECT_EQ(subs[0]->x(), subs[1]->x());
}

// Checks on the real actions that the tools follow the type of the active label. The second window
// has a type with data fields, so tools that the first one switched off have to come back.
TEST(DesignerWindow, ToolsFollowTheDataType) {
    Designer d;
    d.newLabel("Non Data Labels");
    EXPECT_FALSE(d.designer->tool("ID_BCode")->isEnabled());
    EXPECT_TRUE(d.designer->tool("ID_BCode6")->isEnabled());
    EXPECT_FALSE(d.designer->tool("ID_MacFld")->isEnabled());
    EXPECT_TRUE(d.designer->tool("ID_Text")->isEnabled());
    d.newLabel("PXOut");
    EXPECT_TRUE(d.designer->tool("ID_Field")->isEnabled());
    EXPECT_TRUE(d.designer->tool("ID_BCode")->isEnabled());
}

// Hides one toolbar, closes the designer and builds another on the same AppState. The file in the
// program home is written on closing, so the close has to succeed before the second designer is
// made.
TEST(DesignerWindow, TheToolbarLayoutIsKeptInTheProgramHome) {
    Designer d;
    auto* bar = d.designer->findChild<QToolBar*>("ViewTools");
    ASSERT_NE(bar, nullptr);
    bar->hide();
    ASSERT_TRUE(d.designer->close());
    EXPECT_TRUE(QFile::exists(d.home.file("ToolBar.Atb")));
    LayoutDesigner again(*d.app);
    // isVisible() is false for anything in a window that is not shown, so the check on the hidden
    // toolbar means something only after show(). The second toolbar, which has to be visible,
    // proves that the window really was up.
    again.show();
    EXPECT_FALSE(again.findChild<QToolBar*>("ViewTools")->isVisible());
    EXPECT_TRUE(again.findChild<QToolBar*>("EditTools")->isVisible());
}

/// A label of two texts and a frame, saved: every undo case starts from it.
struct UndoLabel {
    // The texts start at 200 and 1500 and the frame covers 3000 to 4000 across and 200 to 1000
    // down, so a drag aimed at one object does not meet another. These places are written straight
    // into the document and are no undo steps of their own: the latest step remains the adding of
    // the rectangle.
    explicit UndoLabel(Designer& d) {
        d.newLabel();
        d.designer->tool("ID_Zoom5")->trigger();
        d.textAnswer = "Hello";
        first = d.add("ID_Text");
        d.textAnswer = "World";
        second = d.add("ID_Text");
        frame = d.add("ID_Rectangle");
        LabelDocument& doc = d.doc();
        doc.setObjectX(first, 200);
        doc.setObjectY(first, 300);
        doc.setObjectX(second, 1500);
        doc.setObjectY(second, 300);
        doc.setObjectX(frame, 3000);
        doc.setObjectY(frame, 200);
        doc.setObjectW(frame, 1000);
        doc.setObjectH(frame, 800);
        select(d, {first});
    }
    // Replaces the selection, with the empty name clearing the old one, and then refreshes the
    // window. The refresh is needed because handles and enabled tools follow the selection only
    // once the window has been told.
    static void select(Designer& d, const QStringList& names) {
        d.doc().selectObject(QString());
        for (const QString& n : names) d.doc().selectObject(n);
        d.active()->documentChanged();
    }
    QString first, second, frame;
};

/// Every object but the holder has its item, where the object is.
void expectViewShowsTheLabel(Designer& d, const char* what) {
    // Checks in both directions. The first loop finds an item at the right place for each visible
    // object; the second counts items for all names, the holder included, so an item drawn for the
    // holder makes the numbers differ. A failed ASSERT leaves only this function, not the test
    // that called it.
    int shown = 0;
    for (const LabelObject& o : d.doc().objects()) {
        if (o.kind == kKindAttributes) continue;
        ++shown;
        QGraphicsItem* item = d.view()->itemFor(o.name);
        ASSERT_NE(item, nullptr) << what << " " << o.name.toStdString();
        EXPECT_EQ(item->pos(), QPointF(o.x, o.y)) << what << " " << o.name.toStdString();
    }
    int items = 0;
    for (const LabelObject& o : d.doc().objects()) items += d.view()->itemFor(o.name) != nullptr;
    EXPECT_EQ(items, shown) << what;
}

/// Runs act on the modal dialog that the next call opens, once it shows.
void inModalDialog(std::function<void(QWidget*)> act) {
    // The call comes before the tool that opens the dialog. That tool does not return until the
    // dialog closes, and the timer fires inside the dialog's own event loop. The action given
    // therefore has to close the dialog, or the test would hang.
    QTimer::singleShot(0, [act] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        act(dialog);
    });
}

// Runs one table of edits through the same cycle: edit, undo, redo. Every edit must add exactly
// one step with the right name, undo has to restore the label and its unchanged state, and redo
// has to bring the result back, with the view in agreement each time.
TEST(DesignerWindow, EveryEditIsUndoneAndRedone) {
    using Edit = std::function<void(Designer&, UndoLabel&)>;
    struct Case {
        const char* undo;  // the Undo tool's text after the edit
        Edit prepare;      // made before the label is saved, or nothing
        Edit edit;
    };
    const auto tool = [](const char* id) {
        return [id](Designer& d, UndoLabel&) { d.designer->triggerTool(id); };
    };
    const auto selectBoth = [](Designer& d, UndoLabel& l) {
        UndoLabel::select(d, {l.first, l.second});
    };
    const Case cases[] = {
        {"Undo Add Rectangle", {}, tool("ID_Rectangle")},
        {"Undo Add Date", {}, tool("ID_Date")},
        {"Undo Add Field",
         {},
         [](Designer& d, UndoLabel&) {
             ToolInput input;
             input.fieldName = "Length";
             input.fieldNumber = 5;
             d.designer->placeTool("DList", QPoint(200, 900), input);
         }},
        {"Undo Add Barcode",
         {},
         [](Designer& d, UndoLabel&) {
             d.designer->addBarcode(false, false, "Tpe=11115;Itm=001;Lim=0;Cap=0");
         }},
        {"Undo Delete", {}, tool("ID_Delete")},
        {"Undo Cut", {}, tool("ID_Cut")},
        {"Undo Paste",
         {},
         [](Designer& d, UndoLabel&) {
             d.designer->triggerTool("ID_Copy");
             d.designer->triggerTool("ID_Paste");
         }},
        {"Undo Move",
         {},
         [](Designer& d, UndoLabel& l) {
             d.drag(d.over(l.first), d.over(l.first) + QPoint(30, 12));
         }},
        {"Undo Move",
         {},  // three arrow-key nudges are one step
         [](Designer& d, UndoLabel&) {
             // The three key presses arrive as separate moves and have to merge, since the common
             // check below allows the stack to grow by one step only.
             for (int i = 0; i < 3; ++i) QTest::keyClick(d.viewport(), Qt::Key_Right);
         }},
        {"Undo Resize", [](Designer& d, UndoLabel& l) { UndoLabel::select(d, {l.frame}); },
         [](Designer& d, UndoLabel&) {
             // 4000, 1000 is the frame's bottom-right corner, 3000 + 1000 across and 200 + 800
             // down, where its resize handle lies. The handle exists only while the frame is
             // selected, which the preparation sees to.
             d.drag(d.at(4000, 1000), d.at(4000, 1000) + QPoint(20, 10));
         }},
        {"Undo Bold", {}, tool("ID_Bold")},
        {"Undo Align centre", {}, tool("ID_Center")},
        {"Undo Colour", {}, tool("ID_Red")},
        {"Undo Font Size",
         {},
         [](Designer& d, UndoLabel&) {
             Q_EMIT d.designer->findChild<QComboBox*>("ID_Size")->textActivated("16");
         }},
        {"Undo Font",
         {},
         [](Designer& d, UndoLabel&) {
             Q_EMIT d.designer->findChild<QComboBox*>("ID_Font")->textActivated("Liberation Serif");
         }},
        {"Undo Edit Text",
         {},
         [](Designer& d, UndoLabel&) {
             d.textAnswer = "Goodbye";
             d.designer->triggerTool("ID_EditText");
         }},
        {"Undo Group", selectBoth, tool("ID_Group")},
        {"Undo Ungroup",
         [](Designer& d, UndoLabel& l) {
             UndoLabel::select(d, {l.first, l.second});
             d.designer->triggerTool("ID_Group");
         },
         tool("ID_UnGroup")},
        {"Undo Bring to Front", {}, tool("ID_BringToFront")},  // the first text over the frame
        {"Undo Send to Back", [](Designer& d, UndoLabel& l) { UndoLabel::select(d, {l.frame}); },
         tool("ID_SendToBack")},
        {"Undo Cup Columns", [](Designer& d, UndoLabel&) { d.designer->triggerTool("ID_Cups"); },
         [](Designer& d, UndoLabel&) {
             d.textAnswer = "500|700|500|500";
             d.designer->triggerTool("ID_ResizeCups");
         }},
        {"Undo Grid",
         {},
         [](Designer& d, UndoLabel&) {
             auto* grid = d.designer->findChild<QLineEdit*>("ID_GridHorz");
             grid->setText("10");
             Q_EMIT grid->editingFinished();
         }},
        {"Undo Page Layout",
         {},
         [](Designer& d, UndoLabel&) {
             // The action is queued first and runs when ID_PageLayout has opened its dialog. It
             // types a new width, reports the end of editing, which typing alone does not do, and
             // presses the two buttons in turn.
             inModalDialog([](QWidget* dialog) {
                 auto* width = dialog->findChild<QLineEdit*>("LabWidth");
                 width->selectAll();
                 QTest::keyClicks(width, "3");
                 QMetaObject::invokeMethod(width, "editingFinished");
                 QTest::mouseClick(dialog->findChild<QPushButton*>("AppLo"), Qt::LeftButton);
                 QTest::mouseClick(dialog->findChild<QPushButton*>("CmdOk"), Qt::LeftButton);
             });
             d.designer->triggerTool("ID_PageLayout");
         }},
        {"Undo Barcode Specification",
         [](Designer& d, UndoLabel&) {
             d.designer->addBarcode(true, false, "Tpe=90000;Itm=000;Lim=3;Cap=0");
         },
         [](Designer& d, UndoLabel&) {
             inModalDialog([](QWidget* dialog) {
                 for (const char* name : {"ItemDim", "BtnOK"}) {
                     auto* b = dialog->findChild<QAbstractButton*>(name);
                     // Clicks near the left end and not in the middle, because a check box or
                     // radio button reacts only on its mark and text, and the widget can be wider
                     // than both.
                     QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2));
                 }
             });
             d.designer->triggerTool("ID_ModifyBarcode");
         }},
        {"Undo Field Setup",
         [](Designer& d, UndoLabel&) {
             // The dialog reads its field sets from this file, so it has to be in the home before
             // the dialog opens. Set0 gives the set's name, and the section Fields_Doors lists its
             // fields.
             d.home.write("QUORLB.INI",
                          "[FieldSets]\nSet0=Doors\n[Fields_Doors]\nFld1=Part\nFld2=Program\n");
         },
         [](Designer& d, UndoLabel&) {
             inModalDialog([](QWidget* dialog) {
                 auto* sets = dialog->findChild<QComboBox*>("FS");
                 Q_EMIT sets->activated(sets->findText("Doors"));
                 QTest::mouseClick(dialog->findChild<QPushButton*>("OK"), Qt::LeftButton);
             });
             d.designer->triggerTool("ID_Field");
         }},
        {"Undo Column Width", [](Designer& d, UndoLabel&) { d.designer->triggerTool("ID_Cups"); },
         [](Designer& d, UndoLabel&) {
             // The marker under the first column's right edge, dragged right.
             const LabelObject* table = d.doc().object(d.doc().selection().first());
             const QPoint marker = d.at(table->x + 500, table->y + table->height) + QPoint(0, 9);
             d.drag(marker, marker + QPoint(30, 0));
         }},
        {"Undo Restore Deleted",  // Undo Delete after another edit brings the objects back as a
                                  // step
         [](Designer& d, UndoLabel& l) {
             d.designer->triggerTool("ID_Delete");
             UndoLabel::select(d, {l.second});
             d.designer->triggerTool("ID_BringToFront");
         },
         tool("ID_UndoDelete")},
    };
    for (const Case& c : cases) {
        // A new designer for every case keeps the steps, the clipboard and the toolbar state of
        // one edit from reaching the next.
        Designer d;
        UndoLabel label(d);
        if (c.prepare) c.prepare(d, label);
        // Clearing the flag marks this point of the history as the saved label. It has to come
        // after the preparation, or undoing the edit would lead back to a label that still counts
        // as changed.
        d.active()->setLabelChanged(false);
        const LabelContent before = d.doc().content();
        // The stack already holds the steps of the label's setup and of the preparation, so the
        // test counts from here.
        const int steps = d.active()->history().stack().count();
        c.edit(d, label);
        const LabelContent after = d.doc().content();
        // Without a real difference the undo checks would pass for an edit that did nothing, so
        // the case stops here if the label is the same.
        ASSERT_FALSE(after.sameLabel(before)) << c.undo;
        EXPECT_TRUE(d.active()->labelChanged()) << c.undo;
        EXPECT_EQ(d.active()->history().stack().count(), steps + 1) << c.undo;
        EXPECT_EQ(d.designer->tool("ID_Undo")->text(), c.undo);
        EXPECT_TRUE(d.designer->tool("ID_Undo")->isEnabled()) << c.undo;

        d.designer->triggerTool("ID_Undo");
        EXPECT_TRUE(d.doc().content().sameLabel(before)) << c.undo;
        EXPECT_FALSE(d.active()->labelChanged()) << c.undo;  // back at the saved label
        expectViewShowsTheLabel(d, c.undo);
        EXPECT_EQ(d.designer->tool("ID_Redo")->text(), QString(c.undo).replace("Undo ", "Redo "))
            << c.undo;

        d.designer->triggerTool("ID_Redo");
        EXPECT_TRUE(d.doc().content().sameLabel(after)) << c.undo;
        EXPECT_TRUE(d.active()->labelChanged()) << c.undo;
        expectViewShowsTheLabel(d, c.undo);
    }
}

// Checks the texts and keys of Undo and Redo, how Undo Delete fits into the history, that each
// window has its own history, and that saving moves the point at which the label counts as
// unchanged.
TEST(DesignerWindow, TheEditMenuNamesTheStepAndUndoDeleteGoesThroughTheStack) {
    Designer d;
    UndoLabel label(d);
    d.active()->setLabelChanged(false);
    QAction* undo = d.designer->tool("ID_Undo");
    QAction* redo = d.designer->tool("ID_Redo");
    EXPECT_EQ(undo->shortcut(), QKeySequence("Ctrl+Z"));
    EXPECT_EQ(redo->shortcuts(),
              QList<QKeySequence>({QKeySequence("Ctrl+Shift+Z"), QKeySequence("Ctrl+Y")}));
    auto* menu = d.designer->findChild<QMenu*>("ID_mnuEdit");
    ASSERT_NE(menu, nullptr);
    for (const char* id :
         {"ID_Undo", "ID_Redo", "ID_Cut", "ID_Copy", "ID_Paste", "ID_Delete", "ID_UndoDelete"})
        EXPECT_TRUE(menu->actions().contains(d.designer->tool(id))) << id;
    EXPECT_EQ(undo->text(), "Undo Add Rectangle");  // saving keeps the steps

    // Undo Delete right after a delete is Undo: Redo deletes again.
    d.designer->triggerTool("ID_Delete");
    EXPECT_EQ(undo->text(), "Undo Delete");
    EXPECT_EQ(undo->toolTip(), "Undo Delete (Ctrl+Z)");
    // Directly after a delete this takes the step back instead of adding a new one, which is why
    // the label is unchanged again and Redo offers the delete. After another edit it works as a
    // step of its own, as the table of edits shows.
    d.designer->triggerTool("ID_UndoDelete");
    ASSERT_NE(d.doc().object(label.first), nullptr);
    EXPECT_FALSE(d.active()->labelChanged());
    EXPECT_EQ(redo->text(), "Redo Delete");
    d.designer->triggerTool("ID_Redo");
    EXPECT_EQ(d.doc().object(label.first), nullptr);
    // An undone delete leaves nothing for Undo Delete.
    d.designer->triggerTool("ID_Undo");
    const LabelContent restored = d.doc().content();
    d.designer->triggerTool("ID_UndoDelete");
    EXPECT_TRUE(d.doc().content().sameLabel(restored));
    EXPECT_EQ(d.doc().objectCount(), restored.objects.size());

    // One stack per label window: the tools follow the active window.
    UndoLabel::select(d, {label.frame});
    d.designer->triggerTool("ID_SendToBack");
    EXPECT_EQ(undo->text(), "Undo Send to Back");
    LabelWindow* first = d.active();
    d.newLabel();
    // The first window still has steps to undo, so a disabled tool with the bare text "Undo" shows
    // that the tools now follow the new window's empty history.
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_EQ(undo->text(), "Undo");
    d.designer->triggerTool("ID_Rectangle");
    EXPECT_EQ(undo->text(), "Undo Add Rectangle");
    d.designer->triggerTool("ID_Undo");
    EXPECT_EQ(d.doc().objectCount(), 1);                          // the holder only
    EXPECT_EQ(first->document().objects()[1].name, label.frame);  // the other label untouched

    // The keys, on the label.
    d.designer->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(d.designer.get()));
    d.view()->setFocus();
    // The counts include the holder, so 1 is an empty label and 2 is a label with the rectangle.
    // The undo before left the rectangle to be redone, so Ctrl+Y brings it back, Ctrl+Z removes it
    // and Ctrl+Shift+Z returns it.
    QTest::keyClick(d.viewport(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(d.doc().objectCount(), 2);
    QTest::keyClick(d.viewport(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(d.doc().objectCount(), 1);
    QTest::keyClick(d.viewport(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(d.doc().objectCount(), 2);
    d.designer->triggerTool("ID_Undo");

    // Saving is the new unchanged state.
    d.savePath = d.home.file("labels/UNDO.LBL");
    d.designer->triggerTool("ID_Redo");
    d.designer->triggerTool("ID_Save");
    EXPECT_FALSE(d.active()->labelChanged());
    // Going back past the save leaves the label different from its file, so undo can make a label
    // changed, and redoing up to the save makes it unchanged again. The flag has to follow the
    // place in the history, not the kind of action.
    d.designer->triggerTool("ID_Undo");
    EXPECT_TRUE(d.active()->labelChanged());
    d.designer->triggerTool("ID_Redo");
    EXPECT_FALSE(d.active()->labelChanged());
}

// The border tool writes an attribute into the objects only to show outlines on screen. It has to
// be neither a step nor a change, and undo, which puts back older objects, must not bring back the
// outlines of that earlier moment.
TEST(DesignerWindow, UndoKeepsTheDesignOutlinesAsTheBorderToolShowsThem) {
    Designer d;
    UndoLabel label(d);
    d.active()->setLabelChanged(false);
    const int steps = d.active()->history().stack().count();
    d.drag(d.over(label.first), d.over(label.first) + QPoint(30, 12));
    QAction* border = d.designer->tool("ID_Border");
    border->setChecked(!border->isChecked());
    // Taken after the tool was switched, these attributes have to stay the same through undo and
    // redo, although the drag was recorded while the outlines were in their former state.
    const QString outlined = d.doc().object(label.first)->attributes;
    d.designer->triggerTool("ID_Undo");
    EXPECT_EQ(d.doc().object(label.first)->attributes, outlined);
    EXPECT_FALSE(d.active()->labelChanged());
    d.designer->triggerTool("ID_Redo");
    EXPECT_EQ(d.doc().object(label.first)->attributes, outlined);
    // One step for the drag and none for the border tool.
    EXPECT_EQ(d.active()->history().stack().count(), steps + 1);
    d.designer->triggerTool("ID_Undo");
    d.designer->triggerTool("ID_Undo");  // the frame's step: made before the outlines were shown
    EXPECT_EQ(d.doc().object(label.frame), nullptr);
    EXPECT_EQ(d.doc().object(label.first)->attributes, outlined);
}

// Narrows a field and then a fixed text until they no longer show all they hold, and checks the
// red mark and its tip. The view has to mark what cutTexts() finds with the same values, and
// remove the mark as soon as the box is wide enough again.
TEST(DesignerWindow, CutTextsAreMarkedRedWithTheirTips) {
    Designer d;
    const QStringList values{"B600DL", "W3", "Base B600", "Drawer front"};
    d.designer->setFieldValueSource(
        [&](const LabelDocument&, int field) { return field == 3 ? values : QStringList(); });
    d.newLabel();
    d.designer->tool("ID_Zoom5")->trigger();
    ToolInput input;
    input.fieldName = "Program";
    input.fieldNumber = 3;
    const QString field = d.designer->placeTool("DList", QPoint(300, 300), input).name;
    ASSERT_FALSE(field.isEmpty());
    EXPECT_TRUE(d.view()->cutMarks().isEmpty());  // dropped as wide as the longest value
    // Narrowed with its right handle: printing would cut the longer values.
    const LabelObject* o = d.doc().object(field);
    const QPoint right = d.at(o->x + o->width, o->y + o->height / 2);
    // Two thirds of the width in twips, times the view's scale, is the distance in pixels to drag
    // the handle to the left, so about a third of the box remains whatever the zoom.
    d.drag(right, right - QPoint(o->width * 2 / 3 * d.view()->transform().m11(), 0));
    // The same values as given to the designer, here passed to cutTexts() directly, so that the
    // tip on screen can be compared with the one worked out from the document.
    const FieldValues source = [&](int f) { return f == 3 ? values : QStringList(); };
    const std::vector<CutText> cuts = cutTexts(d.doc(), source);
    ASSERT_EQ(cuts.size(), 1u);
    const QString tip = d.view()->cutMarks().value(field);
    EXPECT_EQ(tip, cuts[0].tip);
    // How many values fit in the narrow box depends on the font of the machine, so two to four are
    // accepted. The longest value and the form of the text are fixed.
    EXPECT_TRUE(
        QRegularExpression(
            "^Program: [234] of 4 values do not fit; longest Drawer front needs 0\\.\\d\\d in$")
            .match(tip)
            .hasMatch())
        << tip.toStdString();
    // Red on screen at the box's top-right corner, and the tip where the pointer rests.
    o = d.doc().object(field);
    d.doc().selectObject(QString());  // the handles would lie over the corner
    d.active()->documentChanged();
    const QRect box =
        d.view()->mapFromScene(QRectF(o->x, o->y, o->width, o->height)).boundingRect();
    // The mark is looked for in a picture of the viewport, just inside the box's top-right corner,
    // because it is painted over the label and has to be seen there in its exact colour.
    const QImage shot = d.viewport()->grab().toImage();
    EXPECT_EQ(shot.pixelColor(box.right() - 2, box.top() + 1), QColor(220, 30, 30));
    const QPoint inside = box.center();
    // The tip is asked for by a made event, which avoids resting a real pointer there and waiting
    // for the delay.
    QHelpEvent help(QEvent::ToolTip, inside, d.viewport()->mapToGlobal(inside));
    QApplication::sendEvent(d.viewport(), &help);
    EXPECT_EQ(QToolTip::text(), tip);
    EXPECT_EQ(d.view()->cutTipAt(d.at(4500, 1300)), "");  // nothing there

    // Undone, the box holds every value again: no mark.
    d.designer->triggerTool("ID_Undo");
    EXPECT_TRUE(d.view()->cutMarks().isEmpty());

    // A fixed text narrowed so that it shows only its beginning.
    d.textAnswer = "Hello world";
    const QString text = d.add("ID_Text");
    d.doc().setObjectY(text, 900);
    d.active()->documentChanged();
    const LabelObject* t = d.doc().object(text);
    const QPoint edge = d.at(t->x + t->width, t->y + t->height / 2);
    d.drag(edge, edge - QPoint(t->width / 2 * d.view()->transform().m11(), 0));
    t = d.doc().object(text);
    // Narrowing a fixed text shortens the stored text itself to what fits, so the box alone no
    // longer tells what was lost; the tip has to name the full text as well.
    ASSERT_LT(t->data.size(), QString("Hello world").size());
    EXPECT_EQ(d.view()->cutMarks().value(text),
              QString("Text cut to \"%1\": \"Hello world\" needs %2")
                  .arg(t->data,
                       neededInches(
                           measureTextTwips("Hello world", textStyleOf(t->attributes)).width())));
    // No list for the label: fields are not marked, the text still is.
    d.designer->setFieldValueSource({});
    d.designer->triggerTool("ID_Redo");
    EXPECT_EQ(d.view()->cutMarks().keys(), QStringList{text});
}

}  // namespace
}  // namespace varnook
