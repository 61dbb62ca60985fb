#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "base/ProfileFile.h"
#include "base/Settings.h"
#include "base/UserMessage.h"
#include "cnc/MachineFields.h"
#include "cnc/SpindleTable.h"
#include "labeldoc/DesignerHost.h"
#include "labeldoc/LabelDocument.h"
#include "labeldoc/LabelSettings.h"
#include "partdata/PartListLoader.h"
#include "partdata/PartTable.h"
#include "partdata/ProgramList.h"
#include "partdata/ProgramListHost.h"
#include "printing/PrintJob.h"
#include "sawfeed/FeedEngine.h"
#include "sawfeed/FeedSwitches.h"

namespace varnook {

/// Results of FindLabelPrinter.
enum class PrinterCheck { Installed = 0, NoneSelected = 1, NotInstalled = 2 };

/// Program-wide state: the settings file and preferences, the current label document and what
/// it publishes, the part table, the label and page counts and the feed switches. Windows
/// observe it through its signals; nothing reads a window to learn a value.
class AppState : public QObject, public DesignerHost, public FeedSwitches, public ProgramListHost {
    Q_OBJECT
public:
    /// home: the program home folder, holding QUORLB.INI.
    explicit AppState(const QString& home, QObject* parent = nullptr);
    ~AppState() override;

    const QString& home() const override { return home_; }
    ProfileFile& profile() { return *profile_; }
    Settings& settings() override { return *settings_; }

    /// The installed printers' names; by default the system's list.
    void setPrinterListProvider(std::function<QStringList()> provider);
    /// The printers a label can name: "PDF file" first, then the installed ones.
    QStringList printerNames() const;
    /// FindLabelPrinter: exact, case-sensitive comparison with the installed printers.
    PrinterCheck findLabelPrinter(const QString& name) const;

    // Start-up: reads the settings and opens the last label layout.
    void startUp();
    /// Reads the settings the program runs with (preferences, feed, prefixes), no label.
    void loadSettings();

    // Preferences and feed switches, as read at start and changed by their windows.
    const Preferences& preferences() const { return preferences_; }
    void setPreferences(const Preferences& prefs);
    const FeedSettings& feed() const override { return feed_; }
    void setFeed(const FeedSettings& feed) override;
    const QString& pxoutPrefix() const { return pxoutPrefix_; }

    /// The folder of the last label in the settings, a relative one taken from the program home.
    QString lastLabelFolder() const;

    // The current label.
    const QString& labelFolder() const override { return labelFolder_; }
    const QString& labelFileName() const override { return labelFileName_; }
    QString labelPath() const override { return labelFolder_ + labelFileName_; }
    bool hasLabel() const { return labelLoaded_; }
    const LabelDocument& label() const { return label_; }
    const LabelSettings& labelSettings() const override { return labelSettings_; }
    int dataTypeCode() const override;
    /// The printer shown for the label; cleared when it is not installed.
    const QString& labelPrinter() const { return labelPrinter_; }
    void setLabelPrinter(const QString& printer);
    /// The printer selection's OK: stores "Printer=" in the label and saves the label file at
    /// once. The printer goes into the file as it is on disk, so what the designer saved since
    /// the label was opened stays; a file gone missing gets the window's copy. False (with a
    /// message) when the file on disk cannot be read or the file could not be written.
    bool setLabelPrinterAndSave(const QString& printer);

    /// LoadLabelDocument: opens labelFolder + fileName. On success publishes its settings; a
    /// file that cannot be read leaves the previous label loaded. Returns false on failure.
    bool loadLabelDocument(const QString& fileName);
    /// Opens a label file as the current label without remembering it. False when the file could
    /// not be read; the previous label then stays.
    bool openLabel(const QString& path);
    /// Browse Label after the dialog returned a path: loads it, remembers it in the settings and
    /// empties the part table when the label changed. False when the file could not be read.
    bool chooseLabel(const QString& path);

    /// Why path cannot be the watched file: it is the settings file, the label or the part list
    /// (by file identity); empty when it may be watched.
    QString watchedPathClash(const QString& path) const override;

    // The part data.
    PartTable& partTable() { return partTable_; }
    const PartTable& partTable() const { return partTable_; }
    const QString& dataFolder() const { return dataFolder_; }
    const QString& dataFileName() const override { return dataFileName_; }
    void setDataFile(const QString& folder, const QString& name) override;
    /// ClearDataTable.
    void clearDataTable();
    // Edits of the part table. Each announces tableChanged, and counts the marked rows again
    // where marks may have changed, so a window only listens.
    void setAllRowsMarked(bool marked);
    /// A new empty row at row (from 0), unmarked: an empty row is no label.
    void insertTableRow(int row);
    /// A new empty field before field k (from 1).
    void insertTableField(int k);
    /// Removes rows first to last (from 0).
    void removeTableRows(int first, int last);
    /// Removes fields first to last (from 1).
    void removeTableFields(int first, int last);
    /// Sorts rows first to last (from 0) by field k (from 1).
    void sortTableRows(int first, int last, int k, bool descending);
    /// The records of the feed's unfinished page fill the table, every row marked, as pending.
    void showPendingRecords(const QStringList& records);
    /// Sets the column names and key-field columns from the current label. A field the label
    /// does not name keeps the name given here (fallbackNames[k - 1] for field k), if any.
    void applyFieldNames(const QStringList& fallbackNames = {});
    /// ImportPartList with a loader's result: a loaded table replaces the current one and is
    /// counted, and path (when given) becomes the data file; an error or "No Labels in this
    /// file" is told and the table and the data file stay as they were.
    /// Returns true when the table was replaced.
    bool importPartList(PartListResult result, const QString& path = {});
    QStringList& pendingRecords() { return pendingRecords_; }
    /// The loaded part list's texts of field k, each once and not empty, for a label being
    /// designed: empty unless a list is loaded for a label of the same data type and field set.
    /// Of very many texts, the kMostFieldValues longest.
    /// Whether the loaded part list is one of a designed label's data type and field set.
    bool partListFits(const LabelDocument& designed) const;
    QStringList partListValues(const LabelDocument& designed, int k) const;
    static constexpr int kMostFieldValues = 2000;
    /// Ok of the CNC program list: one marked row per label (fillPartTableFromPrograms); the
    /// columns the label does not name keep the list's headers; the rows are counted. Returns
    /// the number of rows made (none: the table keeps its rows).
    int importProgramList(const std::vector<ProgramRow>& rows) override;

    // Printing.
    /// The machine fields, read from the settings the first time they are needed in a run.
    const MachineFieldSetup& machineFields();
    void setMachineFields(const MachineFieldSetup& setup);
    bool folderListMode() const { return folderListMode_; }
    void setFolderListMode(bool on) override { folderListMode_ = on; }
    /// The CNC program folder: the one chosen in this run (the program list, the command line,
    /// the main window), else for a part-list label its own ([LabelSourcePaths] CNCFolder), else
    /// the one selected in [Marlovex].
    QString cncFolder() const;
    /// A label whose part list is a file (not a CNC program list): it may have a CNC folder of
    /// its own.
    bool partListLabel() const;
    /// The CNC folder of part-list labels, as the settings name it, resolved; empty when none.
    QString partListCncFolder() const;
    /// The main window's CNC folder choice for part-list labels: remembered for the shop (relative
    /// to the program home when it lies beside it) and chosen now. Returns the machine parameter
    /// file's error, if any.
    QString choosePartListCncFolder(const QString& folder);
    void setCncFolder(const QString& folder) { cncFolder_ = folder; }
    /// A CNC program folder as the settings file names it: a relative one is taken from the
    /// program home (so a home can travel with its program folders); ends with "/". Empty stays
    /// empty.
    QString cncFolderPath(const QString& stored) const override;
    /// A CNC program folder is chosen: it becomes the CNC folder, and its machine parameter file
    /// (ReadMachineParameters) gives the spindle table, all zero when the folder has none.
    /// Returns why the file could not be read, if it could not.
    QString chooseCncFolder(const QString& folder) override;
    /// The spindles of the current CNC folder's machine parameter file, for the G-code reader.
    SpindleTable spindleTable;
    /// A snapshot of everything a print job reads; its pages go to the label's printer, whose
    /// offset it takes (a job for another target sets printerOffset from that one's).
    PrintJobInput printJobInput(const QString& key = {});
    /// The print job of a saw feed job: a sheet's records fill the part table (every row marked,
    /// the label's field names; counted, the pending records done with), a key prints the rows
    /// that match it, whatever their letter case.
    PrintJobInput feedJobInput(const FeedJob& job);
    /// Why a job's output may not go to output: it is a file the job reads (the label, the part
    /// list, the settings file, the machine parameters, a picture the label shows, or one of
    /// more) or lies in its CNC program folder. A message naming both, or an empty text.
    QString outputRefusal(const QString& output, const PrintJobInput& input,
                          const QStringList& more = {}) const;
    /// outputRefusal against the current job's files.
    QString printOutputRefusal(const QString& output) override {
        return outputRefusal(output, printJobInput());
    }
    /// Takes back what a finished job leaves: the highlighted row and the label count.
    void finishPrintJob(const PrintJobResult& result);
    int highlightedRow() const { return highlightedRow_; }

    // Counts.
    int labelCount() const { return labelCount_; }
    int pageCount() const { return pageCount_; }
    /// Sets the label count; the page count follows when labels per page is above 0.
    void setLabelCount(int count);
    /// CountSelectedRows.
    void countSelectedRows();

signals:
    void labelChanged();
    void labelPrinterChanged();
    void dataFileChanged();
    void tableChanged();
    void countsChanged();
    void highlightChanged(int row);
    void preferencesChanged();
    void feedChanged();
    void message(const varnook::UserMessage& message);

private:
    QString home_;
    std::unique_ptr<ProfileFile> profile_;
    QString refusalTold_;  ///< the last refused settings write told to the user
    std::unique_ptr<Settings> settings_;
    std::function<QStringList()> printerList_;

    Preferences preferences_;
    FeedSettings feed_;
    QString pxoutPrefix_ = QStringLiteral("PXout");

    QString labelFolder_;
    QString labelFileName_;
    bool labelLoaded_ = false;
    LabelDocument label_;
    LabelSettings labelSettings_;
    QString labelPrinter_;

    PartTable partTable_;
    QString dataFolder_;
    QString dataFileName_;
    QStringList pendingRecords_;

    int labelCount_ = 0;
    int pageCount_ = 0;

    std::optional<MachineFieldSetup> machineFields_;
    bool folderListMode_ = false;
    QString cncFolder_;
    int highlightedRow_ = -1;
};

}  // namespace varnook

Q_DECLARE_METATYPE(varnook::UserMessage)
