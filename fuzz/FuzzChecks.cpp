#include "sawfeed/FeedEngine.h"
#include "sawfeed/LabelPrinterJob.h"
#include "sawfeed/RecordSplitter.h"
#include "FuzzChecks.h"

#include <cmath>

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>

#include "base/ProfileFile.h"
#include "base/Settings.h"
#include "cnc/ExpressionEvaluator.h"
#include "labeldoc/AttributeText.h"
#include "labeldoc/LabelFile.h"
#include "labeldoc/LabelSettings.h"
#include "partdata/PartListLoader.h"
#include "printing/Pdf417.h"

namespace varnook::fuzz {

QString checkPartLists(const QByteArray& bytes) {
    const PartListResult csv = parseCustomCsv(bytes);
    if (csv.ok()) {
        (void)csv.table.columnWidths();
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
        if (!read.error.contains(QLatin1String("fuzz.lbl"))) return QStringLiteral("message without the file name: ") + read.error;
        return {};
    }
    const LabelDocument& doc = read.document;
    (void)readLabelSettings(doc);
    for (const LabelObject& o : doc.objects()) {
        (void)doc.attribString(o.name, QStringLiteral("Font"));
        (void)doc.attribValue(o.name, QStringLiteral("FontSize"));
        (void)doc.readLabelAttribute(o.name, QStringLiteral("Tpe"));
        (void)unquoted(doc.attribString(o.name, QStringLiteral("FontName")));
        (void)mergeAttributes(o.attributes, QStringLiteral("Tpe=1;Itm;X="));
        (void)stringToArray(o.data, QStringLiteral("|"));
    }
    const QByteArray written = labelFileBytes(doc);
    const LabelFileResult again = parseLabelFile(written, QStringLiteral("fuzz.lbl"));
    if (!again.ok()) return QStringLiteral("a written label does not read back: ") + again.error;
    if (!again.document.sameContent(doc)) return QStringLiteral("a written label reads back changed");
    return {};
}

namespace {

/// What the program reads from a settings file at start and when printing. Every read loads the
/// file again, so the check keeps to a few sections to keep the fuzzer fast.
struct SettingsSnapshot {
    Preferences prefs;
    QStringList fieldSetNames;
    FieldSetSettings firstSet;
    CncFolderSettings folders;

    static SettingsSnapshot of(const Settings& s) {
        SettingsSnapshot snap;
        snap.prefs = s.preferences();
        snap.fieldSetNames = s.fieldSetNames();
        if (!snap.fieldSetNames.isEmpty()) snap.firstSet = s.fieldSet(snap.fieldSetNames.front());
        snap.folders = s.cncFolders();
        return snap;
    }

    /// The first difference, or an empty text.
    QString differenceFrom(const SettingsSnapshot& o) const {
        if (prefs.drillSize != o.prefs.drillSize || prefs.ecl != o.prefs.ecl || prefs.header != o.prefs.header ||
            prefs.pdfDpi != o.prefs.pdfDpi || prefs.cupMode != o.prefs.cupMode || prefs.maxZoom != o.prefs.maxZoom)
            return QStringLiteral("preferences");
        if (fieldSetNames != o.fieldSetNames) return QStringLiteral("field set names");
        if (firstSet.fieldNames != o.firstSet.fieldNames || firstSet.keyFields != o.firstSet.keyFields)
            return QStringLiteral("field set");
        if (folders.paths != o.folders.paths || folders.index != o.folders.index) return QStringLiteral("CNC folders");
        return {};
    }
};

/// Dates a file back a minute. The settings reader keeps a file's lines only once the file has
/// stood still for a moment; without this every key read would read the file again and the
/// fuzzer would run a hundred inputs a second.
void settle(const QString& path) {
    struct timespec times[2] = {{0, UTIME_OMIT}, {::time(nullptr) - 60, 0}};
    ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0);
}

}  // namespace

QString checkSettingsFile(const QByteArray& bytes, const QString& path) {
    {
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size())
            return QStringLiteral("cannot write %1").arg(path);
    }
    settle(path);
    ProfileFile file(path);
    const Settings settings(file);
    const SettingsSnapshot before = SettingsSnapshot::of(settings);
    (void)settings.pageLayouts();
    (void)settings.machineFieldFlag(QStringLiteral("SFN"));

    // A key the program writes must read back, and leave everything else as it read.
    const QString value = QStringLiteral("C:\\Shop\\Labels ; x=1");
    if (!file.write(QStringLiteral("Label"), QStringLiteral("LastLabelLayoutPath"), value))
        return QStringLiteral("cannot write a key");
    settle(path);
    if (settings.lastLabelLayoutPath() != value)
        return QStringLiteral("a written key reads back as \"%1\"").arg(settings.lastLabelLayoutPath());
    const QString changed = SettingsSnapshot::of(settings).differenceFrom(before);
    if (!changed.isEmpty()) return QStringLiteral("writing one key changed the %1").arg(changed);
    return {};
}

QString checkExpression(const QByteArray& bytes) {
    QString text = QString::fromUtf8(bytes);
    const Evaluation e = evaluateExpression(text);
    if (e.status != EvaluationStatus::Ok) return {};
    if (!std::isfinite(e.value)) return QStringLiteral("a value that is not finite");
    // The evaluator writes every intermediate result as text; its own text reads back unchanged.
    const QString written = evaluatorNumberText(e.value);
    QString again = written;
    const Evaluation back = evaluateExpression(again);
    if (back.status != EvaluationStatus::Ok || evaluatorNumberText(back.value) != written)
        return QStringLiteral("the result %1 reads back as %2").arg(written, evaluatorNumberText(back.value));
    return {};
}

QString checkSawFeed(const QByteArray& bytes) {
    // A small tail limit, so that inputs of a few KB reach it.
    constexpr qsizetype kLimit = 256;
    const auto split = [&](qsizetype piece, QStringList& errors) {
        RecordSplitter s(kLimit);
        std::vector<SplitRecord> out;
        QString broken;
        for (qsizetype at = 0; at < bytes.size(); at += piece) {
            s.append(bytes.mid(at, piece), 0);
            if (s.tailSize() > kLimit) broken = QStringLiteral("a tail of %1 bytes").arg(s.tailSize());
            for (SplitRecord& r : s.takeRecords()) out.push_back(std::move(r));
        }
        s.poll(RecordSplitter::kTailWaitMs);
        for (SplitRecord& r : s.takeRecords()) out.push_back(std::move(r));
        errors = s.takeErrors();
        if (s.hasTail()) broken = QStringLiteral("a tail left after the wait");
        return std::make_pair(out, broken);
    };
    QStringList errorsWhole, errorsPieces;
    const auto [whole, brokenWhole] = split(std::max<qsizetype>(bytes.size(), 1), errorsWhole);
    const auto [pieces, brokenPieces] = split(1 + bytes.size() % 7, errorsPieces);
    if (!brokenWhole.isEmpty()) return brokenWhole;
    if (!brokenPieces.isEmpty()) return brokenPieces;
    if (whole.size() != pieces.size() || errorsWhole != errorsPieces)
        return QStringLiteral("%1 records whole, %2 in pieces").arg(whole.size()).arg(pieces.size());
    for (size_t i = 0; i < whole.size(); ++i) {
        const SplitRecord& r = whole[i];
        if (r.text != pieces[i].text || r.labelJob != pieces[i].labelJob)
            return QStringLiteral("record %1 differs when the bytes come in pieces").arg(i + 1);
        if (!r.labelJob && (r.text.contains(QLatin1Char('\r')) || r.text.contains(QLatin1Char('\n'))))
            return QStringLiteral("a record holds a line end");
        if (r.labelJob && !r.text.startsWith(QLatin1String("^XA")))
            return QStringLiteral("a label-printer job without its ^XA");
        if (r.labelJob) {
            const QString data = labelJobFieldData(r.text);
            if (!data.isEmpty() && !data.endsWith(QLatin1Char(',')))
                return QStringLiteral("field data without their closing comma");
            if (data.size() > 300 * 1024) return QStringLiteral("field data of %1 characters").arg(data.size());
        }
    }
    // The reduction on the raw text too, whatever it holds.
    const QString all = QString::fromLatin1(bytes);
    const QString data = labelJobFieldData(all);
    if (data.size() > 300 * 1024) return QStringLiteral("field data of %1 characters").arg(data.size());
    // The engine with every method takes the same bytes without failing.
    for (int method = 1; method <= 3; ++method) {
        FeedEngine engine;
        engine.setMethod({method, 2, 3, 3, 0});
        engine.setOffcutSender([](const QString&) { return QString(); });
        engine.receive(bytes, 0);
        engine.finish();
        while (engine.hasJob()) {
            const FeedJob job = engine.takeJob();
            if (method == 1 && (job.records.isEmpty() || job.records.size() > 3)) return QStringLiteral("a page job of %1 records").arg(job.records.size());
        }
    }
    return {};
}

QString checkPdf417Payload(const QByteArray& bytes) {
    (void)decodePdf417Payload(bytes);
    const DecodedPayload back = decodePdf417Payload(pdf417Payload(bytes));
    if (!back.ok()) return QStringLiteral("a payload made of the bytes does not decode: ") + back.error;
    if (back.content != bytes) return QStringLiteral("a payload made of the bytes decodes to other bytes");
    return {};
}

}  // namespace varnook::fuzz
