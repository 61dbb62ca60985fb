#pragma once

#include <QDialog>
#include <deque>
#include <functional>
#include <map>
#include <memory>

#include "journal/Reprint.h"
#include "printing/PrintJob.h"
#include "printing/PrintTarget.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;

namespace varnook {

class JournalHitsModel;
class PageDocument;
class PrintJobRunner;
class PrintJournal;

/// "Reprint Labels": finds labels in the print journal (by any text of their record, key, job,
/// date range), shows the chosen one as it printed and prints the selected ones again, on any
/// printer or to a PDF file, recorded as reprints of their originals.
class ReprintWindow : public QDialog {
    Q_OBJECT
public:
    /// What the window needs from its caller.
    struct Setup {
        JournalPlace place;               ///< the journal searched
        PrintJournal* journal = nullptr;  ///< records the reprints (none: they are not recorded)
        QStringList printers;             ///< "PDF file" first, then the queues
        QString printer;                  ///< chosen at first
        /// This run's settings for a job on a printer (preferences, machine fields, CNC folder,
        /// the printer's offset); the label and records are the journal's.
        std::function<PrintJobInput(const QString& printer)> jobBase;
        /// The PDF file to write, "" for Cancel.
        std::function<QString(const QString& suggested)> choosePdfFile;
        /// Why a PDF file may not be written by this job ("" when it may).
        std::function<QString(const QString& output, const PrintJobInput& input)> outputRefusal;
        QString pdfFolder;  ///< where a PDF file is proposed
        bool color = true;
    };

    explicit ReprintWindow(Setup setup, QWidget* parent = nullptr);
    ~ReprintWindow() override;

    /// Messages; tests replace it.
    std::function<void(const QString& title, const QString& text, const QStringList& details)>
        showMessage;

    // The commands.
    /// Starts a search by what the boxes hold, off the window's thread (a journal's server that
    /// does not answer never freezes the window); a newer search replaces one still running.
    void startSearch();
    /// A search is running.
    bool searching() const { return searching_; }
    /// Searches and waits for its hits, the window answering meanwhile; returns the number found.
    int search();
    /// Selects rows of the hits (from 0); the first becomes the current one.
    void selectRows(const QList<int>& rows);
    /// Prints the selected labels on the chosen printer; false when nothing was started. Label
    /// contents not read yet are read off the window's thread first ("Loading…"); the print
    /// ends with printed() or, refused or not readable, with notPrinted().
    bool printSelected();
    /// A reprint is loading its labels or printing.
    bool printing() const;
    /// The current label's preview is being read or drawn (off the window's thread).
    bool previewing() const { return previewRunning_; }

    const JournalHitsModel& hits() const { return *model_; }
    /// The current label as the preview shows it (empty when none).
    const QImage& previewImage() const { return previewImage_; }
    /// The status line under the table.
    QString status() const;

signals:
    /// A reprint (all its jobs) has ended.
    void printed();
    /// A search's hits are shown (found: how many).
    void searched(int found);
    /// The current label's preview, or why there is none, is shown.
    void previewShown();
    /// A print asked for ended without printing: refused, cancelled, or the journal did not give
    /// its labels.
    void notPrinted();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    struct Job {
        PrintJobInput input;
        PrintTarget target;
        int labels = 0;
    };
    /// The jobs of entries, given on the window's thread to then: at once when every label content
    /// was read before, else once a worker has read them.
    void loadJobs(const std::vector<JournalEntry>& entries, std::function<void(ReprintSet)> then);
    void keepContents(std::map<qint64, QByteArray> read);
    /// The label contents entries need that were read before.
    std::map<qint64, QByteArray> knownContents(const std::vector<JournalEntry>& entries) const;
    void runSearch();
    void showFound(std::vector<JournalEntry> found, const QString& error);
    void showCurrent();
    void showPreview();
    void startPreview();
    void drawPreview();
    void printJobs(const ReprintSet& set, PrintTarget target);
    void refusePrint(const QString& text);
    void startNextJob();
    void jobFinished();
    void setStatus(const QString& text);

    Setup setup_;
    quint64 searchTicket_ = 0;  // the newest search's
    bool searching_ = false;    // a search asked for has not been shown yet
    bool searchRunning_ = false;
    JournalQuery nextQuery_;                 // the newest search's
    std::map<qint64, QByteArray> contents_;  // label contents read, by their id
    quint64 previewTicket_ = 0;              // the newest preview asked for
    bool previewRunning_ = false;
    quint64 loads_ = 0;
    quint64 loadTicket_ = 0;  // the print whose labels are loading (0: none)
    JournalHitsModel* model_;
    PrintJobRunner* runner_;
    std::deque<Job> pending_;
    PrintTarget running_;
    int labelsDone_ = 0;
    QStringList jobErrors_;
    QStringList failures_;
    QImage previewImage_;
    std::unique_ptr<PrintJobInput> previewBase_;
    std::unique_ptr<PageDocument> previewPage_;
    QString previewProblem_;

    QLineEdit* text_;
    QLineEdit* key_;
    QLineEdit* job_;
    QCheckBox* fromOn_;
    QDateEdit* from_;
    QCheckBox* toOn_;
    QDateEdit* to_;
    QTableView* table_;
    QLabel* preview_;
    QPlainTextEdit* details_;
    QComboBox* printerList_;
    QPushButton* print_;
    QLabel* status_;
};

}  // namespace varnook
