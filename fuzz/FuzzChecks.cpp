/*
 * Feeds arbitrary bytes to the program's readers and turns a broken property into a sentence for
 * the caller. The properties are of three kinds: what is written reads back the same, two routes
 * to one result agree, and output stays within its bounds. Calls cast to void are made for the
 * work behind them, where the sanitizers can see a bad access. Readers and surfaces are built
 * afresh for an input, and the settings file, the one thing kept on disk, is overwritten.
 * SettingsSnapshot and DigestSurface reduce settings and drawings to something cheap to compare.
 */
#include "FuzzChecks.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <QFile>
#include <QRegularExpression>
#include <cmath>
#include <cstring>
#include <ctime>

#include "barcode/Pdf417.h"
#include "barcode/Pdf417Encoder.h"
#include "barcode/ZintSymbol.h"
#include "base/ProfileFile.h"
#include "base/Settings.h"
#include "base/TextCodec.h"
#include "cnc/CupTable.h"
#include "cnc/ExpressionEvaluator.h"
#include "cnc/GcodeReader.h"
#include "cnc/TcnReader.h"
#include "labeldoc/AttributeText.h"
#include "labeldoc/LabelFile.h"
#include "labeldoc/LabelSettings.h"
#include "partdata/PartListLoader.h"
#include "sawfeed/FeedEngine.h"
#include "sawfeed/LabelPrinterJob.h"
#include "sawfeed/RecordSplitter.h"
#include "surface/PageDocument.h"

namespace varnook::fuzz {

// Both loaders get the same bytes, whichever format they resemble. There is no property to compare
// here, so the text returned is empty in every case and only a crash or a sanitizer report can
// fail the input.
QString checkPartLists(const QByteArray& bytes) {
    const PartListResult csv = parseCustomCsv(bytes);
    if (csv.ok()) {
        (void)csv.table.columnWidths();
        // At most four rows are split into fields, which bounds this step however many rows the
        // input makes.
        for (int r = 0; r < csv.table.rowCount() && r < 4; ++r) (void)csv.table.fields(r);
    }
    const PartListResult saw = parsePxout(bytes, QStringLiteral("fuzz"));
    if (saw.ok()) {
        for (int r = 0; r < saw.table.rowCount() && r < 4; ++r) (void)saw.table.fields(r);
    }
    return {};
}

QString checkLabelFile(const QByteArray& bytes) {
    const LabelFileResult read = parseLabelFile(bytes, QStringLiteral("fuzz.lbl"));
    if (!read.ok()) {
        // A refusal is a valid outcome, but its message must name the file that was passed in.
        if (!read.error.contains(QLatin1String("fuzz.lbl")))
            return QStringLiteral("message without the file name: ") + read.error;
        return {};
    }
    const LabelDocument& doc = read.document;
    (void)readLabelSettings(doc);
    // The attribute names are fixed and asked of every object, so the lookups also run on objects
    // that lack them.
    for (const LabelObject& o : doc.objects()) {
        (void)doc.attribString(o.name, QStringLiteral("Font"));
        (void)doc.attribValue(o.name, QStringLiteral("FontSize"));
        (void)doc.readLabelAttribute(o.name, QStringLiteral("Tpe"));
        (void)unquoted(doc.attribString(o.name, QStringLiteral("FontName")));
        (void)mergeAttributes(o.attributes, QStringLiteral("Tpe=1;Itm;X="));
        (void)stringToArray(o.data, QStringLiteral("|"));
    }
    // The two parsed documents are compared, not the bytes, so the writer is free to lay the text
    // out differently from the input.
    const QByteArray written = labelFileBytes(doc);
    const LabelFileResult again = parseLabelFile(written, QStringLiteral("fuzz.lbl"));
    if (!again.ok()) return QStringLiteral("a written label does not read back: ") + again.error;
    if (!again.document.sameContent(doc))
        return QStringLiteral("a written label reads back changed");
    return {};
}

namespace {

/// What the program reads from a settings file at start and when printing. Every read loads the
/// file again, so the check keeps to a few sections to keep the fuzzer fast.
struct SettingsSnapshot {
    Preferences prefs;
    QStringList fieldSetNames;
    // Stays as constructed when the file names no field sets.
    FieldSetSettings firstSet;
    CncFolderSettings folders;

    static SettingsSnapshot of(const Settings& s) {
        SettingsSnapshot snap;
        snap.prefs = s.preferences();
        snap.fieldSetNames = s.fieldSetNames();
        // front() on an empty list is undefined, hence the test before it.
        if (!snap.fieldSetNames.isEmpty()) snap.firstSet = s.fieldSet(snap.fieldSetNames.front());
        snap.folders = s.cncFolders();
        return snap;
    }

    /// The first difference, or an empty text.
    QString differenceFrom(const SettingsSnapshot& o) const {
        // A setting takes part in the check only if it is compared here; adding a field to the
        // snapshot alone changes nothing.
        if (prefs.drillSize != o.prefs.drillSize || prefs.ecl != o.prefs.ecl ||
            prefs.header != o.prefs.header || prefs.pdfDpi != o.prefs.pdfDpi ||
            prefs.cupMode != o.prefs.cupMode || prefs.maxZoom != o.prefs.maxZoom)
            return QStringLiteral("preferences");
        // Compared before the first set, because that set was looked up by the first name: with
        // different names the two sets would not be the same set at all.
        if (fieldSetNames != o.fieldSetNames) return QStringLiteral("field set names");
        if (firstSet.fieldNames != o.firstSet.fieldNames ||
            firstSet.keyFields != o.firstSet.keyFields)
            return QStringLiteral("field set");
        if (folders.paths != o.folders.paths || folders.index != o.folders.index)
            return QStringLiteral("CNC folders");
        return {};
    }
};

/// Dates a file back a minute. The settings reader keeps a file's lines only once the file has
/// stood still for a moment; without this every key read would read the file again and the
/// fuzzer would run a hundred inputs a second.
void settle(const QString& path) {
    // The first entry is the access time, which UTIME_OMIT leaves alone; the second is the
    // modification time, set to 60 seconds before now.
    struct timespec times[2] = {{0, UTIME_OMIT}, {::time(nullptr) - 60, 0}};
    ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0);
}

}  // namespace

// The order matters: write the bytes, back-date the file, take a snapshot, write one key,
// back-date again, then compare. The file at path is replaced, so two checks must not share a path
// at the same time.
QString checkSettingsFile(const QByteArray& bytes, const QString& path) {
    {
        // The inner scope closes the file before it is back-dated. Bytes still buffered would
        // otherwise reach the disk later, giving it a new modification time and leaving the reader
        // with a short file.
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            out.write(bytes) != bytes.size())
            return QStringLiteral("cannot write %1").arg(path);
    }
    settle(path);
    ProfileFile file(path);
    const Settings settings(file);
    // The same Settings object is read before and after the key is written, so lines kept from
    // before the write would show up as a failure below.
    const SettingsSnapshot before = SettingsSnapshot::of(settings);
    (void)settings.pageLayouts();
    (void)settings.machineFieldFlag(QStringLiteral("SFN"));

    // A key the program writes must read back, and leave everything else as it read.
    const QString value = QStringLiteral("C:\\Shop\\Labels ; x=1");
    // The value holds a backslash, spaces, a semicolon and an equals sign, characters that an INI
    // reader could take for syntax.
    if (!file.write(QStringLiteral("Label"), QStringLiteral("LastLabelLayoutPath"), value))
        return QStringLiteral("cannot write a key");
    // Writing the key gave the file a fresh modification time, so it has to be dated back once
    // more.
    settle(path);
    if (settings.lastLabelLayoutPath() != value)
        return QStringLiteral("a written key reads back as \"%1\"")
            .arg(settings.lastLabelLayoutPath());
    // The snapshot does not hold the layout path just written, so any difference is a side effect
    // on another key.
    const QString changed = SettingsSnapshot::of(settings).differenceFrom(before);
    if (!changed.isEmpty()) return QStringLiteral("writing one key changed the %1").arg(changed);
    return {};
}

QString checkExpression(const QByteArray& bytes) {
    QString text = QString::fromUtf8(bytes);
    const Evaluation e = evaluateExpression(text);
    // An expression the evaluator refuses has no value to check.
    if (e.status != EvaluationStatus::Ok) return {};
    if (!std::isfinite(e.value)) return QStringLiteral("a value that is not finite");
    // The evaluator writes every intermediate result as text; its own text reads back unchanged.
    const QString written = evaluatorNumberText(e.value);
    // The evaluator gets a copy, so that the text compared below stays as it was whatever happens
    // to the argument.
    QString again = written;
    const Evaluation back = evaluateExpression(again);
    // Texts are compared instead of doubles, so digits that the number format drops do not count
    // as a difference.
    if (back.status != EvaluationStatus::Ok || evaluatorNumberText(back.value) != written)
        return QStringLiteral("the result %1 reads back as %2")
            .arg(written, evaluatorNumberText(back.value));
    return {};
}

// Works in three stages: cutting the bytes whole and in pieces and comparing the records, reducing
// text to field data, and balancing what the engine hands out against what a splitter cuts.
QString checkSawFeed(const QByteArray& bytes) {
    // A small tail limit, so that inputs of a few KB reach it.
    constexpr qsizetype kLimit = 256;
    // Feeds the input in steps of piece bytes and returns the records with the last broken
    // property seen. The errors go out through the parameter, so that the two runs can be
    // compared.
    const auto split = [&](qsizetype piece, QStringList& errors) {
        RecordSplitter s(kLimit);
        std::vector<SplitRecord> out;
        QString broken;
        for (qsizetype at = 0; at < bytes.size(); at += piece) {
            s.append(bytes.mid(at, piece), 0);
            // Tested after every append, since a tail that grew too long in between might be gone
            // by the end.
            if (s.tailSize() > kLimit)
                broken = QStringLiteral("a tail of %1 bytes").arg(s.tailSize());
            for (SplitRecord& r : s.takeRecords()) out.push_back(std::move(r));
        }
        // All bytes arrived at time 0, so polling at quietMs() stands for a full quiet period,
        // after which the remaining tail must have been cut or dropped.
        s.poll(s.quietMs());
        for (SplitRecord& r : s.takeRecords()) out.push_back(std::move(r));
        errors = s.takeErrors();
        if (s.hasTail()) broken = QStringLiteral("a tail left after the wait");
        return std::make_pair(out, broken);
    };
    QStringList errorsWhole, errorsPieces;
    // The step is the whole input. The lower bound of 1 keeps it positive for an empty input, for
    // which the loop does not run.
    const auto [whole, brokenWhole] = split(std::max<qsizetype>(bytes.size(), 1), errorsWhole);
    // The step is 1 to 7 bytes, taken from the input's length so that a replay cuts the same way:
    // 10 bytes give 1 + 3 = 4, hence pieces of 4, 4 and 2.
    const auto [pieces, brokenPieces] = split(1 + bytes.size() % 7, errorsPieces);
    if (!brokenWhole.isEmpty()) return brokenWhole;
    if (!brokenPieces.isEmpty()) return brokenPieces;
    // This must come before the loop, which indexes both lists with one counter.
    if (whole.size() != pieces.size() || errorsWhole != errorsPieces)
        return QStringLiteral("%1 records whole, %2 in pieces")
            .arg(whole.size())
            .arg(pieces.size());
    for (size_t i = 0; i < whole.size(); ++i) {
        const SplitRecord& r = whole[i];
        if (r.text != pieces[i].text || r.labelJob != pieces[i].labelJob)
            return QStringLiteral("record %1 differs when the bytes come in pieces").arg(i + 1);
        if (!r.labelJob &&
            (r.text.contains(QLatin1Char('\r')) || r.text.contains(QLatin1Char('\n'))))
            return QStringLiteral("a record holds a line end");
        if (r.labelJob && !r.text.startsWith(QLatin1String("^XA")))
            return QStringLiteral("a label-printer job without its ^XA");
        if (r.labelJob && !r.text.endsWith(QLatin1String("^XZ")))
            return QStringLiteral("a label-printer job without its ^XZ");
        if (!r.labelJob && r.text.contains(QLatin1String("^XA")))
            return QStringLiteral("an ordinary record holds ^XA");
        if (r.labelJob) {
            // Every line after the first is a label-printer command or blank.
            const QStringList lines = r.text.split(QRegularExpression(QStringLiteral("[\r\n]")));
            // Starts at 1 because the first line was already shown to begin with ^XA. Splitting at
            // both CR and LF leaves an empty line inside a CR LF pair, which passes as blank.
            for (qsizetype i = 1; i < lines.size(); ++i) {
                qsizetype k = 0;
                while (k < lines[i].size() &&
                       (lines[i][k] == QLatin1Char(' ') || lines[i][k] == QLatin1Char('\t') ||
                        lines[i][k] == QChar(0)))
                    ++k;
                // k has skipped spaces, tabs and NULs. If it reached the end the line is blank;
                // otherwise the character there must open a command.
                if (k < lines[i].size() && lines[i][k] != QLatin1Char('^') &&
                    lines[i][k] != QLatin1Char('~'))
                    return QStringLiteral("a label-printer job holds an ordinary line");
            }
        }
        if (r.labelJob) {
            const QString data = labelJobFieldData(r.text);
            // A job may have no field data at all; only text that is not empty needs the closing
            // comma.
            if (!data.isEmpty() && !data.endsWith(QLatin1Char(',')))
                return QStringLiteral("field data without their closing comma");
            if (data.size() > 300 * 1024)
                return QStringLiteral("field data of %1 characters").arg(data.size());
        }
    }
    // The reduction on the raw text too, whatever it holds.
    const QString all = QString::fromLatin1(bytes);
    // Latin-1 maps each byte to one character, so the reduction sees the input without loss, line
    // ends and NULs included.
    const QString data = labelJobFieldData(all);
    if (data.size() > 300 * 1024)
        return QStringLiteral("field data of %1 characters").arg(data.size());
    // The engine with every method takes the same bytes without failing, and every record cut
    // makes a label, goes raw to the printer port, or has an error line of its own.
    RecordSplitter counted;
    // This splitter has its default tail limit, not the small one above. Its records plus its
    // errors are the total that the engine must account for with each method.
    counted.append(bytes, 0);
    counted.flush();
    const qsizetype cut = qsizetype(counted.takeRecords().size() + counted.takeErrors().size());
    for (int method = 0; method <= 3; ++method) {
        FeedEngine engine;
        engine.setMethod({method, 2, 3, 3, 0});
        qsizetype sent = 0;
        // Counts the records sent raw, which do not come back as jobs, and answers with an empty
        // text.
        engine.setOffcutSender([&](const QString&) {
            ++sent;
            return QString();
        });
        engine.receive(bytes, 0);
        // Ends the feed before the jobs are counted, as flush() does for the splitter above;
        // otherwise a tail could be counted on one side only.
        engine.finish();
        qsizetype labels = 0;
        while (engine.hasJob()) {
            const FeedJob job = engine.takeJob();
            // With method 1 a job is a page of one to three records.
            if (method == 1 && (job.records.isEmpty() || job.records.size() > 3))
                return QStringLiteral("a page job of %1 records").arg(job.records.size());
            // A page counts by its records and any other job as one label. With method 1, five
            // records that arrive as pages of 3 and 2 therefore add 5, not 2.
            labels += method == 1 ? job.records.size() : 1;
        }
        const qsizetype told = labels + sent + engine.takeErrors().size();
        if (told != cut)
            return QStringLiteral("method %1: %2 records and errors cut, %3 told")
                .arg(method)
                .arg(cut)
                .arg(told);
    }
    return {};
}

QString checkPdf417Payload(const QByteArray& bytes) {
    (void)decodePdf417Payload(bytes);
    // Payload making and decoding are checked against each other here; the call above decodes the
    // raw bytes, where an error is acceptable and the result is ignored.
    const DecodedPayload back = decodePdf417Payload(pdf417Payload(bytes));
    if (!back.ok())
        return QStringLiteral("a payload made of the bytes does not decode: ") + back.error;
    if (back.content != bytes)
        return QStringLiteral("a payload made of the bytes decodes to other bytes");
    return {};
}

QString checkPdf417Encoder(const QByteArray& bytes) {
    // Three bytes are needed for the options; the data after them may be empty.
    if (bytes.size() < 3) return {};
    Pdf417Options options;
    // The cast to unsigned keeps the remainders below from going negative for bytes of 128 and
    // more.
    const auto byte = [&bytes](int i) { return static_cast<unsigned char>(bytes[i]); };
    // Gives -1 to 8: a byte of 0 gives -1 and a byte of 9 gives 8.
    options.eccLevel = byte(0) % 10 - 1;
    options.columns = byte(1) % 31;
    // The lowest bit decides whether the symbol belongs to a set. The count is then 2 to 9 and the
    // index 1 to the count: byte 53 is odd, 26 % 8 = 2 makes the count 4, and 3 % 4 = 3 makes the
    // index 4.
    if (byte(2) & 1) {
        options.segmentCount = 2 + (byte(2) >> 1) % 8;
        options.segmentIndex = 1 + (byte(2) >> 4) % options.segmentCount;
        options.fileId = "123456";
    }
    const QByteArray data = bytes.mid(3);
    const Pdf417Codewords ours = pdf417Codewords(data, options);

    ZintSymbol symbol(ZBarcode_Create());
    symbol->symbology = BARCODE_PDF417;
    symbol->input_mode = DATA_MODE;
    // Makes zint fail where it would only warn, so a symbol with a warning counts as refused.
    symbol->warn_level = WARN_FAIL_ALL;
    symbol->option_1 = options.eccLevel;
    symbol->option_2 = options.columns;
    if (options.segmentCount != 0) {
        symbol->structapp.index = options.segmentIndex;
        symbol->structapp.count = options.segmentCount;
        // Seven bytes are the six digits and the terminating NUL.
        std::memcpy(symbol->structapp.id, options.fileId.constData(), 7);
    }
    const int error =
        ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char*>(data.constData()),
                        static_cast<int>(data.size()));
    // When zint refuses, our error text must match its text exactly; an encoder that succeeded
    // here would fail this comparison too.
    if (error >= ZINT_ERROR) {
        if (ours.error != QString::fromLatin1(symbol->errtxt))
            return QStringLiteral("zint says \"%1\", ours \"%2\"")
                .arg(QString::fromLatin1(symbol->errtxt), ours.error);
        return {};
    }
    if (!ours.ok()) return QStringLiteral("zint makes a symbol, ours says \"%1\"").arg(ours.error);
    const QImage image = pdf417ModuleImage(ours, 1);
    // The sizes must agree before the loops, which read the image at zint's coordinates.
    if (image.width() != symbol->width || image.height() != symbol->rows)
        return QStringLiteral("zint's symbol is %1 by %2 modules, ours %3 by %4")
            .arg(symbol->width)
            .arg(symbol->rows)
            .arg(image.width())
            .arg(image.height());
    // zint packs eight modules into a byte, lowest bit first, so module 10 is bit 2 of byte 1. A
    // set bit must meet colour index 0 in our image.
    for (int y = 0; y < symbol->rows; ++y)
        for (int x = 0; x < symbol->width; ++x)
            if ((image.pixelIndex(x, y) == 0) != ((symbol->encoded_data[y][x / 8] >> (x % 8)) & 1))
                return QStringLiteral("the symbols differ in row %1 at module %2").arg(y).arg(x);
    return {};
}

namespace {

/// A surface that keeps a digest of what is drawn instead of the drawing, so programs of
/// millions of holes cost no memory, and notes the first figure that is not at finite points
/// or lies outside the area.
class DigestSurface : public PrintSurface {
public:
    void setPaperSize(QSizeF) override {}
    void startDoc() override {}
    void newPage() override {}
    void endDoc() override {}
    void abortDoc() override {}
    // Reports no error, so drawing is not cut short on the surface's account.
    int errorCode() const override { return 0; }
    void printText(const QString& text) override { add(qHash(text)); }
    // The figure's corners are not arguments: they are the surface's current x1, y1, x2 and y2 at
    // the time of the call.
    void drawFigure(Figure figure) override {
        for (double v : {x1, y1, x2, y2})
            if (!std::isfinite(v) && broken.isEmpty())
                broken = QStringLiteral("a figure at a point that is not finite");
        // A point that is not finite fails this test as well, but the message set above is kept
        // because broken is already filled.
        if ((!area.contains(x1, y1) || !area.contains(x2, y2)) && broken.isEmpty())
            broken = QStringLiteral("a figure outside the box: %1 %2 %3 %4")
                         .arg(x1)
                         .arg(y1)
                         .arg(x2)
                         .arg(y2);
        add(static_cast<size_t>(figure));
        for (double v : {x1, y1, x2, y2}) add(std::hash<double>()(v));
    }
    // Parses the text back into points to judge them, while the digest takes the text itself.
    void drawPolyline(const QString& points) override {
        const QPolygonF line = PageDocument::parsePoints(points);
        if (line.size() < 2 && broken.isEmpty())
            broken = QStringLiteral("an arc of fewer than two points: ") + points;
        for (const QPointF& p : line)
            if ((!std::isfinite(p.x()) || !std::isfinite(p.y())) && broken.isEmpty())
                broken = QStringLiteral("an arc point that is not finite");
        add(qHash(points));
    }
    void drawPolyline(const QPolygonF& line) override {
        for (const QPointF& p : line)
            if (!area.contains(p) && broken.isEmpty())
                broken = QStringLiteral("an arc point outside the box");
        // Weighting y by 31 makes a point and its mirror with x and y swapped hash differently.
        for (const QPointF& p : line)
            add(std::hash<double>()(p.x()) ^ std::hash<double>()(p.y()) * 31);
    }
    void fillPath(const QPainterPath&, const QColor&) override {}
    void drawPicture(std::shared_ptr<const QImage>) override {}

    size_t digest = 0;
    // Counts the values added, not the figures: one drawFigure call raises it by five, for the
    // kind and four coordinates.
    quint64 figures = 0;
    // Once set it is not overwritten, so it names the first failure.
    QString broken;
    /// The box grown by the origin marker's reach, and a hair for float rounding.
    QRectF area;

private:
    void add(size_t value) {
        // The multiplication comes before the XOR, so order counts: from 0, the values 5 then 7
        // give 5000008, while 7 then 5 give 7000016. Overflow wraps, as size_t does.
        digest = digest * 1000003u ^ value;
        ++figures;
    }
};

}  // namespace

// One surface and one drawing context serve all three passes, so state that a pass leaves behind
// shows up as a difference in the third.
QString checkTcnProgram(const QByteArray& bytes) {
    const QString text = decodeText(bytes);
    DigestSurface surface;
    // The box spans 1000 to 4000 across and 2000 to 3500 down; grown, it accepts 929.99 to 4070.01
    // and 1929.99 to 3570.01.
    surface.area = QRectF(1000, 2000, 3000, 1500).adjusted(-70.01, -70.01, 70.01, 70.01);
    DrawingContext dc(surface);
    QStringList errors;
    // Plain, mirrored, then plain again: the third drawing repeats the first.
    size_t digests[3] = {};
    quint64 figures[3] = {};
    for (int pass = 0; pass < 3; ++pass) {
        const bool mirror = pass == 1;
        // The digest has to restart from zero, or the third pass could not equal the first.
        surface.digest = 0;
        surface.figures = 0;
        dc.beginLabel();
        dc.edgeBandFlags = QStringLiteral("1111");
        dc.beginDrawing(1000, 2000, 3000, 1500, mirror);
        dc.setUpDrawingBox(600, 400, mirror);
        drawTcnProgram(dc, text, QStringLiteral("FUZZ"), &errors);
        if (!surface.broken.isEmpty()) return surface.broken;
        digests[pass] = surface.digest;
        figures[pass] = surface.figures;
    }
    // Only the two plain passes are compared; the mirrored one is still checked for stray points.
    const size_t first = digests[0];
    const quint64 firstFigures = figures[0];
    surface.digest = digests[2];
    surface.figures = figures[2];
    if (surface.digest != first || surface.figures != firstFigures)
        return QStringLiteral("the program draws differently the second time");
    for (const QString& line : errors)
        if (!line.contains(QLatin1String("FUZZ")))
            return QStringLiteral("an error line without the program's name: ") + line;
    return {};
}

QString checkGcodeProgram(const QByteArray& bytes) {
    SpindleTable spindles;
    // Spreads the spindles over distinct positions: entry 4 gets 128 and 32.
    for (int k = 0; k < SpindleTable::kSpindles; ++k)
        spindles.spindles[static_cast<size_t>(k)] = {k * 32.0f, (k % 3) * 32.0f};
    for (const bool mirror : {false, true}) {
        // A new document for each direction keeps page 0 to this one drawing, so the figure cap is
        // tested per label.
        PageDocument doc;
        doc.startDoc();
        DrawingContext dc(doc);
        // The part, 600 by 300, has the same proportions as the 1200 by 600 box below.
        dc.partLength = 600;
        dc.partWidth = 300;
        dc.edgeBandFlags = QStringLiteral("1111");
        dc.beginDrawing(1000, 2000, 1200, 600, mirror);
        GcodeProgram program;
        program.name = QStringLiteral("FUZZ");
        program.mirror = mirror;
        // The program holds a pointer to the table, which must outlive the reading.
        program.spindles = &spindles;
        QStringList errors;
        readGcodeProgram(dc, program, bytes, errors);
        for (const QString& e : errors)
            if (!e.contains(QLatin1String("FUZZ")))
                return QStringLiteral("error line without the program: ") + e;
        // The box grown by the origin marker's reach, and a hair for float rounding.
        const QRectF area = QRectF(1000, 2000, 1200, 600).adjusted(-70.01, -70.01, 70.01, 70.01);
        const auto inside = [&area](double x, double y) {
            return std::isfinite(x) && std::isfinite(y) && area.contains(x, y);
        };
        const Page& page = doc.page(0);
        if (page.ops.size() > static_cast<size_t>(DrawingContext::kFiguresPerLabel))
            return QStringLiteral("more figures than the cap");
        // Unlike the TCN check, this one inspects the recorded page afterwards. Only figures and
        // polylines are expected; any other operation is a failure.
        for (const PageOp& op : page.ops) {
            if (const auto* f = std::get_if<FigureOp>(&op)) {
                if (!inside(f->x1, f->y1) || !inside(f->x2, f->y2))
                    return QStringLiteral("a figure outside the box: %1 %2 %3 %4")
                        .arg(f->x1)
                        .arg(f->y1)
                        .arg(f->x2)
                        .arg(f->y2);
            } else if (const auto* p = std::get_if<PolylineOp>(&op)) {
                for (const QPointF& pt : page.points(*p))
                    if (!inside(pt.x(), pt.y()))
                        return QStringLiteral("a polyline point outside the box: %1 %2")
                            .arg(pt.x())
                            .arg(pt.y());
            } else {
                return QStringLiteral("an operation a drawing does not make");
            }
        }
    }
    return {};
}

QString checkCupTable(const QByteArray& bytes) {
    for (const CupUnits units : {CupUnits::AsProgram, CupUnits::Inch, CupUnits::Millimetre}) {
        const CupTable table = readCupTable(bytes, units);
        // Columns are addressed from 1 here, up to and including kColumns.
        for (int k = 1; k <= CupTable::kColumns; ++k)
            if (!table.cell(6, k).isEmpty()) return QStringLiteral("row 6 filled");
        if (table.linesWithoutTag.size() > 10)
            return QStringLiteral("more than ten lines looked at");
        for (const auto& row : table.cells)
            for (const QString& cell : row)
                if (cell.size() > 64)
                    return QStringLiteral("a cup value of %1 characters").arg(cell.size());
    }
    return {};
}

}  // namespace varnook::fuzz
