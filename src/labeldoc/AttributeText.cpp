#include "labeldoc/AttributeText.h"

#include <QHash>
#include <QStringList>
#include <deque>
#include <vector>

namespace varnook {

namespace {

QString itemKey(const QString& item) {
    const qsizetype eq = item.indexOf(QLatin1Char('='));
    return (eq < 0 ? item : item.left(eq)).trimmed();
}

}  // namespace

namespace {

/// Calls visit(key, value) for each "key=value" item of the text, in order, without copying the
/// text (long attribute texts are read many times); stops when visit returns true.
template <typename Visit>
void forEachItem(QStringView text, Visit visit) {
    qsizetype start = 0;
    while (start <= text.size()) {
        qsizetype end = text.indexOf(QLatin1Char(';'), start);
        if (end < 0) end = text.size();
        const QStringView item = text.sliced(start, end - start);
        const qsizetype eq = item.indexOf(QLatin1Char('='));
        if (eq >= 0 && visit(item.left(eq).trimmed(), item.sliced(eq + 1))) return;
        start = end + 1;
    }
}

}  // namespace

std::optional<QString> attributeValue(const QString& attributes, const QString& key) {
    const QStringView wanted = QStringView(key).trimmed();
    if (wanted.isEmpty()) return std::nullopt;
    std::optional<QString> found;
    forEachItem(attributes, [&](QStringView itemKey, QStringView value) {
        if (itemKey.compare(wanted, Qt::CaseInsensitive) != 0) return false;
        found = value.toString();
        return true;
    });
    return found;
}

QHash<QString, QString> attributeIndex(const QString& attributes) {
    QHash<QString, QString> index;
    forEachItem(attributes, [&](QStringView itemKey, QStringView value) {
        const QString key = itemKey.toString().toCaseFolded();
        if (!key.isEmpty() && !index.contains(key)) index.insert(key, value.toString());
        return false;
    });
    return index;
}

QString mergeAttributes(const QString& attributes, const QString& items) {
    const bool closed = attributes.isEmpty() || attributes.endsWith(QLatin1Char(';'));
    QStringList parts = attributes.split(QLatin1Char(';'));
    if (closed) parts.removeLast();  // the empty text after the final ";"
    // For each key, the parts that hold it with "=", in text order: the first one still present
    // is the one an item changes. Removed parts are only marked, so indexes stay valid.
    QHash<QString, std::deque<qsizetype>> holders;
    for (qsizetype i = 0; i < parts.size(); ++i)
        if (parts[i].contains(QLatin1Char('=')))
            holders[itemKey(parts[i]).toCaseFolded()].push_back(i);
    std::vector<bool> removed(static_cast<size_t>(parts.size()), false);
    bool appended = false;
    for (const QString& item : items.split(QLatin1Char(';'))) {
        const QString key = itemKey(item);
        if (key.isEmpty()) continue;
        const bool remove = !item.contains(QLatin1Char('='));
        std::deque<qsizetype>& at = holders[key.toCaseFolded()];
        if (!at.empty()) {
            if (remove) {
                removed[static_cast<size_t>(at.front())] = true;
                at.pop_front();
            } else {
                parts[at.front()] = item;
            }
        } else if (!remove) {
            at.push_back(parts.size());
            parts.append(item);
            removed.push_back(false);
            appended = true;
        }
    }
    QString result;
    bool any = false;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (removed[static_cast<size_t>(i)]) continue;
        if (any) result += QLatin1Char(';');
        result += parts[i];
        any = true;
    }
    if (!any) return QString();
    if (closed || appended) result += QLatin1Char(';');
    return result;
}

QString unquoted(const QString& value) {
    const QString v = value.trimmed();
    if (v.size() >= 2 && v.startsWith(QLatin1Char('"')) && v.endsWith(QLatin1Char('"')))
        return v.mid(1, v.size() - 2);
    return v;
}

QString readLabelAttribute(const QString& attributes, const QString& key) {
    if (key.isEmpty()) return {};
    const QString needle = key + QLatin1Char('=');
    qsizetype at = 0;
    while ((at = attributes.indexOf(needle, at, Qt::CaseInsensitive)) >= 0) {
        if (at == 0 || attributes[at - 1] == QLatin1Char(';')) break;
        at += 1;  // the key text inside a longer key: look further
    }
    if (at < 0) return {};
    QStringView rest = QStringView(attributes).sliced(at + needle.size());  // no copy of the rest
    qsizetype lead = 0;
    while (lead < rest.size() && rest[lead] == QLatin1Char(' ')) ++lead;
    rest = rest.sliced(lead);
    const qsizetype semi = rest.indexOf(QLatin1Char(';'));
    if (semi < 0) return {};
    return rest.left(semi).toString();
}

}  // namespace varnook
