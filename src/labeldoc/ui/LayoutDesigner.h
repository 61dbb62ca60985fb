#pragma once

#include <QMainWindow>
#include <QMessageBox>
#include <functional>
#include <memory>
#include <optional>

#include "labeldoc/BarcodeSpec.h"
#include "labeldoc/DesignerTools.h"
#include "labeldoc/LabelEditing.h"
#include "labeldoc/LabelHistory.h"
#include "labeldoc/ObjectTools.h"
#include "surface/PageDocument.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QToolBar;
class QDockWidget;

namespace varnook {

class DesignerDrawing;
class DesignerHost;
class LabelWindow;
struct PrintJobInput;
struct UserMessage;

/// What the designer asks the user, each replaceable (tests answer without dialogs).
struct DesignerPrompts {
    std::function<void(const UserMessage&)> message;
    /// A question with buttons; returns the button chosen.
    std::function<QMessageBox::StandardButton(const QString& title, const QString& text,
                                              QMessageBox::StandardButtons buttons)>
        ask;
    /// The text prompt; nothing after Cancel.
    std::function<std::optional<QString>(const QString& title, const QString& prompt,
                                         const QString& text)>
        text;
    /// The data type of a new label; "" for no choice.
    std::function<QString()> dataType;
    /// A label file to open; "" after Cancel.
    std::function<QString(const QString& currentPath)> openLabel;
    /// Where to save a label; "" after Cancel.
    std::function<QString(const QString& suggested)> savePath;
    /// A program folder for a part drawing (the directory selection); "" for none.
    std::function<QString()> folder;
    /// A picture file; "" after Cancel.
    std::function<QString()> picture;
    /// Prints a label (as drawn by printLabel); returns why it failed, or "". Default: the print
    /// dialog and the chosen printer.
    std::function<QString(const LabelDocument&)> print;
};

/// The layout designer "Label Layout" (LayOut): a toolbar of tools (QActions named by their tool
/// IDs), the data field panel and up to nine label windows. Editing itself is plain code on
/// LabelDocument (ObjectTools, LabelEditing, DesignerTools); this window routes to it.
class LayoutDesigner : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int kMaxWindows = 9;

    explicit LayoutDesigner(DesignerHost& app, QWidget* parent = nullptr);
    ~LayoutDesigner() override;

    DesignerPrompts& prompts() { return prompts_; }

    /// The tool of a tool ID, or nullptr.
    QAction* tool(const QString& toolId) const;
    /// Triggers a tool as a click would (nothing while it is disabled).
    void triggerTool(const QString& toolId);

    /// The active label window, or nullptr.
    LabelWindow* activeLabel() const;
    QList<LabelWindow*> labelWindows() const;
    int openWindowCount() const { return openWindows_; }

    /// The shared clipboard of every label window.
    const LabelClipboard& clipboard() const { return clipboard_; }
    /// The designer's current label path (what the main window may take when the designer closes).
    const QString& currentLabelPath() const { return currentPath_; }

    // Commands.
    /// ID_New: a new label of a data type (asks for it when none is given). The new window or
    /// nullptr.
    LabelWindow* newLabel(const QString& dataType = {});
    /// ID_Open: opens a label file (asks for it when none is given). The new window or nullptr.
    LabelWindow* openLabel(const QString& path = {});
    /// ID_Save on a window: to its file, asking where only for a label without one (or always,
    /// for ID_SaveAs); false when nothing was saved.
    bool saveLabel(LabelWindow* window, bool backup = true, bool askWhere = false);
    /// Adds a barcode object to the active label, as the barcode specification's OK does.
    CreateResult addBarcode(bool twoD, bool bottom, const QString& attributes);
    /// Places an object tool's object (place: where, or the tool's own place).
    CreateResult placeTool(const QString& toolId, std::optional<QPoint> place = {},
                           ToolInput input = {});
    /// Where dropped and restyled data fields learn their values: the loaded part list's texts
    /// of a field for a label, empty when no list of that label is loaded (the main window's
    /// part list; the designer holds none).
    void setFieldValueSource(
        std::function<QStringList(const LabelDocument& label, int field)> source);
    /// Where the label windows get the part list they show a row of: the loaded list with what a
    /// print job reads besides it, null when no list of that label's type and field set is loaded
    /// (the main window's; asked when a window opens and whenever the designer is activated).
    void setPartDataSource(
        std::function<std::shared_ptr<const PrintJobInput>(const LabelDocument& label)> source);
    /// ShowDataFields.
    void showDataFields(const QString& dataType);
    /// EnableDesignerTools for the active label (or off with none).
    void enableDesignerTools(bool on);
    /// The toolbar's style now (font and size boxes, style, alignment and border tools).
    ToolbarStyle toolbarStyle() const;
    /// Zoom step 1 to 5 pressed, 0 for none.
    int zoomStep() const;

    /// A label as the designer prints it: one page of paperTwips, the label 500 twips in from the
    /// corner, every object as drawing draws it (the row its window shows), without the
    /// designer's stand-ins and borders. It goes to a printer as every print does (printDocument).
    /// Reads the document only. smallModules gets a line for each barcode whose modules print
    /// narrower than two dots of the label printer.
    static PageDocument labelPrintDocument(const LabelDocument& doc, QSizeF paperTwips,
                                           DesignerDrawing& drawing, const QString& pictureFolder,
                                           QStringList* smallModules = nullptr);

    /// Asked by a label window that is closing: the close prompt. False keeps it open.
    bool mayCloseLabel(LabelWindow* window);
    /// Bookkeeping after a label window closed.
    void labelClosed(LabelWindow* window);

public Q_SLOTS:
    /// ID_PageLayout: the page layout window for the active label.
    void openPageLayout();
    /// ID_BCode, ID_BCode6, ID_ModifyBarcode: the barcode specification (bottom: face 6; the
    /// object to change, "" to add one).
    void openBarcodeSpecification(bool bottom = false, const QString& objectName = {});
    /// ID_Field: the data field setup for the active label.
    void openDataFieldSetup();

Q_SIGNALS:
    /// A label was saved to the file the main window shows: its copy is out of date.
    void mainLabelSaved();
    /// The designer closed (after every label window's prompt).
    void designerClosed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildTools();
    /// placeTool, or at the label's next free place when nextFree.
    CreateResult placeToolAt(const QString& toolId, std::optional<QPoint> place, ToolInput input,
                             bool nextFree);
    void placeWindow();
    void rememberPlace();
    /// A tool's action, captioned from its entry in the designer's tool texts.
    QAction* addTool(QToolBar* bar, const char* id, bool checkable = false);
    QAction* menuTool(const char* id, bool checkable = false);
    LabelWindow* addLabelWindow(LabelDocument doc, const QString& path);
    void windowActivated(QMdiSubWindow* sub);
    void syncToolbar();
    void toolTriggered(const QString& toolId);
    void editCommand(const QString& toolId);
    void styleChanged(const QString& toolId, bool state);
    /// After an edit: one undoable step named text ("Move"), the redraw, the toolbar.
    void contentChanged(LabelWindow* window, const QString& text,
                        EditMerge merge = EditMerge::None);
    /// ID_Undo and ID_Redo on the active label.
    void undoEdit(bool redo);
    /// Whether Undo Delete has something to bring back in a window.
    bool canUndoDelete(LabelWindow* window) const;
    /// The undo and redo tools' texts and states from the active label's history.
    void updateUndoTools();
    /// Marks a window's objects whose printed text is cut (the loaded list's values).
    void refreshCutMarks(LabelWindow* window);
    void showMessage(const QString& title, const QString& text, int kind = 1);
    void showPopup(const QPoint& globalPos);
    void setZoomStep(int step);
    void resizeCups();
    void printActive();
    void updateWindowCount();
    QString toolbarStateFile() const;
    static bool samePath(const QString& a, const QString& b);
    /// The field values of a label's fields, from the value source.
    FieldValues fieldValues(const LabelDocument& doc) const;
    /// Gives a window the part list of its label from the source.
    void updatePartData(LabelWindow* window);

    DesignerHost& app_;
    DesignerPrompts prompts_;
    QMdiArea* mdi_;
    QDockWidget* panelDock_;
    QWidget* mdiPic_;
    QLabel* dsLabel_;
    QLabel* fsLabel_;
    QListWidget* dList_;
    QComboBox* fontBox_;
    QComboBox* sizeBox_;
    QLineEdit* gridHorz_;
    QLineEdit* gridVert_;
    QLabel* openDocs_;
    QMenu* popup_;
    QMenu* windowList_;
    QList<QToolBar*> toolbars_;
    QList<LabelWindow*> windows_;

    LabelClipboard clipboard_;
    DeletedObjects deleted_;
    bool deletionMade_ = false;
    bool suppress_ = false;
    int openWindows_ = 0;
    int windowCounter_ = 0;
    bool gridShown_ = false;
    CurrentFont currentFont_;
    QString currentPath_;
    BarcodeSession
        barcodeSession_;    ///< the barcode window's choices, kept while the designer is open
    QString chosenFolder_;  ///< the directory selection's result, kept while the program runs
    bool closing_ = false;
    std::function<QStringList(const LabelDocument&, int)> fieldValues_;
    std::function<std::shared_ptr<const PrintJobInput>(const LabelDocument&)> partData_;
    /// The value source's answers for the cut marks, by label and field: asked again when the
    /// designer is activated (the list may have changed in the main window meanwhile).
    QHash<QPair<const LabelDocument*, int>, QStringList> markValues_;
};

}  // namespace varnook
