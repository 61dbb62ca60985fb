/*
 * Converts a label document to JSON text and back, and moves that text to and from disk. Reading
 * goes from a path to size-limited bytes, then through checks of syntax, format name, version and
 * object count, and only then into a document. Writing builds the whole text in memory first and
 * then hands it to the file in one piece. Both directions share one format name, one version
 * number and one set of member names, so a change on one side needs its match on the other.
 * Failures come back as message text, with an empty text meaning success.
 */
#include "labeldoc/LabelFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <cmath>

#include "base/FileRead.h"
#include "base/Numbers.h"

namespace varnook {

namespace {

const QString kFormat = QStringLiteral("tallimo-label");

/// A whole number from a number or a numeric text; out of range counts as 0, the same whichever
/// way it was written, so a label reads back as it was saved.
int intOf(const QJsonValue& v) {
    // Stays 0 for a missing member, null, true or an array, so an absent number reads as 0 instead
    // of failing the file.
    double d = 0;
    if (v.isDouble())
        d = v.toDouble();
    else if (v.isString())
        d = leadingNumber(v.toString());
    // Tested before rounding because the limit keeps the result inside a 32-bit int (at most
    // 2147483647). A value beyond it is not clamped: 3e9 gives 0.
    if (!std::isfinite(d) || std::fabs(d) > 2e9) return 0;
    return roundHalfEven(d);
}

}  // namespace

namespace {

/// A JSON string literal, escaped as QJsonDocument escapes it.
QByteArray jsonText(const QString& text) {
    // The text is wrapped in a one-element array to get the library's own escaping. Compact output
    // has no spaces or line break, so exactly one byte goes at each end: Lab becomes ["Lab"], 7
    // bytes, and the middle 5 are the quoted text.
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);  // without the brackets
}

}  // namespace

QByteArray labelFileBytes(const LabelDocument& document) {
    // Written by hand rather than through QJsonObject, which sorts members by name: members keep
    // the documented order, so a hand-kept file saved again changes only where its values did.
    QByteArray out;
    // The value must already be valid JSON, from number or jsonText, and the name is written
    // unescaped. The last member of an object must say so, since JSON allows no comma after it.
    const auto member = [&out](const char* indent, const char* name, const QByteArray& value,
                               bool last) {
        out += indent;
        out += '"';
        out += name;
        out += "\": ";
        out += value;
        out += last ? "\n" : ",\n";
    };
    const auto number = [](int n) { return QByteArray::number(n); };
    out += "{\n";
    member("    ", "format", jsonText(kFormat), false);
    member("    ", "version", number(kLabelFileVersion), false);
    member("    ", "pageWidth", number(document.pageWidth()), false);
    member("    ", "pageHeight", number(document.pageHeight()), false);
    const auto& objects = document.objects();
    if (objects.empty()) {
        out += "    \"objects\": [\n    ]\n}\n";
        return out;
    }
    out += "    \"objects\": [\n";
    for (size_t i = 0; i < objects.size(); ++i) {
        const LabelObject& o = objects[i];
        const char* in = "            ";
        out += "        {\n";
        member(in, "name", jsonText(o.name), false);
        member(in, "kind", number(o.kind), false);
        member(in, "x", number(o.x), false);
        member(in, "y", number(o.y), false);
        member(in, "width", number(o.width), false);
        member(in, "height", number(o.height), false);
        member(in, "data", jsonText(o.data), false);
        // Left out when empty; the reader turns a missing member into an empty text, so nothing is
        // lost.
        if (!o.tableFormat.isEmpty()) member(in, "tableFormat", jsonText(o.tableFormat), false);
        if (!o.pens.isEmpty()) member(in, "pens", jsonText(o.pens), false);
        // Written even when empty, so it can close the object whichever optional members came
        // before it.
        member(in, "attributes", jsonText(o.attributes), true);
        out += i + 1 < objects.size() ? "        },\n" : "        }\n";
    }
    out += "    ]\n}\n";
    return out;
}

LabelFileResult parseLabelFile(const QByteArray& bytes, const QString& name) {
    LabelFileResult result;
    QJsonParseError parseError;
    const QJsonDocument json = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        result.error =
            QCoreApplication::translate("LabelFile", "%1 is not a label file: %2 at character %3.")
                .arg(name, parseError.errorString())
                .arg(parseError.offset);
        return result;
    }
    // A top-level array is refused here, and so is a missing format, which reads as an empty text.
    if (!json.isObject() || json.object().value(QStringLiteral("format")).toString() != kFormat) {
        result.error =
            QCoreApplication::translate(
                "LabelFile", "%1 is not a label file: its format is not \"tallimo-label\".")
                .arg(name);
        return result;
    }
    const QJsonObject root = json.object();
    const int version = intOf(root.value(QStringLiteral("version")));
    // Only a higher number is refused. A missing version reads as 0 and passes.
    if (version > kLabelFileVersion) {
        result.error = QCoreApplication::translate(
                           "LabelFile",
                           "%1 was written by a newer version of Tallimo (label file version %2; "
                           "this version reads up to %3).")
                           .arg(name)
                           .arg(version)
                           .arg(kLabelFileVersion);
        return result;
    }
    LabelDocument& doc = result.document;
    doc.setPageSize(intOf(root.value(QStringLiteral("pageWidth"))),
                    intOf(root.value(QStringLiteral("pageHeight"))));
    // A missing member, or one that is not an array, gives an empty list and so a label without
    // objects.
    const QJsonArray objects = root.value(QStringLiteral("objects")).toArray();
    if (objects.size() > kLabelObjectLimit) {
        result.error =
            QCoreApplication::translate(
                "LabelFile",
                "%1 is not a usable label: it has %2 objects, and a label holds at most %3.")
                .arg(name)
                .arg(objects.size())
                .arg(kLabelObjectLimit);
        return result;
    }
    for (const QJsonValue& value : objects) {
        // An entry that is not a JSON object becomes an empty one, so its name is empty.
        const QJsonObject j = value.toObject();
        LabelObject o;
        o.name = j.value(QStringLiteral("name")).toString();
        o.kind = intOf(j.value(QStringLiteral("kind")));
        o.x = intOf(j.value(QStringLiteral("x")));
        o.y = intOf(j.value(QStringLiteral("y")));
        o.width = intOf(j.value(QStringLiteral("width")));
        o.height = intOf(j.value(QStringLiteral("height")));
        o.data = j.value(QStringLiteral("data")).toString();
        o.tableFormat = j.value(QStringLiteral("tableFormat")).toString();
        o.pens = j.value(QStringLiteral("pens")).toString();
        o.attributes = j.value(QStringLiteral("attributes")).toString();
        // One refused object fails the whole file. The document then still holds the objects added
        // before it, so the error has to be looked at first.
        if (!doc.addObject(o)) {
            result.error =
                QCoreApplication::translate(
                    "LabelFile",
                    "%1 is damaged: an object has no name or a name used twice (\"%2\").")
                    .arg(name, o.name);
            return result;
        }
    }
    // Comes after the page size and objects are set, so filling the document does not count as an
    // edit.
    doc.setChanged(false);  // just as it is on disk
    return result;
}

LabelFileResult readLabelFile(const QString& path) {
    FileBytes file = readRegularFile(path, kLabelFileLimit);
    if (!file.ok()) {
        LabelFileResult result;
        result.error = file.error;
        return result;
    }
    return parseLabelFile(file.bytes, path);
}

QString writeLabelFile(const LabelDocument& document, const QString& path) {
    // Writes to a temporary file that replaces the target only on commit, so a failed save leaves
    // the former label intact.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QCoreApplication::translate("LabelFile", "Cannot write %1: %2.")
            .arg(path, file.errorString());
    file.write(labelFileBytes(document));
    // Also reports a failed write above, because QSaveFile remembers write errors and then refuses
    // to commit.
    if (!file.commit())
        return QCoreApplication::translate("LabelFile", "Cannot write %1: %2.")
            .arg(path, file.errorString());
    return {};
}

}  // namespace varnook
