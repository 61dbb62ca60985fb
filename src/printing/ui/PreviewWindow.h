#pragma once

#include <QDialog>
#include <functional>
#include <memory>

#include "base/UserMessage.h"
#include "printing/PrintJob.h"

class QGroupBox;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QScrollBar;

namespace varnook {

class DrawnPages;
struct JournalJobInfo;
class PrintJobRunner;
class PrintJournal;
class Settings;
class PageView;

/// "Print Preview": runs a print job and shows its sheets as they are built, with paging, zoom,
/// the job's error list and an Abort button; prints all pages or the one shown, or copies it.
class PreviewWindow : public QDialog {
    Q_OBJECT
public:
    PreviewWindow(Settings& settings, QWidget* parent = nullptr);
    ~PreviewWindow() override;

    /// Starts the job; the window shows each page as it is finished.
    void startJob(PrintJobInput input, const QString& printerName);
    /// The pages printed from the window are recorded there (set before startJob).
    void setJournal(PrintJournal* journal, const QString& labelPath) {
        journal_ = journal;
        labelPath_ = labelPath;
    }
    /// The printer check of the print buttons: returns an error text for the user, or empty.
    void setPrinterCheck(std::function<bool()> check) { printerCheck_ = std::move(check); }
    /// Replaces the message boxes (tests).
    void setMessageHandler(std::function<void(const UserMessage&)> handler) {
        messageHandler_ = std::move(handler);
    }
    /// Replaces the questions (Print All Pages asks first); returns true for Yes.
    void setQuestionHandler(
        std::function<bool(const QString& title, const QString& text)> handler) {
        questionHandler_ = std::move(handler);
    }
    /// Asks where the "PDF file" printer writes; empty for Cancel.
    void setPdfFileChooser(std::function<QString()> chooser) {
        pdfFileChooser_ = std::move(chooser);
    }

    PrintJobRunner& runner() { return *runner_; }
    int currentPage() const;  ///< from 1
    void showPage(int page);
    double zoom() const { return zoom_; }
    void setZoom(double percent);
    /// Zooms in (steps > 0) or out by about a tenth per step.
    void zoomBy(int steps);
    /// The zoom that shows the whole sheet in the window.
    double wholePageZoom() const;
    /// Preview and print in colour, or in shades of grey.
    void setColor(bool on);
    bool color() const { return color_; }
    /// Prints all pages (-1, after "Ready To Print?") or one page (from 1) on the job's printer,
    /// then says how many pages went where.
    void printPages(int page);
    void copyPageToClipboard();

signals:
    void jobFinished(const varnook::PrintJobResult& result);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

private:
    void pageReady(int index);
    void finished();
    void placeWindow();
    void rememberPlace();
    void message(UserMessage::Kind kind, const QString& title, const QString& text);

    Settings& settings_;
    PrintJobRunner* runner_;
    PrintJournal* journal_ = nullptr;
    QString labelPath_;
    std::shared_ptr<DrawnPages> drawn_;            // the rows of each page drawn, for the journal
    std::shared_ptr<const PartTable> table_;       // the job's rows
    std::unique_ptr<JournalJobInfo> journalInfo_;  // what the journal records of the job
    QString printer_;
    std::function<bool()> printerCheck_;
    std::function<void(const UserMessage&)> messageHandler_;
    std::function<bool(const QString&, const QString&)> questionHandler_;
    std::function<QString()> pdfFileChooser_;
    int minZoom_ = 10;
    int maxZoom_ = 100;
    double zoom_ = 100;
    int wheelDelta_ = 0;
    bool color_ = true;

    QScrollArea* scroll_;
    PageView* page_;
    QGroupBox* frameError_;
    QListWidget* errList_;
    QLabel* stat_;
    QWidget* progFrame_;
    QProgressBar* progBar_;
    QLabel* progName_;
    QPushButton* abort_;
    QScrollBar* pageScroll_;
    QLabel* pageNo_;
    QScrollBar* zoomScroll_;
    QLabel* zoomPercent_;
    QPushButton* printAll_;
    QPushButton* printCurrent_;
    QPushButton* copyPage_;
};

}  // namespace varnook
