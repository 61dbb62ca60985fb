#pragma once

#include <QDateTime>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "base/Settings.h"
#include "cnc/MachineFields.h"
#include "cnc/SpindleTable.h"
#include "labeldoc/LabelDocument.h"
#include "labeldoc/LabelSettings.h"
#include "partdata/PartTable.h"
#include "printing/JobJournal.h"
#include "printing/PrintRecords.h"
#include "surface/OutputFile.h"
#include "surface/PageSink.h"
#include "surface/PrintSurface.h"

namespace varnook {

/// Everything a print job reads, copied when the job starts, so the job can run on its own
/// thread while the user goes on working.
struct PrintJobInput {
    LabelDocument label;
    LabelSettings labelSettings;
    std::shared_ptr<const PartTable> table;
    QString key;                ///< selection key; empty prints every marked row
    bool keyCaseBlind = false;  ///< the saw feed's keys match rows whatever their letter case
    int dataMethod = 0;
    QString mirrorFlag;
    MachineFieldSetup machineFields;
    bool folderListMode = false;
    QString cncFolder;
    Preferences preferences;
    QString labelName;  ///< for the page header
    QString dataName;
    QString pictureFolder;  ///< the label's folder: relative picture paths lie there
    SpindleTable spindles;  ///< the CNC folder's machine parameters (ReadMachineParameters)
    QString spindleError;   ///< the machine parameter file exists but cannot be read
    QDateTime now = QDateTime::currentDateTime();
    bool sawFeedRunning = false;  ///< errors of the job go to the feed's error line
    bool groupTextInArial =
        false;  ///< Preview was clicked with Shift held: group members' texts in Arial
    /// The files the job's output goes to: a program file or picture that is one of them is not
    /// read, and the job stops with failure saying so (its output would replace the input).
    std::shared_ptr<const OutputGuard> outputs;
    /// Part drawings of every second label are drawn on a second thread, a program met again at
    /// the same place is put down from its recording, and 2D sets are encoded ahead of the job on
    /// other threads (off: everything drawn and encoded as it comes).
    bool drawingsAhead = true;
    /// Threads that draw part drawings ahead; 0: by the machine's cores
    /// (`PartDrawingsAhead::threadsFor`).
    int aheadThreads = 0;
    /// The target printer's offset (twips, [PrinterOffsets]): every label moves by it.
    QPoint printerOffset;
    /// The target resolution (dpi, `targetResolution`): barcodes are laid on its dots, checked for
    /// modules too small and read back at it; 0 takes [PDFPrinting] PDFDPI from the preferences,
    /// else 203.
    double printerDpi = 0;
    /// The print journal's record of this job: every label drawn is told to it page by page, and
    /// whoever puts the pages out tells it each page as it goes (none: nothing is recorded).
    std::shared_ptr<JobJournal> journal;
};

/// What a job leaves behind besides its pages.
struct PrintJobResult {
    bool produced = false;  ///< a document was made (it may have been aborted)
    bool aborted = false;
    int labels = 0;
    int pages = 0;
    QStringList errors;    ///< the print error list, as the preview shows it
    QString errorCaption;  ///< "Error List" or "Error List    -    2 Errors Reported"
    QString failure;       ///< the job's own error ("No Label Data Found"), for a message box
    std::vector<int> highlightedRows;  ///< rows matching a selection key, in order
    QString outputError;         ///< the pages could not be put out: names the file or printer
    int pagesPut = 0;            ///< pages a page sink has put out
    int labelsDrawnAhead = 0;    ///< labels whose part drawings were drawn on the second thread
    int labelsEncodedAhead = 0;  ///< labels whose 2D sets were encoded ahead of the job
    int drawingsReused = 0;      ///< part drawings put down again from an equal one's recording
    /// Barcode verification (Preferences::verifyBarcodes): symbols read back, those that did not
    /// read as they carry, and the labels (counted from 1) that hold one, in order.
    int barcodesVerified = 0;
    int barcodesUnread = 0;
    std::vector<int> unreadLabels;
};

/// Callbacks of a running job. They run on the job's thread.
struct PrintJobProgress {
    std::function<void(int label, int labels, const QString& program)> label;
    std::function<void(int pageIndex)> pageFinished;
};

inline const QString kNoErrorsReported = QStringLiteral(" * No Errors Reported *");

/// RunPrintJob: gathers the records, walks pages and label places, draws every object of the
/// label for every record onto the surface, and ends or aborts the document. abortFlag: 0 runs,
/// -1 stops the job between labels.
PrintJobResult runPrintJob(const PrintJobInput& input, PrintSurface& surface,
                           const std::atomic<int>* abortFlag = nullptr,
                           const PrintJobProgress& progress = {});

/// The same job, each finished page handed to sink while the job goes on: the job draws on a
/// thread of its own while the sink puts pages out on the calling thread, with a few pages at most
/// between them, so memory stays flat however long the job. When the sink fails the job stops
/// (outputError tells why); the sink completes its output only when the job was not aborted, and
/// cancels it otherwise. The progress callbacks run on the job's thread. The input's journal is
/// told each page just before the sink takes it, and the job's end.
PrintJobResult runPrintJob(const PrintJobInput& input, PageSink& sink,
                           const std::atomic<int>* abortFlag = nullptr,
                           const PrintJobProgress& progress = {});

/// The paper of a label's sheet (twips); letter when the label names no sheet size.
QSizeF sheetSize(const PageLayoutValues& page);

/// The label's origin on the page for a place of the position table (twips).
QPointF labelOrigin(const LabelPosition& position, const PageLayoutValues& page);

/// The page header text.
QString pageHeaderText(const QString& labelName, const QString& dataName, const QDateTime& now,
                       int page, int pages);

/// The error list caption for a number of errors.
QString errorListCaption(int errors);

}  // namespace varnook

Q_DECLARE_METATYPE(varnook::PrintJobResult)
