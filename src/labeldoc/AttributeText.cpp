#include "labeldoc/AttributeText.h"

#include <QStringList>

namespace varnook {

namespace {

QString itemKey(const QString& item) {
    const qsizetype eq = item.indexOf(QLatin1Char('='));
    return (eq < 0 ? item : item.left(eq)).trimmed();
}

}  // namespace

std::optional<QString> attributeValue(const QString& attributes, const QString& key) {
    // Read for every object of every label printed: the items are looked at in place, without
    // splitting the text into strings.
    const QStringView wanted = QStringView(key).trimmed();
    if (wanted.isEmpty()) return std::nullopt;
    const QStringView all(attributes);
    qsizetype start = 0;
    while (start <= all.size()) {
        qsizetype end = all.indexOf(QLatin1Char(';'), start);
        if (end < 0) end = all.size();
        const QStringView item = all.sliced(start, end - start);
        const qsizetype eq = item.indexOf(QLatin1Char('='));
        if (eq >= 0 && item.first(eq).trimmed().compare(wanted, Qt::CaseInsensitive) == 0)
            return item.sliced(eq + 1).toString();
        start = end + 1;
    }
    return std::nullopt;
}

QString mergeAttributes(const QString& attributes, const QString& items) {
    const bool closed = attributes.isEmpty() || attributes.endsWith(QLatin1Char(';'));
    QStringList parts = attributes.split(QLatin1Char(';'));
    if (closed) parts.removeLast();  // the empty text after the final ";"
    bool appended = false;
    for (const QString& item : items.split(QLatin1Char(';'))) {
        const QString key = itemKey(item);
        if (key.isEmpty()) continue;
        const bool remove = !item.contains(QLatin1Char('='));
        bool found = false;
        for (qsizetype i = 0; i < parts.size(); ++i) {
            if (itemKey(parts[i]).compare(key, Qt::CaseInsensitive) != 0 ||
                !parts[i].contains(QLatin1Char('=')))
                continue;
            found = true;
            if (remove) {
                parts.removeAt(i);
            } else {
                parts[i] = item;
            }
            break;
        }
        if (!found && !remove) {
            parts.append(item);
            appended = true;
        }
    }
    if (parts.isEmpty()) return QString();
    QString result = parts.join(QLatin1Char(';'));
    if (closed || appended) result += QLatin1Char(';');
    return result;
}

QString unquoted(const QString& value) {
    const QString v = value.trimmed();
    if (v.size() >= 2 && v.startsWith(QLatin1Char('"')) && v.endsWith(QLatin1Char('"'))) return v.mid(1, v.size() - 2);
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
    QString rest = attributes.mid(at + needle.size());
    qsizetype lead = 0;
    while (lead < rest.size() && rest[lead] == QLatin1Char(' ')) ++lead;
    rest = rest.mid(lead);
    const qsizetype semi = rest.indexOf(QLatin1Char(';'));
    if (semi < 0) return {};
    return rest.left(semi);
}

}  // namespace varnook
