#pragma once

#include <QDateTime>
#include <QHash>
#include <QStringList>
#include <optional>

#include "barcode/Pdf417.h"
#include "base/Settings.h"
#include "cnc/CupTable.h"
#include "cnc/SpindleTable.h"
#include "labeldoc/LabelDocument.h"
#include "printing/BarcodePrint.h"
#include "printing/CompiledLabel.h"
#include "printing/PictureObjects.h"
#include "printing/PrintRecords.h"
#include "printing/ProgramFiles.h"
#include "surface/OutputFile.h"
#include "surface/PrintSurface.h"

namespace varnook {

class DrawingContext;
struct LabelDrawings;
class PartDrawingMemo;
class Pdf417Sets;

/// Data field values that printed cut to their boxes during a job, each value of a field counted
/// once per label, for the error list at the job's end.
class FieldCuts {
public:
    /// Distinct values of one field listed one by one; further ones are counted together.
    static constexpr int kMostListedValues = 20;

    /// The job's next label begins.
    void nextLabel() { ++label_; }
    /// Field k's value printed as printed, a beginning of it.
    void add(int field, const QString& value, const QString& printed);
    bool isEmpty() const { return cuts_.empty(); }
    /// "Program cut on 3 labels: B600DL printed as B600D", one line per field and value in the
    /// order they were met; a field is named by the label's field set ("Fld" k), else "Field k".
    QStringList lines(const LabelDocument& label) const;

private:
    struct Cut {
        int field;
        QString value, printed;
        int labels = 0;
        int lastLabel = -1;
    };
    struct Others {
        int labels = 0;  ///< labels with cuts beyond the listed values
        int lastLabel = -1;
    };
    int label_ = 0;
    std::vector<Cut> cuts_;
    QHash<QString, size_t> index_;  ///< field, value and printed text: the cut's place
    QHash<int, int> listed_;        ///< values listed per field
    QHash<int, Others> others_;
};

/// Barcodes whose modules printed narrower than two printer dots during a job: each object named
/// once at the job's end, with the most modules it printed over (its narrowest modules).
class SmallModules {
public:
    explicit SmallModules(double dpi) : dpi_(dpi) {}
    double dpi() const { return dpi_; }
    /// Object name printed widthTwips wide over modules modules.
    void add(const QString& name, double widthTwips, double modules) {
        if (modules <= 0 || widthTwips / 1440.0 / modules * dpi_ >= kLeastModuleDots)
            return;  // the usual case: no look-up
        const auto found = index_.constFind(name);
        if (found == index_.constEnd()) {
            index_.insert(name, small_.size());
            small_.push_back({name, widthTwips, modules});
        } else if (modules > small_[*found].modules) {
            small_[*found].modules = modules;
        }
    }
    QStringList lines() const;

private:
    struct Small {
        QString name;
        double width, modules;
    };
    double dpi_;
    std::vector<Small> small_;
    QHash<QString, size_t> index_;
};

/// The settings a job's labels read, taken from the preferences once before the job: no label
/// reads the settings file or parses a preference again.
struct JobSettings {
    Preferences preferences;      ///< as the job was given them (PDF417 error correction and scale)
    bool suppressErrors = false;  ///< " Suppress F6 Errors"
    QByteArray pdf417Key;         ///< error correction and scale, part of a reused encode's key
    CupUnits cupUnits = CupUnits::AsProgram;
    float holeSymbolSize = 30;  ///< part drawings' hole symbols
    bool holeSymbolHollow = false;
    double printerDpi = kDefaultPrinterDpi;  ///< the target resolution: barcodes lie on its dots
    double pixelShave = 0;  ///< dots off every bar's width ([PDFPrinting] PDFPixShave)

    /// printerDpi: the job's target resolution; 0 takes PDFDPI, else 203.
    static JobSettings from(const Preferences& preferences, double printerDpi = 0);
};

/// The previous label's 2D encode: consecutive labels with the same content reuse its symbols.
struct Pdf417Reuse {
    QByteArray key;
    Pdf417Encoding encoding;
};

/// What every label of a job shares: the settings, the job's data and caches, and where it
/// reports. Made once per job (and per thread that draws its labels). Every member has a default,
/// so a context built by name names only what it sets.
struct LabelJobContext {
    const PartTable* table = nullptr;  ///< the job's copy of the part table; none: no data fields
    QDateTime now{};
    JobSettings settings{};
    QString cncFolder{};
    bool folderListMode = false;
    QString labelName{};
    /// Where relative picture paths lie: the label's folder.
    QString pictureFolder{};
    /// The job's pictures, decoded once however many labels show them.
    PictureCache* pictures = nullptr;
    /// The files the job writes: none of them is read.
    const OutputGuard* outputs = nullptr;
    /// The CNC folder's spindle offsets, for G-code drilling.
    const SpindleTable* spindles = nullptr;
    /// The paper's width in twips, which bounds what a long text can show; 0 when not known.
    double paperWidth = 0;
    /// Preview was clicked with Shift held: the texts of a group's members print in Arial.
    bool groupTextInArial = false;
    /// The previous label's 2D encode, reused by the next label of the same content; none: not
    /// kept.
    Pdf417Reuse* pdf417Reuse = nullptr;
    /// The drawings this thread recorded, put down again where the same program comes back.
    PartDrawingMemo* drawingMemo = nullptr;
    /// Where data fields that print cut are counted; none: not reported.
    FieldCuts* fieldCuts = nullptr;
    /// Where barcodes with modules too narrow for the label printer are gathered; none: not
    /// reported.
    SmallModules* smallModules = nullptr;
    /// The page point that the drawing's (0, 0) stands for: barcodes lie on the page's dots. The
    /// print job draws on the page itself; the designer draws a label at its own corner.
    QPointF dotGridOrigin{};
    /// The job's 2D symbol images on the dot grid; none: one made for every symbol drawn.
    DotImages* dotImages = nullptr;
    /// Where every barcode drawn is read back; none: not verified.
    BarcodeVerification* verification = nullptr;
};

/// What an object routine needs for one label besides the object: the job, the surface, the
/// label's record and values, and what the label's objects share.
struct LabelObjectContext {
    const LabelJobContext& job;
    PrintSurface& surface;
    const PrintRecord& record;
    const LabelValues& values;
    QStringList& errors;  ///< the print error list
    /// The label's last 2D encode, reused by its siblings; none: 2D barcodes are not drawn.
    Pdf417Encoding* last2d = nullptr;
    /// The label's program files, read once and shared by its objects.
    ProgramFileCache* programs = nullptr;
    /// The label's 2D sets made on other threads (Pdf417Ahead); none: encoded on this one.
    Pdf417Sets* pdf417Sets = nullptr;
    /// The job's part drawing context; its program variables and figure count start afresh for
    /// every label.
    DrawingContext* drawing = nullptr;
    /// The label's part drawings drawn on another thread: put on the page in their turn. While
    /// they are being drawn (recording), the label's other objects are passed over.
    LabelDrawings* drawingsAhead = nullptr;
    bool inGroup = false;  ///< a group's member is being drawn
    /// What the label's 2D symbols put on the error list: the symbols of one set share their
    /// program, and a missing or oversized program is named once, not once per symbol.
    QStringList reported2dErrors = {};
};

/// Draws one compiled object of the label at page position (x, y) (twips, label origin applied).
/// Codes whose objects are not drawn yet draw nothing.
void drawLabelObject(const CompiledObject& object, double x, double y, LabelObjectContext& context);

/// The same for one object of label compiled on its own (the designer's way: one object drawn).
void drawLabelObject(const LabelDocument& label, const LabelObject& object, double x, double y,
                     LabelObjectContext& context);

/// The content of a linear barcode object ("BAR", or "BA6" when face6) from its "Tpe", "Itm" and
/// "Lim" attributes; nothing when the object draws no linear barcode.
std::optional<QString> linearBarcodeContent(const QString& tpe, const QString& itm,
                                            const QString& lim, bool face6,
                                            const PrintRecord& record, const LabelValues& values);

/// The content of a 2D barcode object: the program with the "Itm" items, "!" and (bit 32) the
/// program file's bytes, or "*%00" + list name + "^*". Empty when bit 32 finds no file.
QByteArray pdf417Content(const QString& tpe, int items, bool face6, const PrintRecord& record,
                         const LabelValues& values, const QByteArray& programFile);

/// Texts up to this many characters print as they are, whatever their width.
inline constexpr qsizetype kLongPrintedText = 4096;
/// The most characters of one text that a page is taken to be able to show.
inline constexpr qsizetype kMaxTextOnPaper = 1 << 16;

/// The part of a text that can show on paper of paperWidth twips (0: not known, taken as 1,000
/// inches) when printed at x with the given alignment, so that a long text costs what shows,
/// not what it holds. A text of kLongPrintedText characters or fewer is given back unchanged;
/// a longer one loses, by measuring pieces of doubling length from its start (or end), what lies
/// beyond the paper's edge with an inch to spare, at most kMaxTextOnPaper characters kept. A
/// centred text's width is measured in pieces, and it comes back as a left-aligned text whose
/// start is moved to *x.
QString textOnPaper(const QString& text, const SurfaceFont& font, TextAlign* align, double* x,
                    double paperWidth);

/// The text a data field object prints: the field cut from the right until it is narrower than
/// the object less 50 twips, measured in the object's font, size and weight; never more than
/// kMaxTextOnPaper characters of it.
QString fitFieldText(const QString& text, const QString& family, double size, bool bold,
                     double width);
/// The same with the font's metrics at hand.
QString fitFieldText(const QString& text, const QFontMetricsF& metrics, double width);

}  // namespace varnook
