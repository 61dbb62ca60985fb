/*
 * Draws the part drawings of coming labels on worker threads and puts them on the page later from
 * the job's thread. A worker walks the records, has the draw callback fill a LabelDrawings for
 * each label dealt to it and leaves the result in ready_; take hands it over and replayNext
 * repeats the calls on the real surface. CallRecorder stores each call with the style and
 * positions in force, and PartDrawingMemo holds recordings for programs that repeat. The job's
 * thread has to call take for its own labels too, because that moves the window the workers wait
 * on. mutex_ guards the state both sides share.
 */
#include "printing/PartDrawingsAhead.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "labeldoc/LabelDocument.h"
#include "printing/CompiledLabel.h"

namespace varnook {

namespace {

/// Sets a number a drawing set; a mark (NaN) leaves the surface's own.
void number(double& target, double value) {
    if (!std::isnan(value)) target = value;
}

}  // namespace

// ---- SurfaceState

SurfaceState SurfaceState::of(const PrintSurface& s) {
    SurfaceState state;
    state.style = SurfaceStyle::of(s);
    state.currentX = s.currentX;
    state.currentY = s.currentY;
    state.x1 = s.x1;
    state.y1 = s.y1;
    state.x2 = s.x2;
    state.y2 = s.y2;
    return state;
}

// Writes the marks of a default SurfaceState into the surface, so that of() later reads back a
// mark for whatever the drawing did not set. A field left out here would carry over from the
// previous recording, and the replay would put it on the page.
void SurfaceState::clear(PrintSurface& s) {
    const SurfaceState unset;
    s.font = unset.style.font;
    s.textColor = unset.style.textColor;
    s.currentX = unset.currentX;
    s.currentY = unset.currentY;
    s.textAlign = unset.style.textAlign;
    s.x1 = unset.x1;
    s.y1 = unset.y1;
    s.x2 = unset.x2;
    s.y2 = unset.y2;
    s.brushStyle = unset.style.brushStyle;
    s.penColor = unset.style.penColor;
    s.brushColor = unset.style.brushColor;
    s.penWidth = unset.style.penWidth;
}

void SurfaceState::applyTo(PrintSurface& s) const {
    style.applyTo(s);
    number(s.currentX, currentX);
    number(s.currentY, currentY);
    number(s.x1, x1);
    number(s.y1, y1);
    number(s.x2, x2);
    number(s.y2, y2);
}

// ---- SurfaceStyle

namespace {

/// Equal to the bit, so that a mark (NaN) equals itself.
bool sameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

/// Equal colours: the same spec and values, or both invalid.
bool sameColor(const QColor& a, const QColor& b) {
    return a == b || (!a.isValid() && !b.isValid());
}

}  // namespace

// The null test on the family is needed because Qt compares a null string equal to an empty one,
// and null is the mark for an unset name.
bool SurfaceStyle::isOn(const PrintSurface& s) const {
    return s.font.family == font.family && s.font.family.isNull() == font.family.isNull() &&
           sameBits(s.font.size, font.size) && s.font.bold == font.bold &&
           s.font.italic == font.italic && s.font.underline == font.underline &&
           sameColor(s.textColor, textColor) && s.textAlign == textAlign &&
           s.brushStyle == brushStyle && sameColor(s.penColor, penColor) &&
           sameColor(s.brushColor, brushColor) && sameBits(s.penWidth, penWidth);
}

SurfaceStyle SurfaceStyle::of(const PrintSurface& s) {
    SurfaceStyle style;
    style.font = s.font;
    style.textColor = s.textColor;
    style.textAlign = s.textAlign;
    style.brushStyle = s.brushStyle;
    style.penColor = s.penColor;
    style.brushColor = s.brushColor;
    style.penWidth = s.penWidth;
    return style;
}

void SurfaceStyle::applyTo(PrintSurface& s) const {
    const auto color = [](QColor& target, const QColor& value) {
        if (value.isValid()) target = value;
    };
    // The size stands for the whole font: once it is a number, family, bold, italic and underline
    // are copied with it; while it is NaN the surface keeps its font.
    if (!std::isnan(font.size)) s.font = font;
    color(s.textColor, textColor);
    if (textAlign != static_cast<TextAlign>(0xFF)) s.textAlign = textAlign;
    if (brushStyle != static_cast<BrushStyle>(0xFF)) s.brushStyle = brushStyle;
    color(s.penColor, penColor);
    color(s.brushColor, brushColor);
    if (!std::isnan(penWidth)) s.penWidth = penWidth;
}

// ---- CallRecorder

void CallRecorder::begin() {
    // lastStyle_ may stay stale here: the new drawing has no styles yet, and add tests for that
    // before it looks at lastStyle_.
    drawing_ = AheadDrawing();
    SurfaceState::clear(*this);
}

AheadDrawing CallRecorder::take() {
    // The end state comes from the recorder's own fields, so take must run before the next begin
    // clears them. Error lines, variables, the figure count and cutShort are not filled in here.
    AheadDrawing d = std::move(drawing_);
    drawing_ = AheadDrawing();
    d.end = SurfaceState::of(*this);
    return d;
}

SurfaceCall& CallRecorder::add(SurfaceCall::Kind kind, std::uint32_t item) {
    // Styles change seldom within a drawing: a call names the last one unless it changed.
    std::vector<SurfaceStyle>& styles = drawing_.styles;
    // Only the last style is compared, so calls in styles A, A, B, A store A, B, A and get the
    // indices 0, 0, 1, 2.
    if (styles.empty() || !lastStyle_.isOn(*this)) {
        lastStyle_ = SurfaceStyle::of(*this);
        styles.push_back(lastStyle_);
    }
    SurfaceCall& call = drawing_.calls.emplace_back();
    call.kind = kind;
    call.style = static_cast<std::uint32_t>(styles.size() - 1);
    call.item = item;
    call.currentX = currentX;
    call.currentY = currentY;
    call.x1 = x1;
    call.y1 = y1;
    call.x2 = x2;
    call.y2 = y2;
    return call;
}

namespace {

template <typename T>
std::uint32_t indexOfNew(std::vector<T>& table) {
    // The new entry must already be in the table: on an empty one, size() - 1 would wrap around to
    // the largest value.
    return static_cast<std::uint32_t>(table.size() - 1);
}

}  // namespace

void CallRecorder::printText(const QString& text) {
    drawing_.texts.push_back(text);
    add(SurfaceCall::Kind::Text, indexOfNew(drawing_.texts));
}

void CallRecorder::drawFigure(Figure figure) {
    add(SurfaceCall::Kind::Figure).figure = figure;
}

void CallRecorder::drawPolyline(const QString& points) {
    drawing_.texts.push_back(points);
    add(SurfaceCall::Kind::PolylineText, indexOfNew(drawing_.texts));
}

void CallRecorder::drawPolyline(const QPolygonF& points) {
    drawing_.polylines.push_back(points);
    add(SurfaceCall::Kind::Polyline, indexOfNew(drawing_.polylines));
}

void CallRecorder::fillPath(const QPainterPath& path, const QColor& color) {
    drawing_.paths.emplace_back(path, color);
    add(SurfaceCall::Kind::Path, indexOfNew(drawing_.paths));
}

void CallRecorder::drawPicture(std::shared_ptr<const QImage> picture) {
    drawing_.pictures.push_back(std::move(picture));
    add(SurfaceCall::Kind::Picture, indexOfNew(drawing_.pictures));
}

// ---- LabelDrawings

bool LabelDrawings::replayNext(PrintSurface& surface, QStringList& errors,
                               DrawingContext& drawing) {
    // The n-th request gets the n-th recording, so the page must ask in the order in which the
    // drawings were recorded.
    if (replayed >= drawings.size()) return false;
    replayDrawing(drawings[replayed++], surface, errors, drawing);
    return true;
}

void replayDrawing(const AheadDrawing& d, PrintSurface& surface, QStringList& errors,
                   DrawingContext& drawing) {
    // No surface call changes the surface's style, so a style is set again only when it changes.
    std::uint32_t style = std::numeric_limits<std::uint32_t>::max();
    for (const SurfaceCall& call : d.calls) {
        // The starting value matches no index, so the first call sets its style in any case.
        if (call.style != style) {
            style = call.style;
            d.styles[style].applyTo(surface);
        }
        number(surface.currentX, call.currentX);
        number(surface.currentY, call.currentY);
        number(surface.x1, call.x1);
        number(surface.y1, call.y1);
        number(surface.x2, call.x2);
        number(surface.y2, call.y2);
        switch (call.kind) {
            case SurfaceCall::Kind::Text:
                surface.printText(d.texts[call.item]);
                break;
            case SurfaceCall::Kind::Figure:
                surface.drawFigure(call.figure);
                break;
            case SurfaceCall::Kind::PolylineText:
                surface.drawPolyline(d.texts[call.item]);
                break;
            case SurfaceCall::Kind::Polyline:
                surface.drawPolyline(d.polylines[call.item]);
                break;
            case SurfaceCall::Kind::Path:
                surface.fillPath(d.paths[call.item].first, d.paths[call.item].second);
                break;
            case SurfaceCall::Kind::Picture:
                surface.drawPicture(d.pictures[call.item]);
                break;
        }
    }
    // Objects drawn later inherit what the drawing set after its last call, so the end state is
    // applied even when there were no calls.
    d.end.applyTo(surface);
    errors += d.errors;
    // This overwrites the whole set of variables, not just those the drawing changed.
    drawing.programVariables = d.variables;
    drawing.addFigures(d.figures);
}

size_t recordedBytes(const AheadDrawing& d) {
    // Vectors count by capacity, which is what they hold, not by size. A picture counts as its
    // pointer alone, without the pixels.
    size_t bytes =
        sizeof(AheadDrawing) + d.calls.capacity() * sizeof(SurfaceCall) +
        d.styles.capacity() * sizeof(SurfaceStyle) + d.texts.capacity() * sizeof(QString) +
        d.polylines.capacity() * sizeof(QPolygonF) + d.paths.capacity() * sizeof(d.paths.front()) +
        d.pictures.capacity() * sizeof(d.pictures.front());
    for (const SurfaceStyle& style : d.styles)
        bytes += static_cast<size_t>(style.font.family.size()) * sizeof(QChar);
    for (const QString& text : d.texts) bytes += static_cast<size_t>(text.size()) * sizeof(QChar);
    for (const QPolygonF& points : d.polylines)
        bytes += static_cast<size_t>(points.size()) * sizeof(QPointF);
    for (const auto& path : d.paths)
        bytes += static_cast<size_t>(path.first.elementCount()) * sizeof(QPainterPath::Element);
    for (const QString& e : d.errors) bytes += static_cast<size_t>(e.size()) * sizeof(QChar);
    return bytes;
}

// ---- PartDrawingMemo

const AheadDrawing* PartDrawingMemo::find(const PartDrawingKey& key, int figuresLeft) {
    // A recording that attempted 900 figures is passed over when 500 are left, since drawing it
    // afresh would meet the limit. The pointer returned points into kept_, so it must be used
    // before a later keep drops that entry. A hit does not make an entry younger.
    for (const Kept& k : kept_) {
        if (k.drawing.figures <= figuresLeft && k.key == key) {
            ++hits_;
            return &k.drawing;
        }
    }
    return nullptr;
}

bool PartDrawingMemo::worthKeeping(const PartDrawingKey& key) {
    // The program is compared with the one from the previous call, content included. For programs
    // A, A, B, A the answers are false, true, false, false.
    const bool again = !key.path.isEmpty() && key.path == lastPath_ && key.bytes == lastBytes_;
    lastPath_ = key.path;
    lastBytes_ = key.bytes;
    return again;
}

void PartDrawingMemo::keep(PartDrawingKey key, AheadDrawing drawing) {
    if (drawing.cutShort) return;
    const size_t bytes =
        recordedBytes(drawing) + static_cast<size_t>(key.bytes.size()) +
        static_cast<size_t>(key.name.size() + key.path.size() + key.error.size()) * sizeof(QChar);
    // With kBytes at 64 MiB, a drawing and its key may take 16 MiB at most.
    if (bytes > kBytes / 4) return;
    kept_.push_back({std::move(key), std::move(drawing), bytes});
    bytes_ += bytes;
    // The newest entry survives this loop: alone it is within both bounds, so front() is not
    // reached on an empty queue.
    while (kept_.size() > kDrawings || bytes_ > kBytes) {
        bytes_ -= kept_.front().bytes;
        kept_.pop_front();
    }
}

// ---- PartDrawingsAhead

PartDrawingsAhead::PartDrawingsAhead(const GatherInput& gather, int labels, int placesPerSheet,
                                     int threads, DrawLabel draw)
    : draw_(std::move(draw)),
      places_(std::max(1, placesPerSheet)),
      drawnUpTo_(
          static_cast<size_t>(std::max(1, places_ > 1 ? std::min(threads, places_ - 1) : threads)),
          -1) {
    // The workers start only here, when the other members are set up. drawnUpTo_ keeps its size
    // from now on, so threadOf can read that size without the lock.
    try {
        for (int t = 0; t < static_cast<int>(drawnUpTo_.size()); ++t)
            threads_.emplace_back([this, gather, labels, t] { run(gather, labels, t); });
    } catch (...) {
        // Fewer threads than asked: the job's thread draws the labels of those that are missing.
        if (threads_.empty()) throw;
        // Labels stay dealt out by the size of drawnUpTo_, not by the threads that started.
        // Marking a missing thread as done up to labels makes take return nothing for its share
        // instead of waiting forever. The lock is needed because the started threads are already
        // running.
        std::lock_guard lock(mutex_);
        for (size_t t = threads_.size(); t < drawnUpTo_.size(); ++t) drawnUpTo_[t] = labels;
    }
}

PartDrawingsAhead::~PartDrawingsAhead() {
    {
        // Setting the flag under the lock keeps a worker from missing it between testing its
        // condition and going to sleep. A worker in the middle of a label finishes that label
        // before it sees the flag.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    for (std::thread& t : threads_) t.join();
}

int PartDrawingsAhead::threadsFor(int cores) {
    // For example, 2 cores give 1 thread, 5 give 3 and 16 give 4.
    return std::clamp(cores - 2, 1, 4);
}

int PartDrawingsAhead::threadOf(int label) const {
    // The job's thread counts as one more drawer. With 3 threads and 6 places, n is 4: label 8 is
    // on place 2 and goes to thread 1, while label 10 is on place 4 and falls to the job, as -1.
    const int n = static_cast<int>(drawnUpTo_.size()) + 1;
    const int place = places_ > 1 ? label % places_ : label;
    return place % n - 1;
}

void PartDrawingsAhead::run(GatherInput gather, int labels, int thread) {
    // A reader of its own: records come in the job's order, and the machine field coder counts
    // through every one of them.
    PrintRecordReader records(gather);
    PrintRecord record;
    const auto t = static_cast<size_t>(thread);
    for (int j = 0; j < labels; ++j) {
        // When the records end early, the code after the loop marks the rest as done, so the job
        // does not wait for labels that will not come.
        if (!records.next(record)) break;
        if (threadOf(j) != thread) continue;  // the job's thread or another draws these
        {
            std::unique_lock lock(mutex_);
            // Past the memory bound a thread still draws a label that the job needs before every
            // waiting one, so the threads never wait for each other's labels to be taken.
            changed_.wait(lock, [&] {
                // With the job at label 4, a thread may start label 12 but waits with 13. Over the
                // memory bound with 5 and 7 waiting, label 3 still goes ahead and label 9 waits.
                return stopping_ || (j <= jobLabel_ + kWindow &&
                                     (ready_.empty() || waitingBytes_ <= kWaitingBytes ||
                                      ready_.begin()->first > j));
            });
            if (stopping_) break;
            drawnUpTo_[t] = j - 1;
        }
        LabelDrawings drawn;
        bool ok = true;
        size_t bytes = 0;
        try {
            // The drawing runs without the lock, so other threads and the job carry on meanwhile.
            draw_(record, j, thread, drawn);
            for (const AheadDrawing& d : drawn.drawings) bytes += recordedBytes(d);
        } catch (...) {
            ok = false;  // the job's thread draws it, and whatever of this thread's follows, itself
        }
        {
            // The result and the progress mark change under one lock. Otherwise take could see the
            // label as done before it is in ready_ and draw it a second time.
            std::lock_guard lock(mutex_);
            if (ok) {
                drawn.bytes = bytes;
                waitingBytes_ += bytes;
                ready_.emplace(j, std::move(drawn));
            }
            // Label indexes end at labels - 1, so the value labels covers all that remain after a
            // failure. Drawings already in ready_ can still be taken.
            drawnUpTo_[t] = ok ? j : labels;
        }
        changed_.notify_all();
        if (!ok) return;
    }
    {
        std::lock_guard lock(mutex_);
        drawnUpTo_[t] = labels;
    }
    changed_.notify_all();
}

std::optional<LabelDrawings> PartDrawingsAhead::take(int label) {
    std::unique_lock lock(mutex_);
    // Moving the window and waking the threads must come before the wait below: the thread that
    // owes this label may itself be asleep until the window reaches it.
    jobLabel_ = label;
    changed_.notify_all();
    const int thread = threadOf(label);
    if (thread < 0) return std::nullopt;
    const auto t = static_cast<size_t>(thread);
    // The second condition ends the wait when the thread failed, stopped or was never started; the
    // label is then missing from ready_ and the caller gets nothing.
    changed_.wait(lock, [&] { return ready_.count(label) > 0 || drawnUpTo_[t] >= label; });
    const auto it = ready_.find(label);
    if (it == ready_.end()) return std::nullopt;
    LabelDrawings drawn = std::move(it->second);
    ready_.erase(it);
    // Giving the bytes back may bring the total under the bound, so the threads waiting for memory
    // are woken again.
    waitingBytes_ -= drawn.bytes;
    changed_.notify_all();
    return drawn;
}

bool hasPartDrawings(const LabelDocument& label) {
    for (const LabelObject& o : label.objects())
        if (objectCodeOf(o.name) == ObjectCode::PartDrawing) return true;
    return false;
}

}  // namespace varnook
