#pragma once

#include <QHash>
#include <QString>
#include <optional>

namespace varnook {

/// The value of key in an attribute text ("k=v;k=v"), keys compared without regard to case;
/// nothing when the key is absent. The value is returned as stored (leading spaces kept).
std::optional<QString> attributeValue(const QString& attributes, const QString& key);

/// Every key of an attribute text with its value as attributeValue gives it (the first item of a
/// key wins), keyed by the case-folded key: for readers that look up many keys of one text.
QHash<QString, QString> attributeIndex(const QString& attributes);

/// Merges ";"-separated items into an attribute text: "key=value" replaces the key's value or
/// adds the key, "key=" leaves the key with an empty value, a bare "key" removes it. The rest of
/// the text is kept exactly as it was.
QString mergeAttributes(const QString& attributes, const QString& items);

/// A value without the double quotes around it ("\"Arial\"" -> "Arial"), as font names are kept.
QString unquoted(const QString& value);

/// ReadLabelAttribute on an attribute text: the value of the first "key=" (ignoring case) that
/// starts an item, with leading spaces dropped, up to the next ";". A value that is not closed
/// by ";" reads as empty.
QString readLabelAttribute(const QString& attributes, const QString& key);

}  // namespace varnook
