/*
 * Keeps the current label, the part table, the settings and the CNC folder in step, and turns them
 * into the input of a print job. Settings are read first, then a label, which decides the field
 * names, key fields, printer and way of counting used for the table. The table edits change
 * partTable_, emit tableChanged and, where marks may differ, recount through countSelectedRows,
 * which ends in countsChanged. printJobInput copies this state into a snapshot, and finishPrintJob
 * takes back the highlight and the count afterwards. A label or part list that cannot be read is
 * told through the message signal and leaves the earlier one in place.
 */
#include "shell/AppState.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <algorithm>

#include "barcode/Barcodes.h"
#include "base/Paths.h"
#include "journal/PrintJournal.h"
#include "labeldoc/AttributeText.h"
#include "labeldoc/LabelFile.h"
#include "labeldoc/ObjectStyle.h"
#include "printing/PrintTarget.h"
#include "printing/TargetResolution.h"
#include "sawfeed/FeedTable.h"
#include "sawfeed/WatchedFile.h"
#include "surface/OutputFile.h"

namespace varnook {

namespace {
const QString kAlert = QStringLiteral("Alert!");

/// Programs lie in the folder itself unless it has the SRG tree (any letter case).
bool programsInFolder(const QString& folder) {
    // A folder that does not exist lists no subfolders, so it too counts as holding its programs
    // itself.
    return !QDir(folder)
                .entryList(QDir::Dirs | QDir::NoDotAndDotDot)
                .contains(QStringLiteral("SRG"), Qt::CaseInsensitive);
}
}  // namespace

// home must end with a separator: file and folder names are appended to it directly, here and in
// the path methods below. settings_ works on *profile_, so profile_ has to stay declared before it
// in the class; members are built in that order and destroyed in reverse.
AppState::AppState(const QString& home, QObject* parent)
    : QObject(parent),
      home_(home),
      profile_(std::make_unique<ProfileFile>(home + Settings::kFileName)),
      settings_(std::make_unique<Settings>(*profile_)) {
    profile_->setRefusalHandler([this](const QString& text) {
        // Said once: the same value is often written again (the path and then the name).
        if (text == refusalTold_) return;
        // Only the latest text is remembered: refusals A, A, B, A are told as A, B, A.
        refusalTold_ = text;
        emit message({UserMessage::Kind::Warning, QStringLiteral("Tallimo"), text});
    });
}

AppState::~AppState() = default;

void AppState::setPrinterListProvider(std::function<QStringList()> provider) {
    printerList_ = std::move(provider);
}

QStringList AppState::printerNames() const {
    // A PDF file can always be printed, so a machine without a label printer previews and prints.
    QStringList names{kPdfFilePrinter};
    // Asked again at each call, nothing is cached. Without a provider the list holds the PDF file
    // alone.
    if (printerList_) names += printerList_();
    return names;
}

// An empty name is told apart from an unknown one, so that a label naming no printer loads without
// the warning loadLabelDocument gives for NotInstalled.
PrinterCheck AppState::findLabelPrinter(const QString& name) const {
    if (name.isEmpty()) return PrinterCheck::NoneSelected;
    return printerNames().contains(name, Qt::CaseSensitive) ? PrinterCheck::Installed
                                                            : PrinterCheck::NotInstalled;
}

void AppState::loadSettings() {
    if (const QString problem = profile_->problem(); !problem.isEmpty())
        emit message(
            {UserMessage::Kind::Warning, QStringLiteral("Tallimo"),
             tr("The settings file cannot be used.\n\n%1\n\nTallimo runs with its default "
                "settings and leaves that file as it is: settings changed now are not saved.")
                 .arg(problem)});
    // All three values are read before either signal goes out, so a slot on preferencesChanged
    // already sees the new feed settings.
    pxoutPrefix_ = settings_->pxoutPrefix();
    feed_ = settings_->feed();
    preferences_ = settings_->preferences();
    emit preferencesChanged();
    emit feedChanged();
}

// The order matters: loadLabelDocument joins labelFolder_ and the name, so the folder is set
// before it is called.
void AppState::startUp() {
    loadSettings();
    labelFolder_ = lastLabelFolder();
    // A label that cannot be opened leaves no name behind: the window shows no label then.
    const QString name = settings_->lastLabelLayoutName();
    if (!name.isEmpty()) loadLabelDocument(name);
    // Read after the label, because cncFolder() depends on the data type of the label that is
    // loaded.
    spindleTable = readMachineParameters(cncFolder());
    pendingRecords_.clear();
}

QString AppState::lastLabelFolder() const {
    // A relative folder is taken from the program home, so a home can travel with its labels.
    QString folder = settings_->lastLabelLayoutPath();
    if (!folder.isEmpty() && QDir::isRelativePath(folder)) folder = QDir::cleanPath(home_ + folder);
    // cleanPath drops a trailing slash, so it is put back here: with home "/shop/app/", the stored
    // "../labels/" becomes "/shop/labels" and then "/shop/labels/". labelPath() relies on that
    // ending. An empty folder stays empty rather than becoming the root "/".
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')) &&
        !folder.endsWith(QLatin1Char('\\')))
        folder += QLatin1Char('/');
    return folder;
}

// Changes the copy in memory and announces it; nothing is written to the settings file here.
// setFeed works the same way.
void AppState::setPreferences(const Preferences& prefs) {
    preferences_ = prefs;
    emit preferencesChanged();
}

void AppState::setFeed(const FeedSettings& feed) {
    feed_ = feed;
    emit feedChanged();
}

int AppState::dataTypeCode() const {
    // The namespace is needed: inside the class the bare name finds this member, which takes no
    // argument, and not the free function.
    return varnook::dataTypeCode(labelSettings_.dataType);
}

// Changes only the printer shown and used for jobs. The label's own "Printer=" and
// labelSettings_.printer stay as they are; setLabelPrinterAndSave changes those too.
void AppState::setLabelPrinter(const QString& printer) {
    labelPrinter_ = printer;
    emit labelPrinterChanged();
}

bool AppState::setLabelPrinterAndSave(const QString& printer) {
    if (!labelLoaded_) return false;
    const QString lab = QString::fromLatin1(LabelDocument::kLabName);
    const QString item = QStringLiteral("Printer=") + printer;
    // The designer may have saved the label since it was opened here: the printer is merged
    // into the file as it is now, never the older copy written over it.
    LabelDocument onDisk = label_;
    if (QFileInfo::exists(labelPath())) {
        LabelFileResult file = readLabelFile(labelPath());
        if (!file.ok()) {
            emit message({UserMessage::Kind::Error, QStringLiteral("Tallimo"),
                          tr("The printer was not stored: the label file could not be read, and "
                             "writing this window's copy over it could lose its changes.\n\n%1")
                              .arg(file.error)});
            return false;
        }
        onDisk = std::move(file.document);
    }
    if (!onDisk.setObjectAttrib(lab, item)) {
        emit message({UserMessage::Kind::Error, QStringLiteral("Tallimo"),
                      tr("The printer was not stored: %1 has no \"Lab\" object to hold it.")
                          .arg(labelPath())});
        return false;
    }
    // Written before anything in memory changes, so a failed write leaves label_, labelSettings_
    // and the printer shown as they were.
    const QString error = writeLabelFile(onDisk, labelPath());
    if (!error.isEmpty()) {
        emit message({UserMessage::Kind::Error, QStringLiteral("Tallimo"), error});
        return false;
    }
    // This window keeps printing its own copy until the label is opened again.
    label_.setObjectAttrib(lab, item);
    // labelSettings_ was read out of label_ when the label was loaded and does not follow it, so
    // the printer is set in both.
    labelSettings_.printer = printer;
    setLabelPrinter(printer);
    return true;
}

// labelFolder_ must already be the label's folder. Both failure exits come before the first
// assignment to a member, which is what keeps the previous label whole.
bool AppState::loadLabelDocument(const QString& fileName) {
    if (fileName.isEmpty()) return false;
    LabelFileResult file = readLabelFile(labelFolder_ + fileName);
    if (!file.ok()) {
        emit message({UserMessage::Kind::Error, QStringLiteral("Tallimo"),
                      tr("The label layout could not be opened.\n\n%1").arg(file.error)});
        return false;
    }
    label_ = std::move(file.document);
    labelSettings_ = readLabelSettings(label_);
    labelFileName_ = fileName;
    labelLoaded_ = true;
    // From here the two printers may differ: one that is not installed is cleared from
    // labelPrinter_ below, while labelSettings_.printer and the label keep the name they were read
    // with.
    labelPrinter_ = labelSettings_.printer;
    if (findLabelPrinter(labelPrinter_) == PrinterCheck::NotInstalled) {
        emit message({UserMessage::Kind::Warning, kAlert,
                      QStringLiteral("The printer specified in this label is not on your system. "
                                     "Select another printer.")});
        labelPrinter_.clear();
    }
    // Names the columns of whatever table is loaded now, even one from the previous label;
    // chooseLabel empties that table afterwards when the label differs.
    applyFieldNames();
    emit labelChanged();
    emit labelPrinterChanged();
    countSelectedRows();  // labels per page and the quantity field may have changed
    return true;
}

// The list is put together anew at each call, so it follows the label, part list and journal
// settings of the moment. Each path carries the words that name it to the user.
QString AppState::watchedPathClash(const QString& path) const {
    // With no part list loaded the path is left empty, so that the bare folder is not put forward
    // as a file.
    const QString dataPath = dataFileName_.isEmpty() ? QString() : dataFolder_ + dataFileName_;
    std::vector<GuardedFile> guarded{
        {QStringLiteral("the settings file"), settings_->file().path()},
        {QStringLiteral("the label"), labelFileName_.isEmpty() ? QString() : labelPath()},
        {QStringLiteral("the part list"), dataPath},
        {QStringLiteral("the machine parameter file"), machineParameterFilePath(cncFolder())}};
    // SQLite keeps "-wal" and "-shm" files beside its database, and they belong to the journal as
    // much as the database itself. A PostgreSQL journal has no such path to guard.
    if (const JournalPlace journal = journalPlace(home_, readJournalSettings(settings_->file()));
        !journal.postgres())
        for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
            guarded.push_back({QStringLiteral("the print journal"), journal.sqlitePath + suffix});
    for (const LabelObject& object : label_.objects())
        if (objectCode(object.name) == QLatin1String("IMG"))
            guarded.push_back({QStringLiteral("a picture the label shows"),
                               findPictureFile(labelFolder_, object.data)});
    return varnook::watchedPathClash(path, guarded);
}

// The folder is switched before loading, because loadLabelDocument reads from labelFolder_, and
// put back when that fails. The part table and the settings are not cleared or changed here;
// chooseLabel does that.
bool AppState::openLabel(const QString& path) {
    const QString oldFolder = labelFolder_;
    labelFolder_ = folderOf(path);
    if (!loadLabelDocument(fileNameOf(path))) {
        labelFolder_ = oldFolder;  // the previous label stays
        return false;
    }
    return true;
}

bool AppState::chooseLabel(const QString& path) {
    // Taken before openLabel overwrites them; the comparison below needs the old folder, name and
    // data type. The type counts too, since the same file may have been saved with another one
    // since.
    const QString oldFolder = labelFolder_;
    const QString oldName = labelFileName_;
    const QString oldType = labelSettings_.dataType;
    if (!openLabel(path)) return false;
    settings_->setLastLabelLayout(labelFolder_, labelFileName_);
    // The same label again keeps its part list, and so the list's name.
    if (labelFolder_ != oldFolder || labelFileName_ != oldName ||
        labelSettings_.dataType != oldType) {
        // The folder chosen for the old label's list does not follow another label: the new one
        // starts from its own.
        cncFolder_.clear();
        // Must follow the clearing of cncFolder_: only then does cncFolder() fall back to the
        // folder set for the new label.
        spindleTable = readMachineParameters(cncFolder());
        clearDataTable();
        // An empty name is what stands for "no part list"; dataFolder_ keeps its value, and the
        // path methods ignore it while the name is empty.
        dataFileName_.clear();
        emit dataFileChanged();
    }
    return true;
}

// folder must end with a separator, because the full path is formed as dataFolder_ +
// dataFileName_.
void AppState::setDataFile(const QString& folder, const QString& name) {
    dataFolder_ = folder;
    dataFileName_ = name;
    emit dataFileChanged();
}

// Leaves the data file's name and pendingRecords_ alone; a caller that means to drop those does so
// itself.
void AppState::clearDataTable() {
    partTable_.clear();
    emit tableChanged();
    countSelectedRows();
}

void AppState::setAllRowsMarked(bool marked) {
    partTable_.setAllMarked(marked);
    emit tableChanged();
    countSelectedRows();
}

void AppState::insertTableRow(int row) {
    partTable_.insertRow(row);
    partTable_.setMarked(row, false);
    emit tableChanged();
    countSelectedRows();
}

void AppState::insertTableField(int k) {
    partTable_.insertField(k);
    emit tableChanged();
}

void AppState::removeTableRows(int first, int last) {
    // Goes from the last row down, so the numbers still to be removed do not shift. For rows 2 to
    // 4, going up would remove row 2, move old row 4 to 3, and then remove old row 4 as number 3,
    // leaving old row 3. When first is above last nothing is removed.
    for (int r = last; r >= first; --r) partTable_.removeRow(r);
    emit tableChanged();
    countSelectedRows();
}

void AppState::removeTableFields(int first, int last) {
    // Last field first, for the same reason as in removeTableRows.
    for (int f = last; f >= first; --f) partTable_.removeField(f);
    emit tableChanged();
}

void AppState::sortTableRows(int first, int last, int k, bool descending) {
    partTable_.sortRows(first, last, k, descending);
    emit tableChanged();
}

// Keeps the records in pendingRecords_ as well as in the table, unlike feedJobInput, which fills
// the table the same way and then clears them.
void AppState::showPendingRecords(const QStringList& records) {
    pendingRecords_ = records;
    fillFeedTable(partTable_, records);
    applyFieldNames();  // announces the table
    countSelectedRows();
}

bool AppState::partListFits(const LabelDocument& designed) const {
    if (!labelLoaded_ || partTable_.rowCount() == 0) return false;
    // Field k means the same only in a label of the same type and field set as the list's.
    const QString lab = QLatin1String(LabelDocument::kLabName);
    // The data types are compared by their codes, so differently written DataSet texts that give
    // one code still match. FieldSet is compared as text, ignoring letter case.
    return varnook::dataTypeCode(designed.attribString(lab, QStringLiteral("DataSet"))) ==
               dataTypeCode() &&
           designed.attribString(lab, QStringLiteral("FieldSet"))
                   .compare(label_.attribString(lab, QStringLiteral("FieldSet")),
                            Qt::CaseInsensitive) == 0;
}

QStringList AppState::partListValues(const LabelDocument& designed, int k) const {
    if (k < 1 || k > partTable_.fieldCount() || !partListFits(designed)) return {};
    // Texts are compared exactly, so "Oak" and "oak" are two values. The set only finds repeats;
    // the list keeps the order of first appearance.
    QSet<QString> seen;
    QStringList values;
    for (int row = 0; row < partTable_.rowCount(); ++row) {
        QString text = partTable_.field(row, k);
        if (!text.isEmpty() && !seen.contains(text)) {
            seen.insert(text);
            values.append(std::move(text));
        }
    }
    if (values.size() > kMostFieldValues) {
        // The widest text is among the longest: measuring each of a huge list would stall a drop.
        std::stable_sort(values.begin(), values.end(),
                         [](const QString& a, const QString& b) { return a.size() > b.size(); });
        // The sort put the longest first, so the shortest are cut off; with 2001 texts one is
        // dropped. Being stable, it keeps texts of equal length in table order, so of those the
        // later ones go first.
        values.resize(kMostFieldValues);
    }
    return values;
}

void AppState::applyFieldNames(const QStringList& fallbackNames) {
    QStringList names;
    std::vector<int> keys;
    const LabelObject* lab = label_.object(QString::fromLatin1(LabelDocument::kLabName));
    // Looked up in one index: a label may name many fields.
    const QHash<QString, QString> attributes =
        lab ? attributeIndex(lab->attributes) : QHash<QString, QString>();
    const auto field = [&](int k) { return attributes.value(QStringLiteral("fld%1").arg(k)); };
    // At least 1, so that field 1 gets an entry even while the table has no fields.
    const int fields = std::max(partTable_.fieldCount(), 1);
    // Covers the table's fields and goes on past them while the label names the next one. With 3
    // fields in the table and fld1 to fld5 named, five names are made. With 1 field and only fld1
    // and fld3 named, it stops at 2 and fld3 is not reached.
    for (int k = 1; k <= fields || !field(k).isEmpty(); ++k) {
        const QString name = field(k);
        if (name.isEmpty())
            names.append(fallbackNames.value(k - 1));
        else
            names.append(name == QLatin1String("`") ? QString()
                                                    : name);  // "`": a field without a name
    }
    // Slots count from 1, and a slot of 0 or less is unused. The used ones close up in slot order:
    // 3, 0, 1 gives the key columns 3 and 1.
    for (int n = 1; n <= kKeyFieldCount; ++n)
        if (labelSettings_.keyFields[n] > 0) keys.push_back(labelSettings_.keyFields[n]);
    partTable_.setFieldNames(names);
    partTable_.setKeyFields(keys);
    emit tableChanged();
}

// The outcomes are tested in order: error, then information, and only then is the table taken.
// Pending records are dropped in all three cases, and the field names are applied again, so
// tableChanged is emitted even when the table stays.
bool AppState::importPartList(PartListResult result, const QString& path) {
    pendingRecords_.clear();
    if (!result.error.isEmpty()) {
        emit message({UserMessage::Kind::Error, QStringLiteral("Tallimo"),
                      tr("The part list could not be loaded.\n\n%1").arg(result.error)});
        applyFieldNames();
        return false;
    }
    if (!result.information.isEmpty()) {
        emit message(
            {UserMessage::Kind::Information, QStringLiteral("Tallimo"), result.information});
        applyFieldNames();
        return false;
    }
    partTable_ = std::move(result.table);
    // The name shown and printed is always that of the list in the table.
    if (!path.isEmpty()) setDataFile(folderOf(path), fileNameOf(path));
    applyFieldNames();
    countSelectedRows();
    return true;
}

int AppState::importProgramList(const std::vector<ProgramRow>& rows) {
    pendingRecords_.clear();
    const int made = fillPartTableFromPrograms(partTable_, rows, labelSettings_.keyFields);
    // The headers only fill in for fields the label leaves unnamed. This call also announces the
    // rows just filled in.
    applyFieldNames(programListHeaders());
    countSelectedRows();
    return made;
}

// The folder stays chosen even when its parameter file cannot be read; the error is only returned,
// and telling it is left to the caller.
QString AppState::chooseCncFolder(const QString& folder) {
    cncFolder_ = folder;
    QString error;
    spindleTable = readMachineParameters(folder, &error);
    return error;
}

const MachineFieldSetup& AppState::machineFields() {
    // Loaded once and then kept, so a later change to these settings shows up only through
    // setMachineFields. The reference returned is to the member, whose contents that call
    // replaces.
    if (!machineFields_) machineFields_ = MachineFieldSetup::load(*settings_);
    return *machineFields_;
}

void AppState::setMachineFields(const MachineFieldSetup& setup) {
    machineFields_ = setup;
}

QString AppState::cncFolder() const {
    if (!cncFolder_.isEmpty()) return cncFolder_;
    // A part-list label without a folder of its own falls through to the selected one below.
    if (partListLabel())
        if (const QString own = partListCncFolder(); !own.isEmpty()) return own;
    const CncFolderSettings folders = settings_->cncFolders();
    // The index comes from the settings file and may point outside the list; the result is then an
    // empty folder.
    if (folders.index >= 0 && folders.index < folders.paths.size())
        return cncFolderPath(folders.paths[folders.index]);
    return {};
}

bool AppState::partListLabel() const {
    const int code = dataTypeCode();
    // Only these two codes are excluded, so another code counts as a part-list label unless it is
    // added here.
    return code != 2 && code != 3;
}

QString AppState::partListCncFolder() const {
    return cncFolderPath(settings_->partListCncFolder());
}

QString AppState::choosePartListCncFolder(const QString& folder) {
    QString clean = QDir::cleanPath(folder);
    // A folder beside the home (the shop's own tree) is kept relative, so the shop can move.
    const QString shop = QDir::cleanPath(home_ + QStringLiteral(".."));
    QString stored = clean;
    // With home "/shop/app/" the shop is "/shop", and "/shop/cnc" is stored as "../cnc/". The
    // slash in the test keeps "/shop2/cnc" from passing as part of "/shop"; it is stored in full.
    if (clean == shop || clean.startsWith(shop + QLatin1Char('/')))
        stored = QDir(home_).relativeFilePath(clean);
    if (!stored.endsWith(QLatin1Char('/'))) stored += QLatin1Char('/');
    settings_->setPartListCncFolder(stored);
    // Resolved back from the stored text, so this run uses the same path that a later start will
    // read from the settings.
    const QString error = chooseCncFolder(cncFolderPath(stored));
    // Needs cncFolder_ as chooseCncFolder has just set it.
    folderListMode_ = programsInFolder(cncFolder_);
    return error;
}

QString AppState::cncFolderPath(const QString& stored) const {
    if (stored.isEmpty()) return {};
    // cleanPath removes the trailing slash of a relative folder, so the next line adds it after
    // this step. An absolute folder is not cleaned.
    QString folder = QDir::isRelativePath(stored) ? QDir::cleanPath(home_ + stored) : stored;
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    return folder;
}

// A key job leaves the part table and the pending records untouched; the other kind replaces the
// table with the job's records.
PrintJobInput AppState::feedJobInput(const FeedJob& job) {
    if (job.kind == FeedJob::Kind::Key) {
        // A reprint's label and rows come from the journal; this gives the run's settings.
        PrintJobInput input = printJobInput(job.key);
        input.keyCaseBlind = true;
        return input;
    }
    fillFeedTable(partTable_, job.records);
    applyFieldNames();  // announces the table
    countSelectedRows();
    pendingRecords_.clear();
    // Taken last, because the snapshot copies the table as just filled and named.
    return printJobInput();
}

PrintJobInput AppState::printJobInput(const QString& key) {
    PrintJobInput in;
    in.label = label_;
    in.labelSettings = labelSettings_;
    // A copy of its own, held as const: edits to partTable_ after this do not reach the job.
    in.table = std::make_shared<const PartTable>(partTable_);
    in.key = key;
    in.dataMethod = feed_.dataMethod;
    in.mirrorFlag = settings_->mirrorFlag();
    in.machineFields = machineFields();
    in.folderListMode = folderListMode_;
    in.cncFolder = cncFolder();
    // folderListMode_ belongs to a folder chosen in this run. When none was chosen and the label's
    // own folder is used, the mode is worked out from that folder instead, for this job only.
    if (cncFolder_.isEmpty() && partListLabel() && !in.cncFolder.isEmpty() &&
        in.cncFolder == partListCncFolder())
        in.folderListMode = programsInFolder(in.cncFolder);
    // Read afresh for the job's folder instead of copying spindleTable. A read error travels with
    // the job and is not told here.
    in.spindles = readMachineParameters(in.cncFolder, &in.spindleError);
    in.preferences = preferences_;
    in.printerDpi = targetResolution(PrintTarget{labelPrinter_, {}}, preferences_.pdfDpi);
    in.labelName = labelFileName_;
    in.dataName = dataFileName_;
    in.pictureFolder = labelFolder_;
    in.sawFeedRunning = feed_.fromSerialPort || feed_.fromFileScan;
    in.printerOffset = settings_->printerOffset(labelPrinter_);
    return in;
}

QString AppState::outputRefusal(const QString& output, const PrintJobInput& input,
                                const QStringList& more) const {
    // The label and part list paths are the current ones, while the pictures and the CNC folder
    // come from the job's snapshot. A job that reads other files has to have them passed in more.
    QStringList inputs = more;
    inputs << labelPath() << (dataFileName_.isEmpty() ? QString() : dataFolder_ + dataFileName_)
           << settings_->file().path() << machineParameterFilePath(input.cncFolder);
    // The print journal of the home: a PDF over it, or over the log beside it, loses every label
    // recorded.
    if (const JournalPlace journal = journalPlace(home_, readJournalSettings(settings_->file()));
        !journal.postgres())
        inputs << journal.sqlitePath << journal.sqlitePath + QStringLiteral("-wal")
               << journal.sqlitePath + QStringLiteral("-shm");
    for (const LabelObject& object : input.label.objects())
        if (objectCode(object.name) == QLatin1String("IMG"))
            inputs.append(findPictureFile(input.pictureFolder, object.data));
    return outputConflict(output, inputs, {input.cncFolder});
}

void AppState::finishPrintJob(const PrintJobResult& result) {
    if (!result.highlightedRows.empty()) {
        // With several rows highlighted, the last one is kept. When there are none, the earlier
        // highlight stays and no signal is sent.
        highlightedRow_ = result.highlightedRows.back();
        emit highlightChanged(highlightedRow_);
    }
    countSelectedRows();  // also gives back the "1" a keyed job shows
}

void AppState::setLabelCount(int count) {
    labelCount_ = count;
    const int perPage = labelSettings_.labelsPerPage;
    // Rounds up: 25 labels at 10 per page give (25 + 9) / 10 = 3 pages, 30 also give 3, and 0 give
    // 0. With labels per page at 0 or below there is no division, and the earlier page count
    // stays.
    if (perPage > 0) pageCount_ = (count + perPage - 1) / perPage;
    emit countsChanged();
}

void AppState::countSelectedRows() {
    // Without a quantity field each marked row is one label.
    if (labelSettings_.quantityField <= 0) {
        setLabelCount(partTable_.countMarked());
        return;
    }
    // A quantity field: the count is of labels, each marked row's copies.
    GatherInput gather;
    // Points at the live table instead of copying it; the reader is a temporary that is gone
    // before the table can change.
    gather.table = &partTable_;
    gather.quantityField = labelSettings_.quantityField;
    setLabelCount(PrintRecordReader(gather).count());
}

}  // namespace varnook
