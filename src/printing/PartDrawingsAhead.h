#pragma once

#include <QStringList>
#include <array>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "cnc/DrawingContext.h"
#include "printing/PrintRecords.h"
#include "printing/ProgramFiles.h"
#include "surface/PrintSurface.h"

namespace varnook {

/// The part of the surface state a drawing sets seldom: font, colours, alignment, brush and pen.
/// Unset fields hold marks, as in SurfaceState; equal styles (NaN equal to NaN) are kept once.
struct SurfaceStyle {
    SurfaceFont font{QString(), std::numeric_limits<double>::quiet_NaN()};
    QColor textColor;
    TextAlign textAlign = static_cast<TextAlign>(0xFF);
    BrushStyle brushStyle = static_cast<BrushStyle>(0xFF);
    QColor penColor;
    QColor brushColor;
    double penWidth = std::numeric_limits<double>::quiet_NaN();

    /// Whether a surface's style fields hold this style, to the bit.
    bool isOn(const PrintSurface& s) const;
    static SurfaceStyle of(const PrintSurface& s);
    /// Sets the fields this style holds on a surface; unset ones stay as they are there.
    void applyTo(PrintSurface& s) const;
};

/// The surface state a drawing call reads. A field a drawing never set holds a mark (NaN, an
/// invalid colour, an unknown enumerator), so that a replay leaves the page's own value there:
/// a part drawing inherits pen and colours from the objects drawn before it.
struct SurfaceState {
    SurfaceStyle style;
    double currentX = std::numeric_limits<double>::quiet_NaN();
    double currentY = std::numeric_limits<double>::quiet_NaN();
    double x1 = std::numeric_limits<double>::quiet_NaN();
    double y1 = std::numeric_limits<double>::quiet_NaN();
    double x2 = std::numeric_limits<double>::quiet_NaN();
    double y2 = std::numeric_limits<double>::quiet_NaN();

    static SurfaceState of(const PrintSurface& s);
    /// Marks every field unset on a surface.
    static void clear(PrintSurface& s);
    /// Sets the fields this state holds on a surface; unset ones stay as they are there.
    void applyTo(PrintSurface& s) const;
};

/// One call a part drawing made on its surface: what it was, the style it read (an index into
/// its drawing's styles), the positions it read (NaN where unset) and its text, points, path or
/// picture (an index into the drawing's table of that kind). Small and without members of its
/// own to free: a drawing makes thousands of them.
struct SurfaceCall {
    enum class Kind : std::uint8_t { Text, Figure, PolylineText, Polyline, Path, Picture };
    Kind kind = Kind::Figure;
    Figure figure = Figure::Line;
    std::uint32_t style = 0;  ///< AheadDrawing::styles
    std::uint32_t item = 0;   ///< texts (Text, PolylineText), polylines, paths or pictures
    double currentX = std::numeric_limits<double>::quiet_NaN();
    double currentY = std::numeric_limits<double>::quiet_NaN();
    double x1 = std::numeric_limits<double>::quiet_NaN();
    double y1 = std::numeric_limits<double>::quiet_NaN();
    double x2 = std::numeric_limits<double>::quiet_NaN();
    double y2 = std::numeric_limits<double>::quiet_NaN();
};

/// A part drawing drawn on another thread: its surface calls, error lines and the program
/// variables it left, put on the page in its place among the label's objects.
struct AheadDrawing {
    std::vector<SurfaceCall> calls;
    std::vector<SurfaceStyle> styles;  ///< the calls' styles, each once
    std::vector<QString> texts;
    std::vector<QPolygonF> polylines;
    std::vector<std::pair<QPainterPath, QColor>> paths;
    std::vector<std::shared_ptr<const QImage>> pictures;
    SurfaceState end;  ///< what the drawing left set after its last call
    QStringList errors;
    std::array<float, DrawingContext::kVariables> variables{};
    int figures = 0;        ///< figures it attempted, which count towards its label's limit
    bool cutShort = false;  ///< it met the label's limit: what it drew depends on what was left
};

/// Memory a recorded drawing holds, near enough: its calls with their texts and points.
size_t recordedBytes(const AheadDrawing& drawing);

/// Puts a recorded drawing on a surface: its calls, error lines and the program variables it
/// left; its figures count on the context's label.
void replayDrawing(const AheadDrawing& drawing, PrintSurface& surface, QStringList& errors,
                   DrawingContext& context);

/// Everything a part drawing depends on that can change from label to label: equal keys draw
/// equal calls. The place is part of it, so a drawing put down again is exact to the last bit.
struct PartDrawingKey {
    double x = 0, y = 0, width = 0, height = 0;
    bool face6 = false;
    QString name;
    bool mirrored = false;
    float length = 0, partWidth = 0;
    QString edging;
    std::array<float, DrawingContext::kVariables> variables{};
    QString path;  ///< the file found, if any
    bool refused = false;
    QString error;
    QByteArray bytes;  ///< the file's content as read for this label
    bool operator==(const PartDrawingKey& other) const = default;
};

/// Drawings a thread has recorded, to put down again when the same program comes to the same
/// place: a batch of equal parts draws its program once for each place on the sheet, not once a
/// label. Only a program that drew just before is kept, so a job of different programs records
/// nothing. Bounded in number and in memory: the oldest go first, and a drawing too large for a
/// quarter of the memory is never kept (it is drawn where it comes).
class PartDrawingMemo {
public:
    /// A drawing kept for the key that attempts no more than figuresLeft figures, or null.
    const AheadDrawing* find(const PartDrawingKey& key,
                             int figuresLeft = DrawingContext::kFiguresPerLabel);
    /// Drawings found so far.
    int hits() const { return hits_; }
    /// Whether a drawing of the key's program is worth recording; remembers the program.
    bool worthKeeping(const PartDrawingKey& key);
    /// Keeps a drawing, unless it was cut short.
    void keep(PartDrawingKey key, AheadDrawing drawing);

    static constexpr size_t kDrawings = 48;
    /// Memory the kept drawings and their keys (the program's bytes) may hold together.
    static constexpr size_t kBytes = size_t{64} << 20;
    /// Memory the kept drawings hold now.
    size_t bytes() const { return bytes_; }
    size_t size() const { return kept_.size(); }

private:
    struct Kept {
        PartDrawingKey key;
        AheadDrawing drawing;
        size_t bytes = 0;
    };
    std::deque<Kept> kept_;
    size_t bytes_ = 0;
    QString lastPath_;
    QByteArray lastBytes_;
    int hits_ = 0;
};

/// One label's part drawings in the order its objects draw them, and the program files they
/// read, which the label's other objects (cup tables, 2D barcodes) then share.
struct LabelDrawings {
    std::vector<AheadDrawing> drawings;
    std::optional<ProgramFileCache> programs;
    size_t replayed = 0;                     ///< drawings put on the page so far
    size_t bytes = 0;                        ///< what the drawings hold, while they wait
    class CallRecorder* recorder = nullptr;  ///< the surface they are drawn on, while they are

    /// Puts the next drawing on a surface: its calls, errors and program variables. False when
    /// there is none left (the label drew differently ahead; the caller then draws it itself).
    bool replayNext(PrintSurface& surface, QStringList& errors, DrawingContext& drawing);
};

/// A surface that records the calls a part drawing makes, for LabelDrawings.
class CallRecorder : public PrintSurface {
public:
    void setPaperSize(QSizeF) override {}
    void startDoc() override {}
    void newPage() override {}
    void endDoc() override {}
    void abortDoc() override {}
    int errorCode() const override { return kSurfaceOk; }
    void printText(const QString& text) override;
    void drawFigure(Figure figure) override;
    void drawPolyline(const QString& points) override;
    void drawPolyline(const QPolygonF& points) override;
    void fillPath(const QPainterPath& path, const QColor& color) override;
    void drawPicture(std::shared_ptr<const QImage> picture) override;

    /// Starts a drawing: every field unset, no calls.
    void begin();
    /// The calls since begin, and the state left.
    AheadDrawing take();

private:
    SurfaceCall& add(SurfaceCall::Kind kind, std::uint32_t item = 0);
    AheadDrawing drawing_;
    SurfaceStyle lastStyle_;  ///< the style of drawing_.styles.back(), when there is one
};

/// Draws the part drawings of the labels ahead on threads of their own while the job's thread
/// draws the rest and everything else: reading CNC programs is most of the time of a label with
/// drawings. The sheet's places are dealt out: with n threads, place p (label j % placesPerSheet)
/// is the job's when p % (n + 1) is 0, else thread p % (n + 1) - 1 draws it, so each thread meets
/// the same places again and its recordings of equal parts are put down again there; one place a
/// sheet deals the labels out the same way. At most placesPerSheet - 1 threads. They keep at most
/// a few labels ahead of the job.
class PartDrawingsAhead {
public:
    /// Draws one label's drawings (record, label index from 0) into out on thread `thread`
    /// (from 0), which has its own context; runs on that thread.
    using DrawLabel =
        std::function<void(const PrintRecord& record, int label, int thread, LabelDrawings& out)>;

    PartDrawingsAhead(const GatherInput& gather, int labels, int placesPerSheet, int threads,
                      DrawLabel draw);
    ~PartDrawingsAhead();
    PartDrawingsAhead(const PartDrawingsAhead&) = delete;
    PartDrawingsAhead& operator=(const PartDrawingsAhead&) = delete;

    /// Label j's drawings when a thread draws them (waiting for them), or nothing when the
    /// job's thread draws them itself. Labels are taken in order.
    std::optional<LabelDrawings> take(int label);
    /// The threads drawing ahead.
    int threads() const { return static_cast<int>(threads_.size()); }

    /// Threads for a machine: one a core beside the job's and the writer's, one at least, four at
    /// most.
    static int threadsFor(int cores);

    /// Labels a label with part drawings can be ahead of the job.
    static constexpr int kWindow = 8;
    /// Memory the drawings waiting for the job's thread may hold before the threads wait too
    /// (one label may always wait, however large).
    static constexpr size_t kWaitingBytes = size_t{128} << 20;

private:
    void run(GatherInput gather, int labels, int thread);
    /// The thread that draws a label, or -1 for the job's.
    int threadOf(int label) const;

    DrawLabel draw_;
    int places_ = 1;  ///< labels a sheet
    std::mutex mutex_;
    std::condition_variable changed_;
    std::map<int, LabelDrawings> ready_;
    int jobLabel_ = 0;            ///< the label the job's thread is at
    std::vector<int> drawnUpTo_;  ///< per thread: its labels up to here are drawn, or will never be
    size_t waitingBytes_ = 0;     ///< what the drawings in ready_ hold
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

/// Whether a label has part drawings ("ICN", "IC6" objects).
bool hasPartDrawings(const class LabelDocument& label);

}  // namespace varnook
