/*
 * Runs the label designer's main window: its toolbars and menus, the data field panel and one
 * canvas window per open label. A command enters as a QAction whose object name is its tool ID;
 * toolTriggered, styleChanged and editCommand branch on that ID and work on the active label. A
 * finished edit is reported to contentChanged, which records the undo step and then refreshes
 * canvas, cut marks and toolbar. While code sets buttons itself it raises suppress_, so the
 * buttons' handlers do not take that for a user's choice. Windows enter through addLabelWindow and
 * leave through labelClosed, which keep windows_ and openWindows_ in step.
 */
#include "labeldoc/ui/LayoutDesigner.h"

#include <QApplication>
#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QDockWidget>
#include <QDrag>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontDialog>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QScreen>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "base/Paths.h"
#include "base/Settings.h"
#include "base/TwipsFont.h"
#include "base/UserMessage.h"
#include "base/WindowPlacement.h"
#include "labeldoc/DesignerHost.h"
#include "labeldoc/LabelFile.h"
#include "labeldoc/LabelSettings.h"
#include "labeldoc/NewLabel.h"
#include "labeldoc/ObjectStyle.h"
#include "labeldoc/ObjectTools.h"
#include "labeldoc/ui/BarcodeSpecDialog.h"
#include "labeldoc/ui/DesignerToolTexts.h"
#include "labeldoc/ui/LabelWindow.h"
#include "labeldoc/ui/PageLayoutDialog.h"
#include "labeldoc/ui/RecordSelector.h"
#include "partdata/ui/FieldSetupDialog.h"
#include "printing/CutTexts.h"
#include "printing/DesignerDrawing.h"
#include "printing/printer/PrinterOutput.h"
#include "surface/OutputFile.h"
#include "ui/LabelView.h"
#include "ui/OpenLabelDialog.h"
#include "ui/SmallDialogs.h"

namespace varnook {

namespace {

const QString kAlert = QStringLiteral("Alert!");
constexpr int kPrintMargin = 500;  // twips around a printed label

/// The data field list: dragging an entry carries its name and number to a label.
class FieldList : public QListWidget {
public:
    using QListWidget::QListWidget;
    /// Enter on an entry: the designer places that field.
    std::function<void(QListWidgetItem*)> entered;

protected:
    // Enter is consumed only when an entry is current and a handler is set. Any other key goes on
    // to the base class, so moving through the list by keyboard keeps working.
    void keyPressEvent(QKeyEvent* event) override {
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentItem() &&
            entered) {
            entered(currentItem());
            return;
        }
        QListWidget::keyPressEvent(event);
    }

    // The payload is the field number, a tab and the field name in UTF-8, so field 7 named Width
    // travels as "7", tab, "Width". Only the first dragged entry is carried. Returning null for an
    // empty list means there is nothing to drag.
    QMimeData* mimeData(const QList<QListWidgetItem*>& items) const override {
        if (items.isEmpty()) return nullptr;
        auto* data = new QMimeData;
        const QListWidgetItem* item = items.first();
        data->setData(
            QLatin1String(LabelView::kFieldMimeType),
            (QString::number(item->data(Qt::UserRole).toInt()) + QLatin1Char('\t') + item->text())
                .toUtf8());
        return data;
    }
    QStringList mimeTypes() const override { return {QLatin1String(LabelView::kFieldMimeType)}; }
};

// placeToolAt reads the row count from the fourth character of the ID, so an entry added here must
// keep the form ID_nCups with a single digit.
const char* const kCupRowTools[] = {"ID_2Cups", "ID_4Cups", "ID_6Cups", "ID_8Cups"};

}  // namespace

// The order of the steps matters. The MDI area must exist before buildTools, which ends by asking
// for the active label; the stored toolbar layout can be applied only once the bars and the dock
// exist under their names; and the tools are disabled after that, so the panel's visibility
// follows the open labels and not the stored layout.
LayoutDesigner::LayoutDesigner(DesignerHost& app, QWidget* parent)
    : QMainWindow(parent), app_(app) {
    setObjectName(QStringLiteral("LayOut"));
    setWindowTitle(QStringLiteral("Label Layout"));
    // Closing the designer only hides it; the object stays until its owner deletes it.
    setAttribute(Qt::WA_DeleteOnClose, false);

    mdi_ = new QMdiArea(this);
    mdi_->setObjectName(QStringLiteral("MDIArea"));
    mdi_->setBackground(QColor(160, 160, 160));
    setCentralWidget(mdi_);
    connect(mdi_, &QMdiArea::subWindowActivated, this, &LayoutDesigner::windowActivated);

    // The data field panel.
    mdiPic_ = new QWidget;
    mdiPic_->setObjectName(QStringLiteral("MDIPic"));
    dsLabel_ = new QLabel(mdiPic_);
    dsLabel_->setObjectName(QStringLiteral("DSLabel"));
    fsLabel_ = new QLabel(mdiPic_);
    fsLabel_->setObjectName(QStringLiteral("FSLabel"));
    for (QLabel* l : {dsLabel_, fsLabel_}) {
        l->setAlignment(Qt::AlignCenter);
        l->setStyleSheet(QStringLiteral("QLabel { color: rgb(0, 0, 192); font-weight: bold; }"));
    }
    auto* label1 = new QLabel(QStringLiteral("Available Data Fields"), mdiPic_);
    label1->setObjectName(QStringLiteral("Label1"));
    dList_ = new FieldList(mdiPic_);
    dList_->setObjectName(QStringLiteral("DList"));
    dList_->setDragEnabled(true);
    dList_->setDragDropMode(QAbstractItemView::DragOnly);
    dList_->setToolTip(QStringLiteral("Drag a field onto the label"));
    connect(dList_, &QListWidget::itemPressed, this, [this](QListWidgetItem* item) {
        // The field being dragged shows as the list's tip.
        if (item && !item->text().isEmpty()) dList_->setToolTip(item->text());
    });
    // Enter or a double-click places the field without dragging it.
    const auto placeEntry = [this](QListWidgetItem* item) {
        // An entry without a name is no field and places nothing.
        if (!item || item->text().isEmpty()) return;
        ToolInput input;
        input.fieldName = item->text();
        input.fieldNumber = item->data(Qt::UserRole).toInt();
        // No position is given; the last argument asks for the next free place on the label
        // instead.
        placeToolAt(QStringLiteral("DList"), {}, input, true);
    };
    // FieldList declares no Q_OBJECT, so qobject_cast cannot find it; the cast holds because
    // dList_ was created as a FieldList above.
    static_cast<FieldList*>(dList_)->entered = placeEntry;
    connect(dList_, &QListWidget::itemDoubleClicked, this, placeEntry);
    auto* panelLayout = new QVBoxLayout(mdiPic_);
    panelLayout->addWidget(dsLabel_);
    panelLayout->addWidget(fsLabel_);
    panelLayout->addWidget(label1);
    panelLayout->addWidget(dList_, 1);
    panelDock_ = new QDockWidget(QStringLiteral("Data Fields"), this);
    panelDock_->setObjectName(QStringLiteral("DataPanel"));
    panelDock_->setWidget(mdiPic_);
    panelDock_->setFeatures(QDockWidget::NoDockWidgetFeatures);
    addDockWidget(Qt::LeftDockWidgetArea, panelDock_);

    buildTools();

    // The toolbar layout as the user left it.
    QFile state(toolbarStateFile());
    // restoreState matches bars and docks by object name, so it has to follow buildTools. A file
    // of 1 << 20 bytes (1 MiB) or more is ignored, and without a file the bars stay as they were
    // built.
    if (state.open(QIODevice::ReadOnly) && state.size() < 1 << 20) restoreState(state.readAll());

    // Default prompts: the real dialogs.
    prompts_.message = [this](const UserMessage& m) {
        QMessageBox box(m.kind == UserMessage::Kind::Error         ? QMessageBox::Critical
                        : m.kind == UserMessage::Kind::Information ? QMessageBox::Information
                                                                   : QMessageBox::Warning,
                        m.title, m.text, QMessageBox::Ok, this);
        box.exec();
    };
    prompts_.ask = [this](const QString& title, const QString& text,
                          QMessageBox::StandardButtons buttons) {
        return QMessageBox::question(this, title, text, buttons);
    };
    prompts_.text = [this](const QString& title, const QString& prompt,
                           const QString& text) -> std::optional<QString> {
        TextPromptDialog dialog(title, prompt, text, this);
        // A ";" would end the attribute value: refused while the text can still be mended.
        dialog.setCheck(&semicolonRefusal);
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        return dialog.text();
    };
    // newLabel takes an empty data type as cancelled and creates nothing.
    prompts_.dataType = [this] {
        DataTypeDialog dialog(this);
        dialog.exec();
        return dialog.dataType();
    };
    // The dialog's result code is not used: openLabel treats an empty path as cancelled.
    prompts_.openLabel = [this](const QString& current) {
        OpenLabelDialog dialog(app_.settings(), current, app_.home(), QString(), this);
        dialog.exec();
        return dialog.labelPath();
    };
    prompts_.savePath = [this](const QString& suggested) {
        QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Save Label"), suggested,
                                                    QStringLiteral("Label Files (*.lbl *.LBL)"));
        // Only a name without a suffix is completed: "box" becomes "box.LBL", while "box.v2"
        // counts as having the suffix "v2" and stays as typed.
        if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".LBL");
        return path;
    };
    prompts_.folder = [this] {
        // Pictures usually lie beside the label: start there when nothing was chosen before.
        const QString labelFolder =
            currentPath_.isEmpty() ? app_.labelFolder() : folderOf(currentPath_);
        // The dialog works on chosenFolder_ itself, so the choice is still there as the starting
        // point next time. An empty result tells the caller that nothing was chosen.
        DirBrowseDialog dialog(app_.settings(), chosenFolder_, this, labelFolder);
        return dialog.exec() == QDialog::Accepted ? chosenFolder_ : QString();
    };
    prompts_.picture = [this] {
        return QFileDialog::getOpenFileName(
            this, QStringLiteral("Picture"), QString(),
            QStringLiteral("All Picture Files (*.bmp *.jpg *.gif *.png *.svg);;BMP Files (*.bmp);;"
                           "JPG Files (*.jpg);;GIF Files (*.gif);;PNG Files (*.png)"));
    };
    // Returns an error text, or an empty string both when the label was printed and when the
    // dialog was cancelled, so the caller has something to show only after a failure.
    prompts_.print = [this](const LabelDocument& doc) -> QString {
        QPrinter printer;  // the dialog chooses the queue and paper; our PDF writer prints
        QPrintDialog dialog(&printer, this);
        if (dialog.exec() != QDialog::Accepted) return {};
        const PrintTarget target = printTargetOf(printer);
        LabelWindow* w = activeLabel();
        const QString labelPath = w ? w->path() : QString();
        // A PDF file never replaces the label it prints.
        if (target.isPdfFile() && !labelPath.isEmpty())
            if (const QString refused = outputConflict(target.pdfPath, {labelPath}, {});
                !refused.isEmpty())
                return refused;
        DesignerDrawing sample;
        // Page sizes come in points and a point is 20 twips: US Letter, 612 x 792 points, becomes
        // 12240 x 15840 twips.
        const QSizeF paper = printer.pageLayout().fullRect(QPageLayout::Point).size() * 20.0;
        QStringList small;
        // With a label open, its canvas supplies both the drawing and the picture folder, so the
        // print uses what the window uses. The local sample and the main window's label folder
        // stand in when there is no window.
        const PageDocument page =
            labelPrintDocument(doc, paper, w ? w->view()->drawing() : sample,
                               w ? w->view()->pictureFolder() : app_.labelFolder(), &small);
        const QString name =
            labelPath.isEmpty() ? QStringLiteral("Tallimo label") : QFileInfo(labelPath).fileName();
        const QString failed = printDocument(page, target, 0, -1, name);
        // Printed, but said as the job's error list says it: these will not scan reliably.
        if (failed.isEmpty() && !small.isEmpty())
            showMessage(QStringLiteral("Barcodes"), small.join(QLatin1Char('\n')), 1);
        return failed;
    };

    // Where the main window's label is, the designer starts.
    currentPath_ = app_.labelFileName().isEmpty() ? QString() : app_.labelPath();
    enableDesignerTools(false);
    placeWindow();
}

// Size and position are kept in twips, so the window comes back at the same physical size on a
// screen of another density. At 96 dpi a pixel is 15 twips, so a stored width of 18000 gives 1200
// pixels. Without a screen an area of 1280 x 800 pixels is assumed.
void LayoutDesigner::placeWindow() {
    // Most of the screen the first time, then where it was left.
    const QScreen* s = screen();
    const double dpi = screenDpi(s);
    const QRect area = s ? s->availableGeometry() : QRect(0, 0, 1280, 800);
    const QSize screenTw(pixelsToTwips(area.width(), dpi), pixelsToTwips(area.height(), dpi));
    Settings& settings = app_.settings();
    const QRect r = rememberedWindowRect(settings.designerTop(), settings.designerLeft(),
                                         settings.designerWidth(), settings.designerHeight(),
                                         screenTw, QSize(90, 90));
    resize(twipsToPixels(r.width(), dpi), twipsToPixels(r.height(), dpi));
    // The stored position counts from the corner of the available area, so that corner is added
    // back here.
    move(area.x() + twipsToPixels(r.x(), dpi), area.y() + twipsToPixels(r.y(), dpi));
}

// The counterpart of placeWindow. The position is taken relative to the available area: with a 40
// pixel system bar at the top, a window at y 140 is stored as 100 pixels' worth of twips.
void LayoutDesigner::rememberPlace() {
    const double dpi = screenDpi(screen());
    const QRect area = screen() ? screen()->availableGeometry() : QRect();
    app_.settings().setDesignerPlace(pixelsToTwips(y() - area.y(), dpi),
                                     pixelsToTwips(x() - area.x(), dpi),
                                     pixelsToTwips(width(), dpi), pixelsToTwips(height(), dpi));
}

LayoutDesigner::~LayoutDesigner() {
    // The label windows close while the base class winds down; the area's activation signals
    // must not reach this half-destroyed window.
    disconnect(mdi_, nullptr, this, nullptr);
    // Closed windows wait for their deferred delete: reach them through the children too.
    for (LabelWindow* w : findChildren<LabelWindow*>()) {
        disconnect(w, nullptr, this, nullptr);
        // The canvas and the undo stack call lambdas that use this window, and disconnect reaches
        // only the named sender, so each one is cut by itself.
        disconnect(w->view(), nullptr, this, nullptr);
        disconnect(&w->history().stack(), nullptr, this, nullptr);
    }
}

QString LayoutDesigner::toolbarStateFile() const {
    return QDir(app_.home()).filePath(QStringLiteral("ToolBar.Atb"));
}

// Creates the action and puts it on a bar; tools that live only in a menu come straight from
// menuTool.
QAction* LayoutDesigner::addTool(QToolBar* bar, const char* id, bool checkable) {
    QAction* a = menuTool(id, checkable);
    bar->addAction(a);
    return a;
}

// Makes the action behind a tool ID and routes it: a checkable tool reports its new state to
// styleChanged, any other goes to toolTriggered. The action is a direct child of this window,
// which is what tool() relies on to find it again.
QAction* LayoutDesigner::menuTool(const char* id, bool checkable) {
    auto* a = new QAction(this);
    a->setObjectName(QLatin1String(id));
    // Looks the texts up by object name, so the name must be set first.
    applyDesignerToolText(a, style());
    a->setCheckable(checkable);
    const QString toolId = QLatin1String(id);
    if (checkable)
        connect(a, &QAction::toggled, this, [this, toolId](bool on) {
            // toggled also fires when code calls setChecked, so code that only wants to show a
            // state must raise suppress_ around it.
            if (!suppress_) styleChanged(toolId, on);
        });
    else
        connect(a, &QAction::triggered, this, [this, toolId] {
            if (!suppress_) toolTriggered(toolId);
        });
    return a;
}

// Builds the bars row by row, then the object menu, the shortcuts and the Edit menu. The later
// parts fetch actions through tool(), which gives null for an ID that has not been created yet, so
// a tool must be added before anything refers to it.
void LayoutDesigner::buildTools() {
    // Icons with their names where a row has room; the edit and style rows share one, icons only
    // (the tooltips name them).
    auto bar = [this](const char* name, const QString& title, Qt::ToolButtonStyle buttons) {
        QToolBar* b = addToolBar(title);
        // The saved layout finds its bars by these names; renaming one loses its stored place.
        b->setObjectName(QLatin1String(name));
        b->setToolButtonStyle(buttons);
        toolbars_.append(b);
        return b;
    };
    QToolBar* file = bar("FileTools", QStringLiteral("File"), Qt::ToolButtonTextBesideIcon);
    addTool(file, "ID_New");
    addTool(file, "ID_Open");
    addTool(file, "ID_Save");
    addTool(file, "ID_SaveAs");
    addTool(file, "ID_Close");
    addTool(file, "ID_Print");
    file->addSeparator();
    addTool(file, "ID_Field");
    addTool(file, "ID_PageLayout");
    addTool(file, "ID_Data");
    file->addSeparator();
    addTool(file, "ID_Exit");

    addToolBarBreak();
    QToolBar* objects = bar("ObjectTools", QStringLiteral("Objects"), Qt::ToolButtonTextUnderIcon);
    addTool(objects, "ID_Text");
    addTool(objects, "ID_MacFld");
    addTool(objects, "ID_Date");
    addTool(objects, "ID_Time");
    addTool(objects, "ID_BCode");
    addTool(objects, "ID_BCode6");
    addTool(objects, "ID_Icon");
    addTool(objects, "ID_Icon6");
    addTool(objects, "ID_Bitmap");
    addTool(objects, "ID_Bitmap6");
    addTool(objects, "ID_Image");
    QAction* cups = addTool(objects, "ID_Cups");
    auto* cupsMenu = new QMenu(this);
    cupsMenu->setObjectName(QStringLiteral("ID_mnuCups"));
    // The row counts are checkable, so they report to styleChanged and place nothing themselves;
    // the next cup table placed reads which one is pressed.
    for (const char* id : kCupRowTools) cupsMenu->addAction(menuTool(id, true));
    cups->setMenu(cupsMenu);
    addTool(objects, "ID_Cups6");
    QAction* draw = addTool(objects, "ID_Draw");
    auto* drawMenu = new QMenu(this);
    drawMenu->setObjectName(QStringLiteral("ID_mnuDraw"));
    drawMenu->addAction(menuTool("ID_Circle"));
    drawMenu->addAction(menuTool("ID_Oval"));
    drawMenu->addAction(menuTool("ID_Rectangle"));
    drawMenu->addAction(menuTool("ID_HLine"));
    drawMenu->addAction(menuTool("ID_VLine"));
    draw->setMenu(drawMenu);
    // The bottom-face twins show their icon (marked 6) beside the named top-face tool.
    for (const char* id : {"ID_BCode6", "ID_Icon6", "ID_Bitmap6", "ID_Cups6"})
        if (auto* b = qobject_cast<QToolButton*>(objects->widgetForAction(tool(QLatin1String(id)))))
            b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // The Draw button has no action of its own and opens its menu at once. The Cups button places
    // a table, and only its arrow opens the row counts.
    for (QAction* withMenu : {cups, draw})
        if (auto* b = qobject_cast<QToolButton*>(objects->widgetForAction(withMenu)))
            b->setPopupMode(withMenu == draw ? QToolButton::InstantPopup
                                             : QToolButton::MenuButtonPopup);

    addToolBarBreak();
    QToolBar* edit = bar("EditTools", QStringLiteral("Edit"), Qt::ToolButtonIconOnly);
    addTool(edit, "ID_Undo");
    addTool(edit, "ID_Redo");
    addTool(edit, "ID_Cut");
    addTool(edit, "ID_Copy");
    addTool(edit, "ID_Paste");
    addTool(edit, "ID_Delete");
    addTool(edit, "ID_UndoDelete");
    addTool(edit, "ID_Group");
    addTool(edit, "ID_UnGroup");
    addTool(edit, "ID_BringToFront");
    addTool(edit, "ID_SendToBack");

    QToolBar* styleBar = bar("StyleTools", QStringLiteral("Style"), Qt::ToolButtonIconOnly);
    fontBox_ = new QComboBox(styleBar);
    fontBox_->setObjectName(QStringLiteral("ID_Font"));
    fontBox_->setEditable(true);
    fontBox_->setToolTip(QStringLiteral("Font of the selected objects and of new texts"));
    fontBox_->addItems(QFontDatabase::families());
    // Makes sure the default font is in the list even where it is not installed, so the text set
    // next has an entry.
    if (fontBox_->findText(QStringLiteral("Arial"), Qt::MatchFixedString) < 0)
        fontBox_->addItem(QStringLiteral("Arial"));
    fontBox_->setCurrentText(QStringLiteral("Arial"));
    fontBox_->setMinimumContentsLength(12);
    fontBox_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    fontBox_->installEventFilter(this);
    // In an editable box the keys usually arrive at the inner line edit, so both objects are
    // watched for eventFilter's Delete key.
    fontBox_->lineEdit()->installEventFilter(this);
    // The toolbar's own action gets a separate name, so a search for ID_Font meets only the box.
    styleBar->addWidget(fontBox_)->setObjectName(QStringLiteral("ID_FontTool"));
    sizeBox_ = new QComboBox(styleBar);
    sizeBox_->setObjectName(QStringLiteral("ID_Size"));
    sizeBox_->setEditable(true);
    sizeBox_->setToolTip(QStringLiteral("Font size of the selected objects and of new texts"));
    for (int size : {6, 7, 8, 9, 10, 11, 12, 14, 16, 18, 20, 24, 28, 36, 48, 72})
        sizeBox_->addItem(QString::number(size));
    sizeBox_->setCurrentText(QStringLiteral("10"));
    sizeBox_->setMinimumContentsLength(3);
    styleBar->addWidget(sizeBox_)->setObjectName(QStringLiteral("ID_SizeTool"));
    // textActivated reports a user's choice and not setCurrentText, so syncToolbar can show a font
    // here without formatting the selection.
    connect(fontBox_, &QComboBox::textActivated, this, [this](const QString& font) {
        if (suppress_) return;
        if (LabelWindow* w = activeLabel()) {
            const QString refusal =
                applyFontName(w->document(), font, measureTextTwips, fieldValues(w->document()));
            if (!refusal.isEmpty()) showMessage(kAlert, refusal);
            contentChanged(w, QStringLiteral("Font"));
        }
    });
    // Works like the font box. The refusal text comes from applyFontSize and is shown as it is; an
    // empty one means the size was accepted.
    connect(sizeBox_, &QComboBox::textActivated, this, [this](const QString& size) {
        if (suppress_) return;
        if (LabelWindow* w = activeLabel()) {
            const QString refusal =
                applyFontSize(w->document(), size, measureTextTwips, fieldValues(w->document()));
            if (!refusal.isEmpty()) showMessage(kAlert, refusal);
            contentChanged(w, QStringLiteral("Font Size"));
        }
    });
    addTool(styleBar, "ID_Bold", true);
    addTool(styleBar, "ID_Italic", true);
    addTool(styleBar, "ID_Underline", true);
    // Each of these buttons shows its letter in the style it sets: the bold one in bold, and so
    // on.
    for (const char* id : {"ID_Bold", "ID_Italic", "ID_Underline"}) {
        QFont f = font();
        f.setBold(QLatin1String(id) == QLatin1String("ID_Bold"));
        f.setItalic(QLatin1String(id) == QLatin1String("ID_Italic"));
        f.setUnderline(QLatin1String(id) == QLatin1String("ID_Underline"));
        tool(QLatin1String(id))->setFont(f);
    }
    addTool(styleBar, "ID_Left", true);
    addTool(styleBar, "ID_Center", true);
    addTool(styleBar, "ID_Right", true);
    addTool(styleBar, "ID_Border", true);
    QAction* color = addTool(styleBar, "ID_Color");
    auto* colors = new QMenu(this);
    colors->setObjectName(QStringLiteral("ID_mnuColors"));
    colors->addAction(menuTool("ID_Black"));
    colors->addAction(menuTool("ID_Red"));
    colors->addAction(menuTool("ID_Blue"));
    colors->addAction(menuTool("ID_Green"));
    color->setMenu(colors);
    // The button itself opens the font and colour dialogs; its arrow offers the four fixed
    // colours.
    if (auto* b = qobject_cast<QToolButton*>(styleBar->widgetForAction(color)))
        b->setPopupMode(QToolButton::MenuButtonPopup);

    addToolBarBreak();
    QToolBar* view = bar("ViewTools", QStringLiteral("View"), Qt::ToolButtonTextBesideIcon);
    QAction* grid = addTool(view, "ID_Grid", true);
    auto* gridMenu = new QMenu(this);
    gridMenu->setObjectName(QStringLiteral("ID_mnuGrid"));
    // Snapping is a separate switch in the grid button's menu, so objects can snap to a grid that
    // is not shown.
    gridMenu->addAction(menuTool("ID_SnaptoGrid", true));
    grid->setMenu(gridMenu);
    if (auto* b = qobject_cast<QToolButton*>(view->widgetForAction(grid)))
        b->setPopupMode(QToolButton::MenuButtonPopup);
    gridHorz_ = new QLineEdit(view);
    gridHorz_->setObjectName(QStringLiteral("ID_GridHorz"));
    gridVert_ = new QLineEdit(view);
    gridVert_->setObjectName(QStringLiteral("ID_GridVert"));
    for (QLineEdit* e : {gridHorz_, gridVert_}) {
        // Limits each entry to whole numbers from 0 to 1000.
        e->setValidator(new QIntValidator(0, 1000, e));
        e->setMaximumWidth(40);
        e->setToolTip(e == gridHorz_ ? QStringLiteral("Grid divisions across")
                                     : QStringLiteral("Grid divisions down"));
        view->addWidget(e);
        // editingFinished also fires when the field merely loses the focus. The grid before and
        // after is therefore compared, and only a real change becomes an undo step.
        connect(e, &QLineEdit::editingFinished, this, [this] {
            if (suppress_) return;
            LabelWindow* w = activeLabel();
            if (!w) return;
            const QPoint before = labelGrid(w->document());
            const QString refusal =
                setLabelGrid(w->document(), gridHorz_->text(), gridVert_->text());
            if (!refusal.isEmpty()) showMessage(kAlert, refusal);
            const QPoint g = labelGrid(w->document());
            // The canvas gets the grid as read back from the document, not the typed text, so a
            // refused entry leaves it at the document's value.
            w->view()->setGrid(g.x(), g.y());
            if (g != before) contentChanged(w, QStringLiteral("Grid"));
        });
    }
    QAction* zoom = addTool(view, "ID_Zoom");
    auto* zoomMenu = new QMenu(this);
    zoomMenu->setObjectName(QStringLiteral("ID_mnuZoom"));
    // Fitted: the whole label fills its window, and follows the window's size.
    auto* fit = new QAction(this);
    fit->setObjectName(QStringLiteral("ID_ZoomFit"));
    applyDesignerToolText(fit, style());
    fit->setCheckable(true);
    // triggered, not toggled: setZoomStep sets the check marks itself and must not call itself
    // again through them.
    connect(fit, &QAction::triggered, this, [this] { setZoomStep(0); });
    zoomMenu->addAction(fit);
    for (int step = 1; step <= kZoomSteps; ++step) {
        // The step number is part of the name, "ID_Zoom1" onwards; zoomStep, setZoomStep and
        // windowActivated find the actions by that pattern.
        const QByteArray id = "ID_Zoom" + QByteArray::number(step);
        auto* a = new QAction(this);
        a->setObjectName(QString::fromLatin1(id));
        applyDesignerToolText(a, style());
        a->setCheckable(true);
        connect(a, &QAction::triggered, this, [this, step] { setZoomStep(step); });
        zoomMenu->addAction(a);
    }
    zoom->setMenu(zoomMenu);
    if (auto* b = qobject_cast<QToolButton*>(view->widgetForAction(zoom)))
        b->setPopupMode(QToolButton::MenuButtonPopup);
    addTool(view, "ID_TileH");
    addTool(view, "ID_TileV");
    addTool(view, "ID_Cascade");
    addTool(view, "ID_Arrange");
    QAction* windows = addTool(view, "ID_mnuWindowList");
    // Starts empty; addLabelWindow adds an entry per window and labelClosed removes it.
    windowList_ = new QMenu(this);
    windowList_->setObjectName(QStringLiteral("WindowList"));
    windows->setMenu(windowList_);
    if (auto* b = qobject_cast<QToolButton*>(view->widgetForAction(windows)))
        b->setPopupMode(QToolButton::InstantPopup);
    openDocs_ = new QLabel(QStringLiteral("Labels: 0"), view);
    openDocs_->setObjectName(QStringLiteral("ID_OpenDocs"));
    openDocs_->setContentsMargins(8, 0, 8, 0);
    view->addWidget(openDocs_);

    // The object menu (right button).
    popup_ = new QMenu(this);
    popup_->setObjectName(QStringLiteral("ID_PopUp"));
    popup_->addAction(menuTool("ID_ModifyBarcode"));
    popup_->addAction(menuTool("ID_EditText"));
    popup_->addAction(menuTool("ID_ResizeCups"));
    popup_->addAction(menuTool("ID_UnGroup_Menu"));
    popup_->addAction(menuTool("ID_Group_Menu"));
    popup_->addAction(menuTool("ID_BringToFront_Menu"));
    popup_->addAction(menuTool("ID_SendToBack_Menu"));
    popup_->addAction(menuTool("ID_UndoDelete_Menu"));
    popup_->addAction(menuTool("ID_Delete_Menu"));

    // Keys for the everyday commands.
    tool(QStringLiteral("ID_Undo"))->setShortcut(QKeySequence(QStringLiteral("Ctrl+Z")));
    tool(QStringLiteral("ID_Redo"))
        ->setShortcuts(
            {QKeySequence(QStringLiteral("Ctrl+Shift+Z")), QKeySequence(QStringLiteral("Ctrl+Y"))});
    tool(QStringLiteral("ID_Copy"))->setShortcut(QKeySequence::Copy);
    tool(QStringLiteral("ID_Cut"))->setShortcut(QKeySequence::Cut);
    tool(QStringLiteral("ID_Paste"))->setShortcut(QKeySequence::Paste);
    tool(QStringLiteral("ID_Save"))->setShortcut(QKeySequence::Save);
    tool(QStringLiteral("ID_SaveAs"))->setShortcut(QKeySequence::SaveAs);
    tool(QStringLiteral("ID_Open"))->setShortcut(QKeySequence::Open);
    tool(QStringLiteral("ID_New"))->setShortcut(QKeySequence::New);
    // One sequence each: the keyboard map also offers Ctrl+{ for Ctrl+Shift+[, and two matching
    // sequences of one action would make the key ambiguous.
    tool(QStringLiteral("ID_BringToFront"))
        ->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+]")));
    tool(QStringLiteral("ID_SendToBack"))
        ->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+[")));
    for (const char* id : {"ID_BringToFront", "ID_SendToBack"}) {
        QAction* a = tool(QLatin1String(id));
        // The key is added to the tooltip after applyDesignerToolText has set it; a later call of
        // that function would drop the key again.
        a->setToolTip(a->toolTip() + QStringLiteral(" (") +
                      a->shortcut().toString(QKeySequence::NativeText) + QLatin1Char(')'));
        // The object menu's twin gets the same key, so its entry shows it as well.
        findChild<QAction*>(QLatin1String(id) + QStringLiteral("_Menu"))
            ->setShortcut(a->shortcut());
    }

    // The Edit menu names the step Undo and Redo would take back ("Undo Move").
    QMenu* editMenu = menuBar()->addMenu(QStringLiteral("&Edit"));
    editMenu->setObjectName(QStringLiteral("ID_mnuEdit"));
    // An empty string stands for a separator. The entries are the toolbar's own actions, so their
    // text, enabled state and shortcut follow without further work.
    for (const char* id :
         {"ID_Undo", "ID_Redo", "", "ID_Cut", "ID_Copy", "ID_Paste", "ID_Delete", "ID_UndoDelete",
          "", "ID_Group", "ID_UnGroup", "ID_BringToFront", "ID_SendToBack"}) {
        if (*id)
            editMenu->addAction(tool(QLatin1String(id)));
        else
            editMenu->addSeparator();
    }
    // Must come after the shortcuts are set, because it writes them into the tooltips.
    updateUndoTools();
}

// Looks only among this window's direct children, where menuTool puts its actions. Gives null for
// an ID without an action, such as the font box, so callers that take arbitrary IDs must check.
QAction* LayoutDesigner::tool(const QString& toolId) const {
    return findChild<QAction*>(toolId, Qt::FindDirectChildrenOnly);
}

// Runs a tool as if its button were pressed; an unknown or disabled one does nothing.
void LayoutDesigner::triggerTool(const QString& toolId) {
    if (QAction* a = tool(toolId); a && a->isEnabled()) a->trigger();
}

// The area reports no active window while the focus is elsewhere, so the current one is asked
// next. A window that is no longer in windows_ has been closed and only waits for its deletion; it
// is passed over. The last resort is the window opened most recently, and null means no label is
// open.
LabelWindow* LayoutDesigner::activeLabel() const {
    QMdiSubWindow* sub = mdi_->activeSubWindow();
    if (!sub) sub = mdi_->currentSubWindow();
    auto* w = sub ? qobject_cast<LabelWindow*>(sub->widget()) : nullptr;
    if (w && windows_.contains(w)) return w;
    return windows_.isEmpty() ? nullptr : windows_.last();
}

QList<LabelWindow*> LayoutDesigner::labelWindows() const {
    return windows_;
}

// Collects what the bars show now. New objects take their style from it, and new or opened labels
// their outlines.
ToolbarStyle LayoutDesigner::toolbarStyle() const {
    ToolbarStyle s;
    s.fontName = fontBox_->currentText();
    s.fontSize = sizeBox_->currentText();
    const auto on = [this](const char* id) { return tool(QLatin1String(id))->isChecked(); };
    s.bold = on("ID_Bold");
    s.italic = on("ID_Italic");
    s.underline = on("ID_Underline");
    s.alignLeft = on("ID_Left");
    s.alignCenter = on("ID_Center");
    s.alignRight = on("ID_Right");
    s.border = on("ID_Border");
    return s;
}

// Gives the checked step, counting from 1, or 0 when none is checked, which is the case while the
// label is fitted.
int LayoutDesigner::zoomStep() const {
    for (int step = 1; step <= kZoomSteps; ++step)
        if (findChild<QAction*>(QStringLiteral("ID_Zoom%1").arg(step))->isChecked()) return step;
    return 0;
}

// Sets every zoom check mark and then the active label's zoom. Setting them all also repairs the
// mark of an entry that was clicked while already checked, since the click had just cleared it. A
// step whose percentage is 0 means fitted.
void LayoutDesigner::setZoomStep(int step) {
    for (int s = 1; s <= kZoomSteps; ++s)
        findChild<QAction*>(QStringLiteral("ID_Zoom%1").arg(s))->setChecked(s == step);
    const int percent = zoomPercent(step);
    findChild<QAction*>(QStringLiteral("ID_ZoomFit"))->setChecked(percent == 0);
    if (LabelWindow* w = activeLabel()) {
        if (percent == 0)
            w->view()->setFitToView(true);
        else
            w->view()->setZoom(percent);
    }
}

// kind 0 is an information and 2 an error; any other value gives a warning.
void LayoutDesigner::showMessage(const QString& title, const QString& text, int kind) {
    UserMessage m;
    m.kind = kind == 0   ? UserMessage::Kind::Information
             : kind == 2 ? UserMessage::Kind::Error
                         : UserMessage::Kind::Warning;
    m.title = title;
    m.text = text;
    prompts_.message(m);
}

// New and Open are switched off at the limit. newLabel, openLabel and addLabelWindow check it
// again, because they can be called without the buttons.
void LayoutDesigner::updateWindowCount() {
    openDocs_->setText(QStringLiteral("Labels: ") + QString::number(openWindows_));
    const bool room = openWindows_ < kMaxWindows;
    tool(QStringLiteral("ID_New"))->setEnabled(room);
    tool(QStringLiteral("ID_Open"))->setEnabled(room);
}

// Switches the tools for the active label, or off when on is false or no label is open. The
// label's data type also decides which tools apply and whether the field panel is shown, so this
// must run again when another label becomes active.
void LayoutDesigner::enableDesignerTools(bool on) {
    LabelWindow* w = on ? activeLabel() : nullptr;
    const QString dataType = w ? w->document().attribString(QLatin1String(LabelDocument::kLabName),
                                                            QStringLiteral("DataSet"))
                               : QString();
    on = on && w;
    // A state can name an action or a widget such as a box, so the widget is looked up when no
    // action has that ID.
    for (const ToolState& state : designerToolStates(on, dataType)) {
        if (QAction* a = tool(state.toolId))
            a->setEnabled(state.enabled);
        else if (auto* widget = findChild<QWidget*>(state.toolId))
            widget->setEnabled(state.enabled);
    }
    // These depend only on a label being open, not on its data type. They are set after the states
    // above and so have the last word.
    for (const char* id : {"ID_Delete", "ID_UndoDelete", "ID_Group", "ID_UnGroup",
                           "ID_BringToFront", "ID_SendToBack", "ID_GridHorz", "ID_GridVert"}) {
        if (QAction* a = tool(QLatin1String(id)))
            a->setEnabled(on);
        else if (auto* widget = findChild<QWidget*>(QLatin1String(id)))
            widget->setEnabled(on);
    }
    dList_->setEnabled(on);
    panelDock_->setVisible(dataPanelShown(on, dataType));
}

// Fills the panel with the active label's fields. With no label open the list stays empty and only
// the data type is shown.
void LayoutDesigner::showDataFields(const QString& dataType) {
    dsLabel_->setText(dataType);
    dList_->clear();
    LabelWindow* w = activeLabel();
    fsLabel_->clear();
    if (!w) return;
    for (const DataField& field : labelDataFields(w->document(), dataType)) {
        auto* item = new QListWidgetItem(field.name, dList_);
        // The number travels with the entry, because a drag or double-click hands over both name
        // and number.
        item->setData(Qt::UserRole, field.number);
    }
    fsLabel_->setText(w->document().attribString(QLatin1String(LabelDocument::kLabName),
                                                 QStringLiteral("FieldSet")));
}

// Takes over the document, wraps it in a window and connects its canvas to the designer. Both
// newLabel and openLabel end here. Returns null when the limit of windows is reached, and the
// document is then dropped.
LabelWindow* LayoutDesigner::addLabelWindow(LabelDocument doc, const QString& path) {
    if (openWindows_ >= kMaxWindows) return nullptr;
    // The counter is not lowered when a window closes, so a later "Untitled" does not reuse a
    // number: after Untitled2 is closed, the next one is Untitled3.
    ++windowCounter_;
    auto* window = new LabelWindow(*this, std::move(doc), path, windowCounter_);
    // Relative picture paths lie beside the label (LabelWindow), or the main window's label.
    if (path.isEmpty()) window->view()->setPictureFolder(app_.labelFolder());
    window->view()->setSampleCaptions(barcodeSession_.textCaption);
    // Must precede the sizing below, which asks the canvas for its number of records.
    updatePartData(window);
    QMdiSubWindow* sub = mdi_->addSubWindow(window);
    // A closed frame is deleted later, together with the label inside it; until then the window
    // still exists but is no longer in windows_.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    QPixmap blank(16, 16);
    blank.fill(Qt::transparent);
    sub->setWindowIcon(QIcon(blank));
    windows_.append(window);
    ++openWindows_;
    updateWindowCount();

    LabelView* view = window->view();
    const QPoint g = labelGrid(window->document());
    // A new canvas knows nothing of the view settings, so the grid, its visibility and snapping
    // are handed over one by one.
    view->setGrid(g.x(), g.y());
    view->setGridShown(gridShown_);
    view->setSnapToGrid(tool(QStringLiteral("ID_SnaptoGrid"))->isChecked());
    connect(view, &LabelView::selectionChanged, this, &LayoutDesigner::syncToolbar);
    connect(view, &LabelView::objectsEdited, this, [this, window](LabelView::Edit edit) {
        // A move or resize: texts show as much as their new width holds.
        for (const QString& name : window->document().selection())
            if (const LabelObject* o = window->document().object(name); o && o->kind == kKindText) {
                // The selection is noted before the text is fitted and rebuilt name by name
                // afterwards, so the user's selection, with its order, survives the loop.
                const QStringList selected = window->document().selection();
                fitTextObject(window->document(), name);
                window->document().selectObject(QString());
                for (const QString& n : selected) window->document().selectObject(n);
            }
        // A drag is one step; arrow-key nudges of one selection in a row are one too.
        contentChanged(window,
                       edit == LabelView::Edit::Resize        ? QStringLiteral("Resize")
                       : edit == LabelView::Edit::ColumnWidth ? QStringLiteral("Column Width")
                                                              : QStringLiteral("Move"),
                       edit == LabelView::Edit::Nudge ? EditMerge::Nudge : EditMerge::None);
    });
    connect(view, &LabelView::contextMenuRequested, this, &LayoutDesigner::showPopup);
    // The key on the canvas goes through editCommand, so it asks the same question as the Delete
    // tool.
    connect(view, &LabelView::deleteRequested, this,
            [this] { editCommand(QStringLiteral("ID_Delete")); });
    connect(view, &LabelView::objectDoubleClicked, this, [this](const QString& name) {
        // The code tells what kind of object was hit. A barcode code ending in 6 opens the dialog
        // for the bottom face, the others for the top.
        const QString code = objectCode(name);
        if (code == QLatin1String("TXT"))
            editCommand(QStringLiteral("ID_EditText"));
        else if (code == QLatin1String("BAR") || code == QLatin1String("PDF") ||
                 code == QLatin1String("BA6") || code == QLatin1String("PD6"))
            openBarcodeSpecification(code.endsWith(QLatin1Char('6')), name);
    });
    connect(view, &LabelView::fieldDropped, this,
            [this, window](const QPoint& at, const QString& name, int number) {
                // placeTool works on the active label, so the window that received the drop is
                // activated first; otherwise the field could land on another label.
                mdi_->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(window->parentWidget()));
                ToolInput input;
                input.fieldName = name;
                input.fieldNumber = number;
                placeTool(QStringLiteral("DList"), at, input);
            });

    sub->show();
    mdi_->setActiveSubWindow(sub);
    // Acts on the active label, so it has to follow the activation. A new window starts fitted.
    setZoomStep(0);
    QAction* entry = windowList_->addAction(window->caption());
    entry->setObjectName(QStringLiteral("WindowListEntry"));
    // The window's address identifies the entry; windowActivated and labelClosed compare with it.
    entry->setData(QVariant::fromValue(static_cast<QObject*>(window)));
    connect(entry, &QAction::triggered, this, [this, window] {
        // The entry can outlive the label's place in windows_, so a closed window is not activated
        // again.
        if (!windows_.contains(window)) return;
        mdi_->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(window->parentWidget()));
        window->view()->setFocus();
    });
    // Saving under another name changes the title, and the list entry follows it.
    connect(window, &QWidget::windowTitleChanged, entry, &QAction::setText);
    connect(window, &QObject::destroyed, entry, &QObject::deleteLater);
    connect(&window->history().stack(), &QUndoStack::indexChanged, this, [this, window] {
        // Undo and Redo describe the active label, so a change in another label's history leaves
        // them alone.
        if (window == activeLabel()) updateUndoTools();
    });
    // The activation above came before the list entry existed, so this runs the same update once
    // more, now with an entry to tick.
    windowActivated(sub);
    // The window takes the label's shape, as large as the area (without the field panel, which
    // the activation may have just shown) allows, the label fitted to it.
    if (layout()) layout()->activate();
    const int border = sub->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, sub);
    const int title = sub->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, sub);
    // The row bar above the label, while a part list is shown, takes its height too.
    const int rowBar = window->view()->recordCount() > 0
                           ? window->findChild<RecordSelector*>()->sizeHint().height()
                           : 0;
    // The frame is what the window needs around the label. With a border of 4, a title of 24 and a
    // row bar of 30 pixels it is 12 wide and 66 high.
    const QSize frame(2 * border + 4, 2 * border + title + 4 + rowBar);
    // However small the label, the window is at least 300 x 150 pixels.
    sub->resize(labelWindowSize(window->document().pageWidth(), window->document().pageHeight(),
                                LabelView::kMarginTwips, mdi_->viewport()->size(), frame)
                    .expandedTo(QSize(300, 150)));
    return window;
}

// An empty data type opens the question, a given one skips it. Returns null at the window limit or
// when the question is cancelled.
LabelWindow* LayoutDesigner::newLabel(const QString& dataTypeIn) {
    if (openWindows_ >= kMaxWindows) return nullptr;
    const QString dataType = dataTypeIn.isEmpty() ? prompts_.dataType() : dataTypeIn;
    if (dataType.isEmpty()) return nullptr;
    LabelDocument doc = newLabelDocument(dataType, app_.settings().pageLayoutDefault());
    // The outlines follow the Border tool, as on the open labels. That is no edit by the user, so
    // the changed flag is cleared afterwards and an untouched new label closes without a question.
    applyBorderStyle(doc, toolbarStyle().border);
    doc.setChanged(false);
    return addLabelWindow(std::move(doc), QString());
}

// The source gives a field's values for a label. Values kept from the former source are dropped
// before the marks are worked out again.
void LayoutDesigner::setFieldValueSource(
    std::function<QStringList(const LabelDocument&, int)> source) {
    fieldValues_ = std::move(source);
    markValues_.clear();
    for (LabelWindow* w : windows_) refreshCutMarks(w);
}

// Finds the texts that are cut off with real field values and hands the canvas a tip for each, by
// object name. The values are kept in markValues_ by label and field, since this runs after every
// edit: a field shown by three texts is asked for once. Whatever changes the fields or their data
// must clear markValues_ first.
void LayoutDesigner::refreshCutMarks(LabelWindow* window) {
    const LabelDocument& doc = window->document();
    FieldValues values;
    // Without a source the callable stays empty, and cutTexts has only the label itself to go by.
    if (fieldValues_)
        values = [this, &doc](int field) {
            const QPair<const LabelDocument*, int> key(&doc, field);
            auto it = markValues_.find(key);
            if (it == markValues_.end()) it = markValues_.insert(key, fieldValues_(doc, field));
            return *it;
        };
    QHash<QString, QString> tips;
    for (const CutText& cut : cutTexts(doc, values)) tips.insert(cut.object, cut.tip);
    window->view()->setCutMarks(tips);
}

// Every open label gets its part data again from the new source; an empty source takes the data
// away.
void LayoutDesigner::setPartDataSource(
    std::function<std::shared_ptr<const PrintJobInput>(const LabelDocument&)> source) {
    partData_ = std::move(source);
    for (LabelWindow* w : windows_) updatePartData(w);
}

void LayoutDesigner::updatePartData(LabelWindow* window) {
    window->view()->setPartData(partData_ ? partData_(window->document()) : nullptr);
}

// Returning to the designer reads the part data again and drops the kept field values, because
// both may have changed while another window was in use. With nothing kept, the marks are not
// worked out again.
void LayoutDesigner::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // Back from the main window: its part list may have changed.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && partData_)
        for (LabelWindow* w : windows_) updatePartData(w);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !markValues_.isEmpty()) {
        markValues_.clear();
        for (LabelWindow* w : windows_) refreshCutMarks(w);
    }
}

// The callable holds a reference to doc and asks the source each time without keeping the answer.
// It must not be stored beyond the label's life.
FieldValues LayoutDesigner::fieldValues(const LabelDocument& doc) const {
    if (!fieldValues_) return {};
    return [this, &doc](int field) { return fieldValues_(doc, field); };
}

// Two existing files are compared by canonical path, so a symbolic link and its target count as
// one. If either is missing, only the cleaned absolute paths are compared: "/data/x/../a.lbl"
// equals "/data/a.lbl". An empty path matches nothing, so unsaved labels are never taken for the
// same file.
bool LayoutDesigner::samePath(const QString& a, const QString& b) {
    if (a.isEmpty() || b.isEmpty()) return false;
    const QFileInfo fa(a), fb(b);
    if (fa.exists() && fb.exists()) return fa.canonicalFilePath() == fb.canonicalFilePath();
    return QDir::cleanPath(fa.absoluteFilePath()) == QDir::cleanPath(fb.absoluteFilePath());
}

// Opens the given file, or asks when the path is empty. Returns null without a window at the
// limit, on cancel, when the label is already open or when it cannot be read.
LabelWindow* LayoutDesigner::openLabel(const QString& pathIn) {
    if (openWindows_ >= kMaxWindows) return nullptr;
    QString path = pathIn.isEmpty() ? prompts_.openLabel(currentPath_) : pathIn;
    if (path.isEmpty()) {
        // A cancelled choice also forgets the last path, so the next dialog does not start from
        // it.
        currentPath_.clear();
        return nullptr;
    }
    // A relative path counts from the program's home folder, not from the process's working
    // folder.
    if (QFileInfo(path).isRelative()) path = QDir(app_.home()).filePath(path);
    path = QFileInfo(path).absoluteFilePath();
    // Checked before reading, so that one file does not get two windows with separate edits.
    for (LabelWindow* w : windows_)
        if (samePath(w->path(), path)) {
            showMessage(kAlert, QStringLiteral("Label Already Loaded."), 0);
            return nullptr;
        }
    LabelFileResult file = readLabelFile(path);
    if (!file.ok()) {
        // An unreadable label opens no window.
        showMessage(kAlert, file.error, 2);
        return nullptr;
    }
    currentPath_ = path;
    applyBorderStyle(file.document, toolbarStyle().border);
    // Applying the outlines may have touched the document; a label just read counts as unchanged.
    file.document.setChanged(false);
    return addLabelWindow(std::move(file.document), path);
}

// Returns true only when the file was written. On a cancel or an error the path, the changed flag
// and the window's title stay as they were, and mayCloseLabel depends on that to keep the window
// open.
bool LayoutDesigner::saveLabel(LabelWindow* window, bool backup, bool askWhere) {
    if (!window) return false;
    // A label that has its file is saved to it; only a new label, or Save As, asks where.
    QString path = askWhere ? QString() : window->path();
    if (path.isEmpty()) {
        QString suggested = window->path();
        if (suggested.isEmpty())
            suggested =
                QDir(app_.home())
                    .filePath(app_.labelFolder().isEmpty() ? QString() : app_.labelFolder()) +
                QLatin1Char('/') + window->caption() + QStringLiteral(".LBL");
        path = prompts_.savePath(QDir::cleanPath(suggested));
    }
    if (path.isEmpty()) return false;
    const QString error = saveDesignedLabel(window->document(), path, backup);
    if (!error.isEmpty()) {
        showMessage(QStringLiteral("Error!"),
                    QStringLiteral("The label was not saved.\n\n") + error, 2);
        return false;
    }
    // The main window's path may be relative to the home folder, so it is completed before the
    // comparison.
    const QString mainLabel =
        app_.labelFileName().isEmpty() ? QString() : QDir(app_.home()).filePath(app_.labelPath());
    if (samePath(path, mainLabel)) Q_EMIT mainLabelSaved();
    window->setLabelChanged(false);  // undoing back to here is the saved label
    // Also moves the picture folder to the label's new place and changes the title.
    window->setPath(QFileInfo(path).absoluteFilePath());
    currentPath_ = window->path();
    return true;
}

// Places at the given point, or where the tool puts it by itself when there is none.
CreateResult LayoutDesigner::placeTool(const QString& toolId, std::optional<QPoint> place,
                                       ToolInput input) {
    return placeToolAt(toolId, place, std::move(input), false);
}

// Completes the input with what the designer knows, creates the object on the active label and
// records the step. The place is not used when nextFree is set. A refusal is shown here, and the
// result goes back to the caller either way.
CreateResult LayoutDesigner::placeToolAt(const QString& toolId, std::optional<QPoint> place,
                                         ToolInput input, bool nextFree) {
    LabelWindow* w = activeLabel();
    if (!w) return {};
    if (toolId == QLatin1String("ID_Cups") || toolId == QLatin1String("ID_Cups6")) {
        // Ten rows apply unless a row tool is pressed. For "ID_4Cups", mid(3, 1) gives "4".
        input.cupRows = 10;
        for (const char* id : kCupRowTools)
            if (tool(QLatin1String(id))->isChecked()) {
                input.cupRows = QString::fromLatin1(id).mid(3, 1).toInt();
                break;
            }
    }
    // The prefix covers both faces, ID_Bitmap and ID_Bitmap6.
    if (toolId.startsWith(QLatin1String("ID_Bitmap")))
        input.programFolder = app_.home() + QLatin1Char('/');
    if (toolId == QLatin1String("DList") && fieldValues_)
        input.fieldValues = fieldValues_(w->document(), input.fieldNumber);
    const CreateResult result =
        nextFree ? createAtNextFreePlace(w->document(), toolId, input, toolbarStyle())
                 : createFromTool(w->document(), toolId, place, input, toolbarStyle());
    // A result can carry neither an error nor success; it then passes without a message or an undo
    // step.
    if (!result.error.isEmpty()) {
        showMessage(kAlert, result.error);
        return result;
    }
    if (result.ok()) {
        // The step is named after the tool's caption. A field from the list has no caption to
        // take, so its step reads "Add Field".
        const DesignerToolText* text = designerToolText(toolId);
        contentChanged(w, QStringLiteral("Add ") +
                              (text ? QString::fromUtf8(text->caption) : QStringLiteral("Field")));
    }
    return result;
}

// Adds a barcode from ready attributes without opening the specification dialog.
CreateResult LayoutDesigner::addBarcode(bool twoD, bool bottom, const QString& attributes) {
    ToolInput input;
    input.twoD = twoD;
    input.barcodeAttributes = attributes;
    return placeTool(bottom ? QStringLiteral("ID_BCode6") : QStringLiteral("ID_BCode"), {}, input);
}

void LayoutDesigner::openPageLayout() {
    LabelWindow* w = activeLabel();
    if (!w) return;
    // The dialog edits the document itself and reports whether it did, so an undo step is made
    // only for a change.
    if (runPageLayoutDialog(w->document(), app_.settings(), this))
        contentChanged(w, QStringLiteral("Page Layout"));
}

// With an object name the dialog changes that barcode, without one it makes a new one.
// barcodeSession_ is shared by all labels, so settings left from one call are there for the next.
void LayoutDesigner::openBarcodeSpecification(bool bottom, const QString& objectName) {
    LabelWindow* w = activeLabel();
    if (!w) return;
    barcodeSession_.partBottom = bottom;
    barcodeSession_.objectToChange = objectName;
    const int dataType = dataTypeCode(w->document().attribString(
        QLatin1String(LabelDocument::kLabName), QStringLiteral("DataSet")));
    if (runBarcodeSpecDialog(w->document(), barcodeSession_, dataType, toolbarStyle(), this))
        contentChanged(w, QStringLiteral("Barcode Specification"));
    // The sample caption belongs to the shared session, so every canvas gets it, also when the
    // dialog was cancelled.
    for (LabelWindow* window : windows_)
        window->view()->setSampleCaptions(barcodeSession_.textCaption);
}

void LayoutDesigner::openDataFieldSetup() {
    LabelWindow* w = activeLabel();
    if (!w) return;
    if (runFieldSetupDialog(w->document(), app_.settings(), app_.home(), w->path(), this)) {
        // Must happen before contentChanged, which would otherwise work out the cut marks from the
        // former fields' values.
        markValues_.clear();  // the label's fields may be others now
        contentChanged(w, QStringLiteral("Field Setup"));
    }
}

// Call this after an edit has been made to the document, once per user action: each call records a
// step under the given text. The history comes first because the toolbar and the Undo texts are
// then read from the new state. merge lets repeated nudges join into one step.
void LayoutDesigner::contentChanged(LabelWindow* window, const QString& text, EditMerge merge) {
    window->history().record(text, merge);
    window->documentChanged();
    refreshCutMarks(window);
    syncToolbar();
    updateUndoTools();
}

// Takes back or repeats one step of the active label and brings everything shown into line, as
// contentChanged does but without recording.
void LayoutDesigner::undoEdit(bool redo) {
    LabelWindow* w = activeLabel();
    // Not in the middle of a drag: the drag's own step is not made yet.
    if (!w || w->view()->isDragging()) return;
    LabelHistory& history = w->history();
    // Read before the step is taken; afterwards the stack would name its neighbour.
    const QString text = redo ? history.stack().redoText() : history.stack().undoText();
    if (!(redo ? history.redo() : history.undo())) return;
    // An undone delete has nothing left for Undo Delete to bring back.
    if (!redo && (text == QLatin1String("Delete") || text == QLatin1String("Cut")))
        deletionMade_ = false;
    w->documentChanged();
    markValues_.clear();  // an undone field setup gives the label its former fields
    refreshCutMarks(w);
    syncToolbar();
    updateUndoTools();
}

// True when a deletion is waiting to be restored, or when the last step on this label's stack is a
// Delete or Cut, which plain Undo can take back. The step texts are compared literally, so they
// must match those editCommand passes to contentChanged.
bool LayoutDesigner::canUndoDelete(LabelWindow* window) const {
    if (deletionMade_) return true;
    if (!window) return false;
    const QUndoStack& stack = window->history().stack();
    return stack.canUndo() && (stack.undoText() == QLatin1String("Delete") ||
                               stack.undoText() == QLatin1String("Cut"));
}

// Names the next step in both tools: with a Move on the stack, Undo reads "Undo Move" and its
// tooltip adds the key in brackets. With no label or nothing to take back, the plain verb stays
// and the tool is disabled.
void LayoutDesigner::updateUndoTools() {
    LabelWindow* w = activeLabel();
    const QUndoStack* stack = w ? &w->history().stack() : nullptr;
    const auto show = [](QAction* a, const QString& verb, bool can, const QString& what,
                         const QString& keys) {
        a->setEnabled(can);
        a->setText(can && !what.isEmpty() ? verb + QLatin1Char(' ') + what : verb);
        a->setToolTip(a->text() + QStringLiteral(" (") + keys + QLatin1Char(')'));
    };
    QAction* undo = tool(QStringLiteral("ID_Undo"));
    QAction* redo = tool(QStringLiteral("ID_Redo"));
    show(undo, QStringLiteral("Undo"), stack && stack->canUndo(),
         stack ? stack->undoText() : QString(),
         undo->shortcut().toString(QKeySequence::NativeText));
    show(redo, QStringLiteral("Redo"), stack && stack->canRedo(),
         stack ? stack->redoText() : QString(),
         redo->shortcut().toString(QKeySequence::NativeText));
}

// Runs a pressed tool. Commands that need no label come first, then those that ask the user
// something, then the plain object tools; whatever remains is passed to editCommand.
void LayoutDesigner::toolTriggered(const QString& toolId) {
    LabelWindow* w = activeLabel();
    if (toolId == QLatin1String("ID_New")) return void(newLabel());
    if (toolId == QLatin1String("ID_Open")) return void(openLabel());
    if (toolId == QLatin1String("ID_Exit")) return void(close());
    if (toolId == QLatin1String("ID_TileH") || toolId == QLatin1String("ID_TileV")) {
        // Side by side (V) or one above the other (H).
        const QList<QMdiSubWindow*> subs = mdi_->subWindowList();
        if (subs.isEmpty()) return;
        const QRect area = mdi_->viewport()->rect();
        const bool vertical = toolId == QLatin1String("ID_TileV");
        const int n = static_cast<int>(subs.size());
        for (int i = 0; i < n; ++i) {
            // Multiplying before dividing spreads the rounding: 1000 pixels for three windows give
            // left edges 0, 333 and 666, each window 333 wide.
            QRect r = vertical ? QRect(area.width() * i / n, 0, area.width() / n, area.height())
                               : QRect(0, area.height() * i / n, area.width(), area.height() / n);
            // A maximized or minimized window has to be restored before it can take its tile.
            subs[i]->showNormal();
            subs[i]->setGeometry(r);
        }
        return;
    }
    if (toolId == QLatin1String("ID_Cascade")) return mdi_->cascadeSubWindows();
    if (toolId == QLatin1String("ID_Arrange")) return mdi_->tileSubWindows();
    if (toolId == QLatin1String("ID_Zoom")) return setZoomStep(nextZoomStep(zoomStep()));
    // Everything below works on a label.
    if (!w) return;
    if (toolId == QLatin1String("ID_Save")) return void(saveLabel(w));
    // Save As asks for the place even when the label already has a file.
    if (toolId == QLatin1String("ID_SaveAs")) return void(saveLabel(w, true, true));
    if (toolId == QLatin1String("ID_Close")) {
        // Closing the frame reaches LabelWindow's closeEvent, so the question about unsaved
        // changes is still asked.
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget())) sub->close();
        return;
    }
    if (toolId == QLatin1String("ID_Print")) return printActive();
    if (toolId == QLatin1String("ID_Field")) {
        // The field list is filled again whatever the dialog's outcome, since the setup can change
        // the fields it shows.
        openDataFieldSetup();
        showDataFields(w->document().attribString(QLatin1String(LabelDocument::kLabName),
                                                  QStringLiteral("DataSet")));
        return;
    }
    if (toolId == QLatin1String("ID_PageLayout")) return openPageLayout();
    if (toolId == QLatin1String("ID_Data")) return panelDock_->setVisible(!panelDock_->isVisible());
    if (toolId == QLatin1String("ID_BCode") || toolId == QLatin1String("ID_BCode6"))
        return openBarcodeSpecification(toolId.endsWith(QLatin1Char('6')));
    if (toolId == QLatin1String("ID_Text")) {
        const std::optional<QString> text = prompts_.text(
            QStringLiteral("Text"), QStringLiteral("Enter Text to place on label."), {});
        // A cancelled prompt and an empty text both place nothing, so no invisible text object is
        // made.
        if (!text || text->isEmpty()) return;
        ToolInput input;
        input.text = *text;
        placeTool(toolId, {}, input);
        return;
    }
    if (toolId == QLatin1String("ID_Bitmap") || toolId == QLatin1String("ID_Bitmap6")) {
        ToolInput input;
        input.folder = prompts_.folder();
        if (input.folder.isEmpty()) return;
        placeTool(toolId, {}, input);
        return;
    }
    if (toolId == QLatin1String("ID_Image")) {
        ToolInput input;
        input.imagePath = prompts_.picture();  // kept as chosen: paths are case-sensitive here
        if (input.imagePath.isEmpty()) return;
        placeTool(toolId, {}, input);
        return;
    }
    // The tools handled above need an answer first; the remaining object tools can place at once.
    if (objectTool(toolId)) {
        placeTool(toolId);
        return;
    }
    // Asks for font and colour and applies both as one undo step. Cancelling the font dialog ends
    // the command; cancelling the colour dialog keeps the colours and still applies the font.
    if (toolId == QLatin1String("ID_Color")) {
        bool ok = false;
        QFont initial(fontBox_->currentText(), std::max(1, sizeBox_->currentText().toInt()));
        const QFont chosen = QFontDialog::getFont(&ok, initial, this, QStringLiteral("Font"));
        if (!ok) return;
        const QColor color = QColorDialog::getColor(Qt::black, this, QStringLiteral("Colour"));
        // Without this each setChecked below would run styleChanged and record a step of its own.
        suppress_ = true;
        tool(QStringLiteral("ID_Bold"))->setChecked(chosen.bold());
        tool(QStringLiteral("ID_Italic"))->setChecked(chosen.italic());
        tool(QStringLiteral("ID_Underline"))->setChecked(chosen.underline());
        sizeBox_->setCurrentText(QString::number(chosen.pointSize()));
        fontBox_->setCurrentText(chosen.family());
        suppress_ = false;
        // Red is in the lowest byte, then green, then blue: red 255 and green 128 with no blue
        // give 255 + 128 * 256 = 33023.
        if (color.isValid())
            applyForeColor(w->document(),
                           long(color.red()) | long(color.green()) << 8 | long(color.blue()) << 16);
        const QString refusal = applyFontName(w->document(), chosen.family(), measureTextTwips,
                                              fieldValues(w->document()));
        if (!refusal.isEmpty()) showMessage(kAlert, refusal);
        applyFontSize(w->document(), sizeBox_->currentText(), measureTextTwips,
                      fieldValues(w->document()));
        // All three are applied with their state, on or off, so a plain font also takes bold away
        // from bold text.
        for (const char* id : {"ID_Bold", "ID_Italic", "ID_Underline"})
            applyStyleTool(w->document(), QLatin1String(id), tool(QLatin1String(id))->isChecked(),
                           measureTextTwips, fieldValues(w->document()));
        contentChanged(w, QStringLiteral("Font and Colour"));
        return;
    }
    if (toolId == QLatin1String("ID_Black") || toolId == QLatin1String("ID_Red") ||
        toolId == QLatin1String("ID_Blue") || toolId == QLatin1String("ID_Green")) {
        // No step is recorded when the colour changed nothing, for instance with nothing to apply
        // it to.
        if (applyStyleTool(w->document(), toolId, true))
            contentChanged(w, QStringLiteral("Colour"));
        return;
    }
    // "ID_Delete_Menu" becomes "ID_Delete"; an ID without the suffix passes unchanged.
    QString id = toolId;
    id.remove(QStringLiteral("_Menu"));
    editCommand(id);
}

// Carries out the editing commands on the active label, by tool ID without the _Menu suffix; an
// unknown ID does nothing. Each branch leaves early when it has nothing to work on, so that no
// empty step enters the history.
void LayoutDesigner::editCommand(const QString& toolId) {
    LabelWindow* w = activeLabel();
    if (!w) return;
    LabelDocument& doc = w->document();
    if (toolId == QLatin1String("ID_Copy")) {
        // clipboard_ belongs to the designer, not to a label, so objects copied in one window can
        // be pasted into another. Copying with nothing selected keeps the former content.
        if (doc.selectedObjectCount() > 0) clipboard_ = copyObjects(doc);
    } else if (toolId == QLatin1String("ID_Cut")) {
        if (doc.selectedObjectCount() == 0) return;
        clipboard_ = cutObjects(doc, deleted_);
        // Set only when something was really removed; it is what enables Undo Delete later.
        deletionMade_ = !deleted_.isEmpty();
        contentChanged(w, QStringLiteral("Cut"));
    } else if (toolId == QLatin1String("ID_Paste")) {
        if (clipboard_.isEmpty()) return;
        pasteObjects(doc, clipboard_);
        contentChanged(w, QStringLiteral("Paste"));
    } else if (toolId == QLatin1String("ID_Delete")) {
        if (doc.selectedObjectCount() == 0) return;
        if (prompts_.ask(kAlert,
                         QStringLiteral("Are You Sure You Wish To Delete The Selected Items?"),
                         QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
            return;
        // deleted_ holds the last deletion only; the next delete replaces it.
        deleted_ = deleteObjects(doc);
        deletionMade_ = !deleted_.isEmpty();
        contentChanged(w, QStringLiteral("Delete"));
    } else if (toolId == QLatin1String("ID_UndoDelete")) {
        // The last edit a delete: undone as Undo would, so Redo brings the delete back.
        const QUndoStack& stack = w->history().stack();
        if (stack.canUndo() && (stack.undoText() == QLatin1String("Delete") ||
                                stack.undoText() == QLatin1String("Cut")))
            return undoEdit(false);
        if (!deletionMade_) return;
        // Other edits came after the delete, so the stack cannot simply step back. The objects are
        // put back as a new edit with its own step.
        undoDelete(doc, deleted_);
        deletionMade_ = false;
        contentChanged(w, QStringLiteral("Restore Deleted"));
    } else if (toolId == QLatin1String("ID_Undo") || toolId == QLatin1String("ID_Redo")) {
        // Does not go through contentChanged: taking a step back must not record a new one.
        undoEdit(toolId == QLatin1String("ID_Redo"));
    } else if (toolId == QLatin1String("ID_BringToFront")) {
        if (bringToFront(doc)) contentChanged(w, QStringLiteral("Bring to Front"));
    } else if (toolId == QLatin1String("ID_SendToBack")) {
        if (sendToBack(doc)) contentChanged(w, QStringLiteral("Send to Back"));
    } else if (toolId == QLatin1String("ID_Group")) {
        // The toolbar's style goes along, as it does when a tool creates an object.
        const CreateResult r = groupObjects(doc, toolbarStyle());
        if (!r.error.isEmpty()) showMessage(kAlert, r.error);
        if (r.ok()) contentChanged(w, QStringLiteral("Group"));
    } else if (toolId == QLatin1String("ID_UnGroup")) {
        // An empty message means the group was dissolved; otherwise the message is shown and no
        // step is recorded.
        const QString message = ungroupObjects(doc);
        if (!message.isEmpty())
            showMessage(kAlert, message, 0);
        else
            contentChanged(w, QStringLiteral("Ungroup"));
    } else if (toolId == QLatin1String("ID_EditText")) {
        if (doc.selectedObjectCount() != 1) return;
        const LabelObject* o = doc.object(doc.selection().first());
        if (!o || o->kind != kKindText) return;
        const std::optional<QString> text = prompts_.text(
            QStringLiteral("Text"), QStringLiteral("Enter Text to place on label."), o->data);
        // An emptied text is taken as cancelled, so editing cannot leave a text object without
        // text.
        if (!text || text->isEmpty()) return;
        const QString refusal = editObjectText(doc, *text);
        if (!refusal.isEmpty())
            showMessage(kAlert, refusal);
        else
            contentChanged(w, QStringLiteral("Edit Text"));
    } else if (toolId == QLatin1String("ID_ModifyBarcode")) {
        if (doc.selectedObjectCount() != 1) return;
        const QString name = doc.selection().first();
        openBarcodeSpecification(objectCode(name).endsWith(QLatin1Char('6')), name);
    } else if (toolId == QLatin1String("ID_ResizeCups")) {
        resizeCups();
    }
}

// Changes the column widths of the single selected table. The whole answer is checked before the
// first column is touched, so a wrong entry leaves the table as it was.
void LayoutDesigner::resizeCups() {
    // The cup table's cells: its column widths as one line, "500|500|500|500".
    LabelWindow* w = activeLabel();
    if (!w || w->document().selectedObjectCount() != 1) return;
    LabelDocument& doc = w->document();
    const QString name = doc.selection().first();
    const LabelObject* table = doc.object(name);
    if (!table || (table->kind != kKindTable && table->kind != kKindTable2)) return;
    QStringList widths;
    for (int width : tableColumnWidths(*table)) widths.append(QString::number(width));
    const std::optional<QString> text =
        prompts_.text(QStringLiteral("Cup Columns"),
                      QStringLiteral("Column widths in twips, separated by \"|\"."),
                      widths.join(QLatin1Char('|')));
    if (!text) return;
    const QStringList parts = text->split(QLatin1Char('|'));
    QList<int> values;
    for (const QString& part : parts) {
        bool ok = false;
        // Blanks around a number are allowed. An empty part, as in "500||500", is no number and is
        // refused like a negative width or one above 100000.
        const int v = part.trimmed().toInt(&ok);
        if (!ok || v < 0 || v > 100000) {
            showMessage(
                kAlert,
                QStringLiteral("Column widths are whole numbers of twips separated by \"|\"."));
            return;
        }
        values.append(v);
    }
    // The number of widths must equal the number of columns; columns cannot be added or removed
    // this way.
    if (values.size() != widths.size()) {
        showMessage(kAlert, QStringLiteral("The table has %1 columns.").arg(widths.size()));
        return;
    }
    bool changed = false;
    // Columns count from 1 and the list from 0. Table and column are looked up again on each pass,
    // because a resize before may have moved them. With 500|500 entered as 500|600, column 1 is
    // skipped and column 2 resized.
    for (int c = 1; c <= values.size(); ++c) {
        const LabelObject* t = doc.object(name);
        const QRect column = tableColumnRect(doc, name, c);
        // The call stands before "|| changed" on purpose: the other way round, one changed column
        // would keep the rest from being resized.
        if (column.width() != values[c - 1])
            changed = resizeTableColumn(doc, name, c, column.x(), t->y, values[c - 1]) || changed;
    }
    if (changed) contentChanged(w, QStringLiteral("Cup Columns"));
}

// Handles the checkable tools. The grid, snap and row tools are settings of the designer, Border
// affects every label, and the rest format the selection of the active label.
void LayoutDesigner::styleChanged(const QString& toolId, bool state) {
    if (toolId == QLatin1String("ID_Grid")) {
        // Kept so that addLabelWindow can give windows opened later the same setting.
        gridShown_ = state;
        for (LabelWindow* w : windows_) w->view()->setGridShown(state);
        return;
    }
    if (toolId == QLatin1String("ID_SnaptoGrid")) {
        for (LabelWindow* w : windows_) w->view()->setSnapToGrid(state);
        return;
    }
    // A row count is only remembered in its button; it changes no label until the next cup table
    // is placed.
    if (std::any_of(std::begin(kCupRowTools), std::end(kCupRowTools),
                    [&](const char* id) { return toolId == QLatin1String(id); })) {
        // One row count at a time.
        if (state) {
            // Releasing the others must not come back here as further changes.
            suppress_ = true;
            for (const char* id : kCupRowTools)
                if (toolId != QLatin1String(id)) tool(QLatin1String(id))->setChecked(false);
            suppress_ = false;
        }
        return;
    }
    const bool align = toolId == QLatin1String("ID_Left") || toolId == QLatin1String("ID_Center") ||
                       toolId == QLatin1String("ID_Right");
    if (align) {
        // Without this return the release would be applied to the selection as well, after the new
        // alignment or in place of it.
        if (!state) return;  // pressing another alignment releases this one
        suppress_ = true;
        for (const char* id : {"ID_Left", "ID_Center", "ID_Right"})
            if (toolId != QLatin1String(id)) tool(QLatin1String(id))->setChecked(false);
        suppress_ = false;
    }
    LabelWindow* w = activeLabel();
    if (!w) return;
    if (toolId == QLatin1String("ID_Border")) {
        // Outlines are a designer aid: saving stores them off; they mark nothing changed.
        const bool was = w->document().isChanged();
        // All open labels take the outlines, not just the active one, and each gets its own
        // changed flag back, because applying the style may set it.
        for (LabelWindow* each : windows_) {
            const bool c = each->document().isChanged();
            applyBorderStyle(each->document(), state);
            each->document().setChanged(c);
            // Undo and redo keep the outlines as the tool shows them.
            each->history().changeEveryState([state](LabelContent& content) {
                // A stored state is content without a document, so it is loaded into a temporary
                // one to be outlined. Only the objects are copied back; the rest of the state is
                // left alone.
                LabelDocument outlined;
                outlined.setContent(content);
                applyBorderStyle(outlined, state);
                content.objects = outlined.content().objects;
            });
            // Redraws without contentChanged, so switching the outlines makes no undo step.
            each->documentChanged();
        }
        w->document().setChanged(was);
        return;
    }
    // With nothing selected the button only sets the style for new objects.
    if (w->document().selectedObjectCount() == 0) return;
    if (applyStyleTool(w->document(), toolId, state, measureTextTwips,
                       fieldValues(w->document()))) {
        const DesignerToolText* text = designerToolText(toolId);
        contentChanged(w, text ? QString::fromUtf8(text->tip) : QStringLiteral("Style"));
    }
}

// Shows the selection's style in the toolbar. It runs after every selection change and edit, and
// must not cause an edit itself, so suppress_ covers the buttons while they are set.
void LayoutDesigner::syncToolbar() {
    LabelWindow* w = activeLabel();
    if (!w) return;
    w->history().rebaseSelection();  // an undo puts back the selection its edit worked on
    ToolbarStyle current = toolbarStyle();
    const ToolbarStyle shown = selectionStyle(w->document(), current, currentFont_);
    suppress_ = true;
    // A label may use a font that is not in the list; it is added so the box can show it as an
    // entry.
    if (!shown.fontName.isEmpty() && fontBox_->findText(shown.fontName, Qt::MatchFixedString) < 0)
        fontBox_->addItem(shown.fontName);
    fontBox_->setCurrentText(shown.fontName);
    sizeBox_->setCurrentText(shown.fontSize);
    // With nothing selected the buttons stay as the user left them, since they are then the style
    // for the next object.
    if (w->document().selectedObjectCount() > 0) {
        tool(QStringLiteral("ID_Bold"))->setChecked(shown.bold);
        tool(QStringLiteral("ID_Italic"))->setChecked(shown.italic);
        tool(QStringLiteral("ID_Underline"))->setChecked(shown.underline);
        tool(QStringLiteral("ID_Left"))->setChecked(shown.alignLeft);
        tool(QStringLiteral("ID_Center"))->setChecked(shown.alignCenter);
        tool(QStringLiteral("ID_Right"))->setChecked(shown.alignRight);
    }
    suppress_ = false;
}

// Enables the object menu's entries for the current selection just before it opens; nothing keeps
// them up to date in between.
void LayoutDesigner::showPopup(const QPoint& globalPos) {
    LabelWindow* w = activeLabel();
    if (!w) return;
    for (const ToolState& state : popupToolStates(w->document(), canUndoDelete(w))) {
        // "ID_Delete" first looks for its twin "ID_Delete_Menu". An entry without a twin, such as
        // ID_EditText, is found under its own ID.
        QAction* a = findChild<QAction*>(state.toolId + QStringLiteral("_Menu"));
        if (!a) a = tool(state.toolId);
        if (a) a->setEnabled(state.enabled);
    }
    for (const char* id : {"ID_BringToFront_Menu", "ID_SendToBack_Menu"})
        findChild<QAction*>(QLatin1String(id))->setEnabled(w->document().selectedObjectCount() > 0);
    popup_->popup(globalPos);
}

// Brings panel, grid boxes, zoom menu, window list and tools into line with the window that became
// active. The area also signals null when no window is active, and a window already closed can
// still arrive; both are ignored, so what is shown stays.
void LayoutDesigner::windowActivated(QMdiSubWindow* sub) {
    auto* w = sub ? qobject_cast<LabelWindow*>(sub->widget()) : nullptr;
    if (!w || !windows_.contains(w)) return;
    suppress_ = true;
    const QString lab = QLatin1String(LabelDocument::kLabName);
    showDataFields(w->document().attribString(lab, QStringLiteral("DataSet")));
    const QPoint g = labelGrid(w->document());
    if (g.x() != 0) gridHorz_->setText(QString::number(g.x()));
    if (g.y() != 0) gridVert_->setText(QString::number(g.y()));
    w->view()->setGrid(g.x(), g.y());
    // The zoom menu shows the activated window's zoom.
    int zoomed = 0;
    // A fitted label skips the search and ticks no step. Otherwise a step is ticked when its
    // percentage equals the zoom to within 0.01, and a zoom between the steps ticks none.
    for (int step = 1; step <= kZoomSteps && !w->view()->fitToView(); ++step)
        if (qAbs(w->view()->zoom() - zoomPercent(step)) < 0.01) zoomed = step;
    for (int step = 1; step <= kZoomSteps; ++step)
        findChild<QAction*>(QStringLiteral("ID_Zoom%1").arg(step))->setChecked(step == zoomed);
    findChild<QAction*>(QStringLiteral("ID_ZoomFit"))->setChecked(w->view()->fitToView());
    // The next open dialog then starts at this label; an unsaved label leaves the last path in
    // place.
    if (!w->path().isEmpty()) currentPath_ = w->path();
    for (QAction* a : windowList_->actions()) {
        a->setCheckable(true);
        a->setChecked(a->data().value<QObject*>() == w);
    }
    // suppress_ is a plain flag and not a count: syncToolbar clears it when it ends, so it is
    // called only after this block is finished.
    suppress_ = false;
    enableDesignerTools(true);
    syncToolbar();
    updateUndoTools();
    refreshCutMarks(w);
}

// Yes allows closing only if the save succeeds, No allows it without saving, and Cancel or a
// dismissed question refuses. LabelWindow asks this from its closeEvent, and so it also holds when
// the whole designer closes.
bool LayoutDesigner::mayCloseLabel(LabelWindow* window) {
    if (!window->labelChanged()) return true;
    const QMessageBox::StandardButton answer = prompts_.ask(
        kAlert, QStringLiteral("Do you wish to save changes to %1?").arg(window->caption()),
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    if (answer == QMessageBox::No) return true;
    if (answer != QMessageBox::Yes) return false;
    return saveLabel(window, false);  // a failed or cancelled save keeps the window
}

void LayoutDesigner::labelClosed(LabelWindow* window) {
    // Makes a second close of the same window harmless, so openWindows_ is not lowered twice.
    if (!windows_.removeOne(window)) return;
    // A new label could be created at the closed one's address and would then find its values.
    markValues_.clear();  // keyed by the closed label too
    --openWindows_;
    updateWindowCount();
    // actions() returns a copy of the list, so entries can be deleted during the loop. The
    // window's address is only compared here, not used.
    for (QAction* a : windowList_->actions())
        if (a->data().value<QObject*>() == window) delete a;
    // The panel belonged to the closed label; when another window becomes active, windowActivated
    // fills it again.
    dList_->clear();
    dsLabel_->clear();
    fsLabel_->clear();
    if (windows_.isEmpty()) enableDesignerTools(false);
    updateUndoTools();
}

// Draws the label's objects in document order onto one page, so later ones lie on top. If
// smallModules is given, it collects the notes of barcodes whose modules come out too small; null
// skips that.
PageDocument LayoutDesigner::labelPrintDocument(const LabelDocument& doc, QSizeF paperTwips,
                                                DesignerDrawing& drawing,
                                                const QString& pictureFolder,
                                                QStringList* smallModules) {
    // Without a usable paper size it takes 12240 x 15840 twips, which is 8.5 x 11 inches at 1440
    // twips to the inch.
    PageDocument page(paperTwips.isEmpty() ? QSizeF(12240, 15840) : paperTwips);
    page.startDoc();
    for (const LabelObject& o : doc.objects()) {
        const ObjectDrawing drawn = drawing.draw(doc, o, pictureFolder);
        // Each object is drawn separately and replayed 500 twips to the right and down. An object
        // that gives no drawing is left out.
        if (drawn.page) replayPage(*drawn.page, page, QPointF(kPrintMargin, kPrintMargin));
        if (smallModules && !drawn.smallModules.isEmpty()) smallModules->append(drawn.smallModules);
    }
    page.endDoc();
    return page;
}

// An empty answer covers both success and a cancelled dialog, so only a real failure brings up a
// message.
void LayoutDesigner::printActive() {
    LabelWindow* w = activeLabel();
    if (!w) return;
    // The print works on a copy: printing never alters the label.
    const LabelDocument copy = w->document();
    const QString error = prompts_.print(copy);
    if (!error.isEmpty()) showMessage(QStringLiteral("Error!"), error, 2);
}

// Watches the font box and its line edit for the Delete key. The last entry is never removed. A
// text that matches no entry is not handled here, so Delete then edits it as usual.
bool LayoutDesigner::eventFilter(QObject* watched, QEvent* event) {
    // Delete in the font box takes the font off the list; the box keeps a valid entry.
    if ((watched == fontBox_ || watched == fontBox_->lineEdit()) &&
        event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete && fontBox_->count() > 1) {
        const int index = fontBox_->findText(fontBox_->currentText(), Qt::MatchFixedString);
        if (index >= 0) {
            suppress_ = true;
            fontBox_->removeItem(index);
            // Taking the last of five entries, index 4, leaves four, so min(4, 3) selects index 3;
            // elsewhere the entry that moved up is selected.
            fontBox_->setCurrentIndex(std::min(index, fontBox_->count() - 1));
            suppress_ = false;
            // The key is used up here, otherwise the line edit would also delete a character of
            // the new entry.
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void LayoutDesigner::closeEvent(QCloseEvent* event) {
    // Every label window's prompt first; one that stays keeps the designer open.
    for (LabelWindow* w : QList<LabelWindow*>(windows_)) {
        auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
        // close() returns false when the label refused. Labels closed before that one stay closed,
        // and the designer's place and bars are not stored yet.
        if (sub && !sub->close()) {
            event->ignore();
            return;
        }
    }
    rememberPlace();
    // QSaveFile replaces the old file only at commit, so a failed write keeps the former layout.
    QSaveFile state(toolbarStateFile());
    if (state.open(QIODevice::WriteOnly)) {
        state.write(saveState());
        state.commit();
    }
    event->accept();
    Q_EMIT designerClosed();
}

}  // namespace varnook
