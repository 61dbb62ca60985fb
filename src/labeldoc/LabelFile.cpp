#include "labeldoc/LabelFile.h"

#include <cmath>

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include "base/FileRead.h"
#include "base/Numbers.h"

namespace varnook {

namespace {

const QString kFormat = QStringLiteral("tallimo-label");

int intOf(const QJsonValue& v) {
    if (v.isDouble()) {
        const double d = v.toDouble();
        if (!std::isfinite(d) || std::fabs(d) > 2e9) return 0;
        return roundHalfEven(d);
    }
    if (v.isString()) return roundHalfEven(leadingNumber(v.toString()));
    return 0;
}

}  // namespace

QByteArray labelFileBytes(const LabelDocument& document) {
    QJsonArray objects;
    for (const LabelObject& o : document.objects()) {
        QJsonObject j;
        j[QStringLiteral("name")] = o.name;
        j[QStringLiteral("kind")] = o.kind;
        j[QStringLiteral("x")] = o.x;
        j[QStringLiteral("y")] = o.y;
        j[QStringLiteral("width")] = o.width;
        j[QStringLiteral("height")] = o.height;
        j[QStringLiteral("data")] = o.data;
        if (!o.tableFormat.isEmpty()) j[QStringLiteral("tableFormat")] = o.tableFormat;
        if (!o.pens.isEmpty()) j[QStringLiteral("pens")] = o.pens;
        j[QStringLiteral("attributes")] = o.attributes;
        objects.append(j);
    }
    QJsonObject root;
    root[QStringLiteral("format")] = kFormat;
    root[QStringLiteral("version")] = kLabelFileVersion;
    root[QStringLiteral("pageWidth")] = document.pageWidth();
    root[QStringLiteral("pageHeight")] = document.pageHeight();
    root[QStringLiteral("objects")] = objects;
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

LabelFileResult parseLabelFile(const QByteArray& bytes, const QString& name) {
    LabelFileResult result;
    QJsonParseError parseError;
    const QJsonDocument json = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        result.error = QCoreApplication::translate("LabelFile",
                           "%1 is not a label file: %2 at character %3.")
                           .arg(name, parseError.errorString())
                           .arg(parseError.offset);
        return result;
    }
    if (!json.isObject() || json.object().value(QStringLiteral("format")).toString() != kFormat) {
        result.error = QCoreApplication::translate("LabelFile",
                           "%1 is not a label file: its format is not \"tallimo-label\".")
                           .arg(name);
        return result;
    }
    const QJsonObject root = json.object();
    const int version = intOf(root.value(QStringLiteral("version")));
    if (version > kLabelFileVersion) {
        result.error = QCoreApplication::translate("LabelFile",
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
    const QJsonArray objects = root.value(QStringLiteral("objects")).toArray();
    if (objects.size() > kLabelObjectLimit) {
        result.error = QCoreApplication::translate("LabelFile",
                           "%1 is not a usable label: it has %2 objects, and a label holds at most %3.")
                           .arg(name)
                           .arg(objects.size())
                           .arg(kLabelObjectLimit);
        return result;
    }
    for (const QJsonValue& value : objects) {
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
        if (!doc.addObject(o)) {
            result.error = QCoreApplication::translate("LabelFile",
                               "%1 is damaged: an object has no name or a name used twice (\"%2\").")
                               .arg(name, o.name);
            return result;
        }
    }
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
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QCoreApplication::translate("LabelFile", "Cannot write %1: %2.")
            .arg(path, file.errorString());
    file.write(labelFileBytes(document));
    if (!file.commit())
        return QCoreApplication::translate("LabelFile", "Cannot write %1: %2.")
            .arg(path, file.errorString());
    return {};
}

}  // namespace varnook
