// Screenshots of the designer for looking at and for the manual: not a test. Run under a real X
// server (Xvfb) with an output folder and, so that the pictures show a shop's path and not a
// temporary one, an empty or missing folder to copy the example shop into:
//   QT_QPA_PLATFORM=xcb build/tests/designer_shots docs/images [/home/shop]
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHelpEvent>
#include <QLabel>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "labeldoc/ui/LabelWindow.h"
#include "labeldoc/ui/LayoutDesigner.h"
#include "shell/AppState.h"
#include "shell/ui/MainWindow.h"
#include "ui/LabelView.h"
#include "ui/SmallDialogs.h"

using namespace varnook;

namespace {

// Set once near the start of main, before the first picture; shoot and the last picture build
// their file paths from it.
QString outDir;

// Gives the event loop ten rounds with a 30 ms wait in each, about 300 ms in all, so that posted
// events, layouts, repaints and short timers are done before a picture is taken or a closed window
// is left behind.
void settle() {
    for (int i = 0; i < 10; ++i) {
        QApplication::processEvents();
        QTest::qWait(30);
    }
}

// Settles first, as a grab straight after a change could catch a half laid out window. The grab
// draws the widget and its children only, not other top-level windows such as tool tips. The
// suffix in the name picks the picture format.
void shoot(QWidget* w, const QString& name) {
    settle();
    w->grab().save(outDir + QLatin1Char('/') + name);
}

// Copies a folder depth first. The target is made before its entries are read, so empty folders
// are copied too. QFile::copy does not overwrite, so a file already in the target keeps its old
// content.
void copyTree(const QString& from, const QString& to) {
    QDir().mkpath(to);
    for (const QFileInfo& f :
         QDir(from).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (f.isDir())
            copyTree(f.filePath(), to + QLatin1Char('/') + f.fileName());
        else
            QFile::copy(f.filePath(), to + QLatin1Char('/') + f.fileName());
    }
}

// Plays a drag of one field from the list onto the active label, which must exist. The position is
// in label units and is turned into viewport pixels here. The payload is the field's number, a tab
// and its name: for Part it is "1", tab, "Part".
void drop(LayoutDesigner& d, const QString& field, int number, QPoint at) {
    LabelView* view = d.activeLabel()->view();
    QMimeData mime;
    mime.setData(LabelView::kFieldMimeType,
                 (QString::number(number) + QLatin1Char('\t') + field).toUtf8());
    // Qt hands a drop to the widget that accepted the drag enter before it, so without this event
    // the drop would not be delivered.
    QDragEnterEvent enter(view->viewportPointOf(at), Qt::CopyAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(view->viewport(), &enter);
    QDropEvent event(QPointF(view->viewportPointOf(at)), Qt::CopyAction, &mime, Qt::LeftButton, {});
    const bool delivered = QApplication::sendEvent(view->viewport(), &event);
    qWarning("drop %s delivered %d accepted %d objects %d", qPrintable(field), delivered,
             event.isAccepted(), d.activeLabel()->document().objectCount());
}

// A width or height of 0 leaves that side as it is. The horizontal line is passed 5400 and 0, so
// just its width is set.
void moveTo(LabelDocument& doc, const QString& name, int x, int y, int w = 0, int h = 0) {
    doc.setObjectX(name, x);
    doc.setObjectY(name, y);
    if (w) doc.setObjectW(name, w);
    if (h) doc.setObjectH(name, h);
}

/// The field set the Data Field Setup writes for the kitchen list.
void kitchenFields(LabelDocument& doc) {
    // One attribute string holds the whole set as key=value pairs parted by semicolons. The
    // numbers passed to drop follow the Fld keys: Part is 1, Cabinet 2, Program 3.
    doc.setObjectAttrib(
        QStringLiteral("Lab"),
        QStringLiteral("FieldSet=Cabinet Parts;Fld1=Part;Fld2=Cabinet;Fld3=Program;Fld4=Length;"
                       "Fld5=Width;Fld6=Thick;Fld7=Material;Fld8=Edging;KFd1= 3;KFd2= 4;"
                       "KFd3= 5;KFd4= 6;KFd5= 8"));
}

}  // namespace

// Copies the example shop, opens the main window and its designer, then takes the pictures in a
// fixed order. Later pictures lean on earlier steps: the kitchen label saved in the walkthrough is
// the one chosen for the main window and opened again with live data. Returns 1 if the shop folder
// is not empty, otherwise 0.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    outDir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    // Saving a picture does not create folders, so the output folder has to exist first.
    QDir().mkpath(outDir);
    // Declared before the state and the windows, so it is destroyed after them and the temporary
    // shop stays in place while they are alive.
    QTemporaryDir tmp;
    // cleanPath drops a trailing slash: "/home/shop/" becomes "/home/shop", and the paths joined
    // on below get a single slash.
    const QString shop = argc > 2 ? QDir::cleanPath(QString::fromLocal8Bit(argv[2])) : tmp.path();
    // A missing folder counts as empty here and is made by copyTree. A filled one is refused,
    // since the copy would leave its old files mixed with the example's.
    if (!QDir(shop).isEmpty()) {
        qWarning("%s is not empty", qPrintable(shop));
        return 1;
    }
    copyTree(QStringLiteral(VARNOOK_SOURCE_DIR "/examples"), shop);
    const QString home = shop + QStringLiteral("/home/");
    AppState state(home);
    MainWindow main(state);
    // Set before startUp, so that messages raised while starting go to the log as well.
    main.setMessageHandler([](const UserMessage& m) { qWarning("%s", qPrintable(m.text)); });
    main.startUp();
    main.show();
    main.openDesigner();
    LayoutDesigner& d = *main.designer();
    d.resize(1180, 760);
    d.prompts().message = [](const UserMessage& m) { qWarning("%s", qPrintable(m.text)); };

    // Every kind of object on one label, 4 x 3 inches.
    d.newLabel(QStringLiteral("Custom CSV"));
    LabelDocument& all = d.activeLabel()->document();
    // 1440 units to the inch: 4 x 1440 = 5760 and 3 x 1440 = 4320. Positions and sizes given to
    // moveTo and drop are in these units.
    all.setPageSize(5760, 4320);
    kitchenFields(all);
    d.showDataFields(QStringLiteral("Custom CSV"));
    ToolInput text;
    text.text = QStringLiteral("Kitchen job 1042");
    // placeTool hands back the placed object, and its name is what moveTo needs to find it in the
    // document.
    moveTo(all, d.placeTool(QStringLiteral("ID_Text"), {}, text).name, 150, 100);
    drop(d, QStringLiteral("Part"), 1, {150, 420});
    drop(d, QStringLiteral("Cabinet"), 2, {150, 700});
    moveTo(all, d.placeTool(QStringLiteral("ID_MacFld")).name, 2400, 420);
    moveTo(all, d.placeTool(QStringLiteral("ID_Date")).name, 2400, 700);
    moveTo(all, d.placeTool(QStringLiteral("ID_Time")).name, 3700, 700);
    moveTo(all, d.addBarcode(false, false, QStringLiteral("Tpe=11109;Itm=001;Lim=0;Cap=0")).name,
           150, 1050, 2600, 700);
    moveTo(all, d.addBarcode(true, false, QStringLiteral("Tpe=91000;Itm=000;Lim=1;Cap=0")).name,
           3000, 1050, 1200, 700);
    ToolInput folder;
    folder.folder = QStringLiteral("/shop/programs/");
    moveTo(all, d.placeTool(QStringLiteral("ID_Bitmap"), {}, folder).name, 150, 1950, 1600, 1100);
    moveTo(all, d.placeTool(QStringLiteral("ID_Bitmap6"), {}, folder).name, 1900, 1950, 1600, 1100);
    moveTo(all, d.placeTool(QStringLiteral("ID_Icon")).name, 3700, 1950, 800, 800);
    // Checked just while the cup object is placed, then cleared so that the tools after it run
    // with the toggle off.
    d.tool(QStringLiteral("ID_2Cups"))->setChecked(true);
    moveTo(all, d.placeTool(QStringLiteral("ID_Cups")).name, 150, 3250);
    d.tool(QStringLiteral("ID_2Cups"))->setChecked(false);
    moveTo(all, d.placeTool(QStringLiteral("ID_Circle")).name, 4500, 150, 500, 500);
    moveTo(all, d.placeTool(QStringLiteral("ID_Oval")).name, 5050, 150, 600, 400);
    moveTo(all, d.placeTool(QStringLiteral("ID_HLine")).name, 150, 1000, 5400, 0);
    moveTo(all, d.placeTool(QStringLiteral("ID_VLine")).name, 4400, 1950, 0, 2200);
    // A frame 50 units inside the page: 50 + 5660 = 5710 of 5760 across, 50 + 4220 = 4270 of 4320
    // down.
    moveTo(all, d.placeTool(QStringLiteral("ID_Rectangle")).name, 50, 50, 5660, 4220);
    ToolInput image;
    image.imagePath = shop + QStringLiteral("/Logo.png");
    {
        // The logo is drawn here and saved into the copied shop, so the source tree needs no
        // picture file. A new QImage has undefined pixels, hence the fill before painting.
        QImage logo(120, 120, QImage::Format_RGB32);
        logo.fill(Qt::white);
        QPainter p(&logo);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(30, 110, 180));
        p.setPen(Qt::NoPen);
        p.drawEllipse(10, 10, 100, 100);
        p.setPen(Qt::white);
        QFont f = p.font();
        f.setPixelSize(54);
        f.setBold(true);
        p.setFont(f);
        p.drawText(logo.rect(), Qt::AlignCenter, QStringLiteral("T"));
        p.end();
        logo.save(image.imagePath);
    }
    // If the logo could not be written, the label simply goes without a picture object.
    if (QFile::exists(image.imagePath))
        moveTo(all, d.placeTool(QStringLiteral("ID_Image"), {}, image).name, 4600, 2900, 1000,
               1000);
    all.selectObject(QString());
    // The variable counts as set even with an empty value; it puts the selection on the cup
    // instead of the barcode.
    all.selectObject(qEnvironmentVariableIsSet("SHOT_CUP") ? QStringLiteral("CUP1")
                                                           : QStringLiteral("BAR1"));
    // The objects were changed through the document, so the window is told before it is drawn.
    d.activeLabel()->documentChanged();
    // The label window sits inside an MDI frame, and it is the frame that has to be resized.
    auto* sub = qobject_cast<QMdiSubWindow*>(d.activeLabel()->parentWidget());
    sub->resize(840, 660);
    d.tool(QStringLiteral("ID_Zoom5"))->trigger();
    shoot(&d, QStringLiteral("designer-every-kind.png"));

    // The walkthrough: a new label for the kitchen part list.
    d.activeLabel()->setLabelChanged(false);
    // The changed mark is cleared first, so the close finds no unsaved work. The reference to the
    // first document must not be used after this.
    d.triggerTool(QStringLiteral("ID_Close"));
    {
        // Shown with show, not exec, so the code runs on and can take the picture; the dialog goes
        // away at the end of the block.
        DataTypeDialog choose(&d);
        choose.show();
        shoot(&choose, QStringLiteral("designer-datatype.png"));
    }
    d.newLabel(QStringLiteral("Custom CSV"));
    LabelDocument& kitchen = d.activeLabel()->document();
    kitchenFields(kitchen);
    d.showDataFields(QStringLiteral("Custom CSV"));
    drop(d, QStringLiteral("Part"), 1, {100, 60});
    drop(d, QStringLiteral("Cabinet"), 2, {100, 420});
    drop(d, QStringLiteral("Program"), 3, {100, 760});
    moveTo(kitchen,
           d.addBarcode(false, false, QStringLiteral("Tpe=11109;Itm=001;Lim=0;Cap=0")).name, 100,
           1060, 2200, 320);
    moveTo(kitchen, d.placeTool(QStringLiteral("ID_Icon")).name, 4300, 100, 1200, 1000);
    // No page size is set here, so this frame fits a new label of 4 x 1 inch, 5760 x 1440 units,
    // with 30 units left on each side.
    moveTo(kitchen, d.placeTool(QStringLiteral("ID_Rectangle")).name, 30, 30, 5700, 1380);
    kitchen.selectObject(QString());
    kitchen.selectObject(QStringLiteral("ICN1"));
    d.activeLabel()->documentChanged();
    sub = qobject_cast<QMdiSubWindow*>(d.activeLabel()->parentWidget());
    sub->resize(840, 300);
    // The walkthrough's step: saved as KITCHEN.LBL, fitted to its window, the grid as it starts.
    const QString saved = shop + QStringLiteral("/labels/KITCHEN.LBL");
    // Answers the save prompt with a fixed path. The lambda holds a reference to the local path,
    // which lives until main returns.
    d.prompts().savePath = [&](const QString&) { return saved; };
    d.triggerTool(QStringLiteral("ID_Save"));
    // Fitted after the resize, as the zoom depends on the final window size.
    d.tool(QStringLiteral("ID_ZoomFit"))->trigger();
    for (const LabelObject& o : kitchen.objects())
        qWarning("%s %d %d %d %d %d", qPrintable(o.name), o.kind, o.x, o.y, o.width, o.height);
    shoot(&d, QStringLiteral("designer-kitchen.png"));

    // A new 2D barcode as it lands on a new 4 x 1 inch label, quiet zone inside the edges.
    d.newLabel(QStringLiteral("Custom CSV"));
    d.addBarcode(true, false, QStringLiteral("Tpe=90108;Itm=032;Lim=01;Cap=0;SeqNum=1"));
    sub = qobject_cast<QMdiSubWindow*>(d.activeLabel()->parentWidget());
    sub->resize(840, 300);
    d.tool(QStringLiteral("ID_Zoom5"))->trigger();
    shoot(&d, QStringLiteral("designer-new-2d.png"));
    d.activeLabel()->document().setChanged(false);
    sub->close();
    settle();

    // Fields placed from the list with Enter, each at the label's next free place.
    d.newLabel(QStringLiteral("Custom CSV"));
    kitchenFields(d.activeLabel()->document());
    d.showDataFields(QStringLiteral("Custom CSV"));
    auto* fields = d.findChild<QListWidget*>(QStringLiteral("DList"));
    fields->setFocus();
    // Enter acts on the list's current row, so the row is set before each key press.
    for (int row : {0, 1, 2, 3, 4, 5, 6}) {
        fields->setCurrentRow(row);
        QTest::keyClick(fields, Qt::Key_Return);
    }
    sub = qobject_cast<QMdiSubWindow*>(d.activeLabel()->parentWidget());
    sub->resize(840, 300);
    d.tool(QStringLiteral("ID_Zoom5"))->trigger();
    shoot(&d, QStringLiteral("designer-fields-by-enter.png"));
    d.activeLabel()->document().setChanged(false);
    sub->close();
    settle();

    main.designer()->close();
    settle();
    state.chooseLabel(saved);
    QSignalSpy loaded(&main, &MainWindow::dataLoaded);
    main.loadDataFile(shop + QStringLiteral("/parts/kitchen.csv"));
    // Waits for the signal for at most 10 seconds; the picture is taken either way.
    loaded.wait(10000);
    shoot(&main, QStringLiteral("main-kitchen-label.png"));

    // The designer again, now with the kitchen list loaded: the label shows a part's values.
    main.openDesigner();
    // The first designer was closed, so it is asked for anew and its prompts are set again.
    LayoutDesigner& live = *main.designer();
    live.resize(1180, 560);
    live.prompts().message = [](const UserMessage& m) { qWarning("%s", qPrintable(m.text)); };
    live.prompts().openLabel = [&](const QString&) { return saved; };
    live.triggerTool(QStringLiteral("ID_Open"));
    // Without an open label the last two pictures are skipped and the run still returns 0.
    if (LabelWindow* w = live.activeLabel()) {
        w->view()->setRecordRow(2);
        sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
        sub->resize(840, 330);
        live.tool(QStringLiteral("ID_Zoom6"))->trigger();
        shoot(&live, QStringLiteral("designer-live-data.png"));

        // The Program field narrowed with its right handle: printing would cut some programs now.
        LabelDocument& doc = w->document();
        // Object names are numbered by kind, so the field is found by its Text attribute. With
        // several matches the last one wins.
        QString program;
        for (const LabelObject& o : doc.objects())
            if (o.name.startsWith(QLatin1String("DAT")) &&
                doc.attribString(o.name, QStringLiteral("Text")) == QLatin1String("Program"))
                program = o.name;
        if (const LabelObject* o = doc.object(program)) {
            doc.selectObject(QString());
            doc.selectObject(program);
            w->documentChanged();
            settle();
            LabelView* view = w->view();
            QWidget* port = view->viewport();
            // The drag runs from the middle of the right edge to the centre, which halves the
            // width: with x 100 and width 800, from 900 to 500.
            const QPoint from =
                view->viewportPointOf(QPoint(o->x + o->width, o->y + o->height / 2));
            const QPoint to =
                view->viewportPointOf(QPoint(o->x + o->width / 2, o->y + o->height / 2));
            QTest::mousePress(port, Qt::LeftButton, {}, from);
            for (int i = 1; i <= 5; ++i) {
                // Five equal steps, the last exactly on the target: over 100 pixels they fall at
                // 20, 40, 60, 80 and 100.
                const QPoint p = from + (to - from) * i / 5;
                // A move changes no button, so the left one is given only as held down, which
                // marks this as a drag.
                QMouseEvent move(QEvent::MouseMove, p, port->mapToGlobal(p), Qt::NoButton,
                                 Qt::LeftButton, {});
                QApplication::sendEvent(port, &move);
            }
            QTest::mouseRelease(port, Qt::LeftButton, {}, to);
            doc.selectObject(QString());
            w->documentChanged();
            // Looked up again after the drag, so the tip is asked for at the centre of the
            // narrowed field. In the example above that is 300, where the old centre, 500, is now
            // the edge.
            o = doc.object(program);
            const QPoint over =
                view->viewportPointOf(QPoint(o->x + o->width / 2, o->y + o->height / 2));
            // Sent directly, so the tip comes without the mouse having to rest there.
            QHelpEvent help(QEvent::ToolTip, over, port->mapToGlobal(over));
            QApplication::sendEvent(port, &help);
            settle();
            // The tip is a window of its own: drawn into the picture where it shows.
            QPixmap shot = live.grab();
            // QTipLabel is private to Qt, so the tip is found by its class name.
            for (QWidget* tip : QApplication::topLevelWidgets())
                if (tip->inherits("QTipLabel") && tip->isVisible()) {
                    QPainter painter(&shot);
                    painter.drawPixmap(live.mapFromGlobal(tip->pos()), tip->grab());
                }
            // Saved here and not through shoot, which would grab the window afresh without the
            // tip.
            shot.save(outDir + QStringLiteral("/designer-cut-mark.png"));
        }
    }
    return 0;
}
