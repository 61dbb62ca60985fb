#include "labeldoc/LabelEditing.h"

#include <algorithm>

#include <QHash>
#include <QSet>

#include "labeldoc/LabelObjectPainter.h"

namespace varnook {

namespace {

constexpr int kOffLabel = -10000;  // where group members wait
constexpr int kPasteOffset = 144;

bool isGroup(const QString& name) { return name.startsWith(QLatin1String("GRP")); }

/// Objects that belong to the label itself, not to its drawing.
bool isHolder(const QString& name) {
    return name == QLatin1String(LabelDocument::kLabName) || name == QLatin1String("editboxObject");
}

/// The code a copy is named with: a known code (BA6 stays BA6), else the name without its
/// trailing digits.
QString codeForCopy(const QString& name) {
    const QString code = objectCode(name);
    if (objectCodeInfo(code) && name.startsWith(code)) return code;
    qsizetype end = name.size();
    while (end > 0 && name[end - 1].isDigit()) --end;
    return name.left(end);
}

QString freeNameFrom(const LabelDocument& doc, const QString& code, int first) {
    for (int n = std::max(1, first);; ++n) {
        const QString candidate = code + QString::number(n);
        if (doc.objectIndex(candidate) == 0) return candidate;
    }
}

QString memberKey(int k) { return QStringLiteral("OBJ") + QString::number(k); }

}  // namespace

QStringList groupMembers(const LabelDocument& doc, const QString& group) {
    QStringList members;
    for (int k = 1;; ++k) {
        const QString name = doc.attribString(group, memberKey(k)).trimmed();
        if (name.isEmpty()) break;
        members.append(name);
    }
    return members;
}

LabelClipboard copyObjects(const LabelDocument& doc) {
    LabelClipboard clipboard;
    for (const QString& name : doc.selection()) {
        const LabelObject* o = doc.object(name);
        if (!o || isHolder(name)) continue;
        const int at = static_cast<int>(clipboard.entries.size());
        clipboard.entries.push_back({*o, -1, 0});
        if (!isGroup(name)) continue;
        const QStringList members = groupMembers(doc, name);
        for (int k = 0; k < members.size(); ++k)
            if (const LabelObject* m = doc.object(members[k])) clipboard.entries.push_back({*m, at, k + 1});
    }
    return clipboard;
}

DeletedObjects deleteObjects(LabelDocument& doc) {
    QStringList doomed;
    for (const QString& name : doc.selection()) {
        if (isHolder(name)) continue;
        if (isGroup(name))
            for (const QString& member : groupMembers(doc, name))
                if (doc.objectIndex(member) != 0 && !doomed.contains(member)) doomed.append(member);
        if (!doomed.contains(name)) doomed.append(name);
    }
    doc.selectObject(QString());
    DeletedObjects deleted;
    for (const QString& name : doomed) deleted.entries.push_back({doc.objectIndex(name), *doc.object(name)});
    for (const QString& name : doomed) doc.removeObject(name);
    std::sort(deleted.entries.begin(), deleted.entries.end(),
              [](const DeletedObjects::Entry& a, const DeletedObjects::Entry& b) { return a.index < b.index; });
    return deleted;
}

LabelClipboard cutObjects(LabelDocument& doc, DeletedObjects& deleted) {
    LabelClipboard clipboard = copyObjects(doc);
    deleted = deleteObjects(doc);
    return clipboard;
}

QStringList pasteObjects(LabelDocument& doc, const LabelClipboard& clipboard) {
    doc.selectObject(QString());
    QStringList newNames;
    for (const LabelClipboard::Entry& entry : clipboard.entries) {
        LabelObject copy = entry.object;
        copy.name = freeNameFrom(doc, codeForCopy(entry.object.name), doc.objectCount() + 1);
        if (entry.group >= 0) {
            copy.x = kOffLabel;
            copy.y = kOffLabel;
        } else {
            copy.x += kPasteOffset;
            copy.y += kPasteOffset;
        }
        doc.addObject(copy);
        newNames.append(copy.name);
        // Its group (pasted before it) names the new copy instead of the original.
        if (entry.group >= 0 && entry.group < newNames.size())
            doc.setObjectAttrib(newNames[entry.group], memberKey(entry.member) + QLatin1Char('=') + copy.name);
    }
    for (qsizetype i = 0; i < newNames.size(); ++i)
        if (clipboard.entries[static_cast<size_t>(i)].group < 0) doc.selectObject(newNames[i]);
    return newNames;
}

QStringList undoDelete(LabelDocument& doc, DeletedObjects& deleted) {
    QHash<QString, QString> renamed;
    QStringList restored;
    for (const DeletedObjects::Entry& entry : deleted.entries) {
        LabelObject o = entry.object;
        if (doc.objectIndex(o.name) != 0) {
            const QString name = doc.nextFreeObjectName(codeForCopy(o.name));
            renamed.insert(o.name, name);
            o.name = name;
        }
        doc.insertObject(entry.index, o);
        restored.append(o.name);
    }
    for (const QString& name : restored) {
        if (!isGroup(name)) continue;
        const QStringList members = groupMembers(doc, name);
        for (int k = 0; k < members.size(); ++k)
            if (renamed.contains(members[k]))
                doc.setObjectAttrib(name, memberKey(k + 1) + QLatin1Char('=') + renamed.value(members[k]));
    }
    deleted.entries.clear();
    return restored;
}

}  // namespace varnook
