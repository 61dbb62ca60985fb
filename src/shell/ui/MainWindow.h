#pragma once

#include <QMainWindow>
#include <functional>
#include <optional>

#include "sawfeed/FeedLock.h"
#include "shell/AppState.h"

class QAction;
class QMenu;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace varnook {

class AboutDialog;
class PartTableModel;
class PreferencesDialog;
class SelCncWindow;

/// The main window "Tallimo": the current label with its data type, field set, printer and page
/// layout, the part data table, the label and page counts, and the Print and Preview buttons.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int kStartWidth = 9390;  ///< twips
    static constexpr int kStartHeight = 6150;
    static constexpr int kMinWidth = 9390;
    static constexpr int kMinHeight = 6165;

    explicit MainWindow(AppState& app, QWidget* parent = nullptr);
    ~MainWindow() override;

    /// The print journal every job of the window records its labels in.
    class PrintJournal& journal() {
        return *journal_;
    }

    /// The start-up sequence: splash, window place, settings, last label, feed strip.
    void startUp();

    /// Replaces the message boxes (tests record messages instead).
    void setMessageHandler(std::function<void(const UserMessage&)> handler);
    /// Replaces the "Ready To Print?" question; returns true for Yes.
    void setQuestionHandler(std::function<bool(const QString& title, const QString& text)> handler);

    /// Window size and place in twips.
    QSize sizeTwips() const;
    void resizeTwips(int width, int height);
    int toPixels(double twips) const;
    int toTwips(double pixels) const;

    // Commands of the window, also reached from its buttons and menus.
    void browseLabel();
    /// CBLabLay: shows the layout designer (not modal).
    void openDesigner();
    /// The designer while it is open.
    class LayoutDesigner* designer() const {
        return designer_;
    }
    void browseData();
    /// CNC Folder: chooses where a part-list label's CNC programs lie, remembered for the shop.
    void browseCncFolder();
    /// Replaces the folder dialog of CNC Folder (tests): given the start folder, the chosen one
    /// or nothing for Cancel.
    void setFolderChooser(std::function<QString(const QString& start)> chooser);
    /// Print and Preview. While the saw feed's job runs they wait for it (the checks and the
    /// question come at once) and start when it ends, before the feed's next job.
    void printLabels();
    void previewLabels();
    /// Print or Preview is waiting for the feed's job.
    bool userJobWaiting() const { return waitingJob_ != WaitingJob::None; }
    void setDataSpreadMaximized(bool on);

    /// AddSawFeedError: while the saw-feed strip shows, a text not there yet is added to its
    /// error line.
    void addSawFeedError(const QString& text);
    /// The strip's error line, and its tooltip with every error whole.
    void setSawFeedErrors(const QString& line);
    void showPortState(bool open);
    /// Setup ▸ Machine Fields.
    void editMachineFields();
    /// Runs the print job for the label's printer and prints what it produced (after Print).
    void runPrint();
    /// Replaces the file dialog that asks where the "PDF file" printer writes (tests).
    void setPdfFileChooser(std::function<QString(const QString& suggested)> chooser);
    /// Where the "PDF file" printer writes this time: asked, and refused (with a message) when it
    /// names a file the job reads. Empty: nothing is to be printed.
    QString choosePdfFile();
    /// Opens the print preview, which runs the job (after Preview).
    void openPreview();
    /// File ▸ Reprint Labels: the print journal's labels, found and printed again.
    void openReprintWindow();
    /// The Reprint Labels window once opened.
    class ReprintWindow* reprintWindow() const {
        return reprint_.get();
    }
    /// The saw feed that Timer1 drives.
    class SawFeed& sawFeed() {
        return *sawFeed_;
    }
    /// Setup ▸ Serial Port (frmCom), modal.
    void openSerialSettings();
    /// The Data Source dialog (LblFm), modal.
    void openDataSource();
    /// The preview window while it is open.
    class PreviewWindow* previewWindow() const {
        return preview_;
    }

    /// A print job, or its hand-over to the printer, is running (here or in the preview).
    bool jobRunning() const;
    /// Shift was held on the last Preview click: that preview's job prints group texts in Arial.
    bool previewShift() const { return previewShift_; }
    /// The Color check box: print and preview in colour, else in shades of grey.
    bool printInColor() const;
    /// Help ▸ Contents: the manual in its own window, or a message saying where it is.
    void showManual();
    /// The folder Browse Data and Save start in: the last part list's, else the label's.
    QString dataBrowseFolder() const;
    /// A name typed without a suffix gets the one of the chosen filter (".csv", ".hol").
    static QString withFilterSuffix(const QString& path, const QString& filter);
    /// The window's first size: most of the screen, never below the smallest size (pixels).
    QSize startSize() const;

    /// The CNC program selection window that Browse Data shows for Orvalis and Marlovex labels,
    /// made when first needed.
    SelCncWindow* programSelectWindow();

    /// Loads a part list file of the label's data type off the UI thread; dataLoaded() follows.
    void loadDataFile(const QString& path);
    /// ShowTableSize.
    void showTableSize(bool on);

    // Grid editing (the Edit menu), on the active cell or the selected block.
    void insertRow();
    void insertColumn();
    void deleteRows();
    void deleteColumns();
    void sortRows(bool descending);
    /// Saves the table to a path (asks before replacing a file). False when nothing was saved.
    bool saveTableAs(const QString& path);
    void saveTable();
    void printTable();

    // The grid's reactions, in grid columns (1 = print mark).
    void cellClicked(int column, int row);
    void rowHeadersSelected();
    void rowHeaderDoubleClicked();
signals:
    /// The print journal cannot be written, or works again: one line, also shown in the status bar.
    void journalNote(const QString& line);
    /// Print passed its checks and the user said Yes: run the print job with an empty key.
    void printRequested();
    /// Preview passed its checks.
    void previewRequested();
    /// A part list file finished loading (successfully or not).
    void dataLoaded();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildFrames();
    void buildMenus();
    void setEditEntriesEnabled(bool on);
    void fitColumnWidths();
    QPoint activeCell() const;  ///< grid column and row (from 1), 0 when none
    struct Block {
        int firstColumn = 0, lastColumn = 0, firstRow = 0, lastRow = 0;
    };
    std::optional<Block> selectedBlock() const;
    void applyResizeRules();
    void showLabel();
    void showCounts();
    void showFeed();
    void applyDataTypeRules();
    void showMessage(const UserMessage& message);
    bool checkPrintable();
    QFrame* frame(const char* name, int left, int top, int width, int height);
    void place(QWidget* w, QWidget* parent, int left, int top, int width, int height);

    AppState& app_;
    double dpi_ = 96;
    std::function<void(const UserMessage&)> messageHandler_;
    std::function<bool(const QString&, const QString&)> questionHandler_;

    // Frames and controls, named by what they show; their objectNames are the names the program
    // knows them by ("FrameSerIn", "Label6").
    QFrame* feedStrip_;
    QLabel* fileScanNote_;
    QLabel* serialFeedNote_;
    QLabel* lastRecord_;
    QLabel* feedError_;
    QString portErrorShown_;  ///< the port's error as the strip shows it, while the port is closed
    QFrame* labelInfoFrame_;
    QLabel* labelDataType_;
    QLabel* labelFieldSet_;
    QFrame* sourcesFrame_;
    QPushButton* designerButton_;
    QLineEdit* labelFileBox_;
    QPushButton* browseLabelButtons_[2];
    QPushButton* dataSourceButton_;
    QLineEdit* dataFileBox_;
    QPushButton* browseDataButton_;
    QPushButton* cncFolderButton_;
    QLineEdit* cncFolderBox_;
    std::function<QString(const QString&)> folderChooser_;
    QLabel* partsSelectedCaption_;
    QLabel* partsSelected_;
    QFrame* printFrame_;
    QLabel* pageType_;
    QLabel* labelPrinter_;
    QLabel* pageCount_;
    QLabel* pagesCaption_;
    QLabel* labelCount_;
    QLabel* labelsCaption_;
    QPushButton* previewButton_;
    QPushButton* printButton_;
    QCheckBox* printInColorBox_;
    QFrame* dataFrame_;
    QTableView* partGrid_;
    QLabel* tableSize_;
    PartTableModel* tableModel_;

    QAction* selectPrinterAction_;
    QAction* saveTableAction_;
    QAction* printTableAction_;
    QAction* insertRowAction_;
    QAction* insertColumnAction_;
    QAction* deleteRowsAction_;
    QAction* deleteColumnsAction_;
    QMenu* sortMenu_;
    QAction* sortAscendingAction_;
    QAction* sortDescendingAction_;
    int sortColumn_ = 0;     ///< grid column of the last clicked cell
    bool allMarked_ = true;  ///< the value the row-header double-click flips
    bool loading_ = false;
    QAction* maximizeGridAction_;
    std::unique_ptr<AboutDialog> about_;
    std::unique_ptr<PreferencesDialog> prefs_;
    class PreviewWindow* preview_ = nullptr;
    class PrintJobRunner* printRunner_ = nullptr;
    std::unique_ptr<class PrintJournal> journal_;
    std::unique_ptr<class ReprintWindow> reprint_;  // after journal_: it goes first, ending its job
    bool checkLabelPrinter();
    void reportJobError(const UserMessage& message);
    void tellJobRunning();
    void closeIfAsked();
    void placeCounters();
    std::function<QString(const QString&)> pdfFileChooser_;
    QString pdfFolder_;  ///< where the last PDF file was printed

    QString browseFolder_;        ///< folder of the last part list chosen in Browse Data
    bool exitRequested_ = false;  ///< the user chose to abort the job and exit
    class ManualWindow* manual_ = nullptr;
    class LayoutDesigner* designer_ = nullptr;

    // The saw feed: its jobs run one at a time through printRunner_, like Print's.
    void configureFeed();
    void syncPendingBefore();
    void syncPendingAfter();
    class SawFeed* sawFeed_ = nullptr;
    class FeedHost* feedHost_ = nullptr;
    bool previewShift_ = false;  ///< Shift was held when Preview was clicked
    enum class WaitingJob { None, Print, Preview };
    /// Print or Preview clicked during a feed job; the feed starts nothing new until it ran.
    WaitingJob waitingJob_ = WaitingJob::None;
    void waitForFeedJob(WaitingJob job);
    void startPrint();
    void runWaitingJob();
    FeedLock feedLock_;         ///< held while this window's feed reads
    FeedLock watchLock_;        ///< the watched file's, from its first claim while the feed is on
    QString feedRefusal_;       ///< why the label keeps the feed from reading, as last told
    QStringList shownPending_;  ///< the pending records the table shows
    QString watchedClash_;      ///< why the watched path is not watched, as last told
    SelCncWindow* selCnc_ = nullptr;
};

}  // namespace varnook
