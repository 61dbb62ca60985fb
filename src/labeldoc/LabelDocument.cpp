/*
 * Keeps a label as an ordered list of named objects, together with a hash from each name to its
 * position, so that finding an object by name needs no search. The two must agree: inserting and
 * removing renumber the objects behind the place of the edit, and setContent rebuilds the hash.
 * Name lookups go through objectIndex, whose 0 means absent, and edits raise the changed flag,
 * which only setChanged can lower. The selection holds names of existing objects only, while the
 * clipboard holds full copies that outlive their originals.
 */
#include "labeldoc/LabelDocument.h"

#include <algorithm>

#include "base/Numbers.h"
#include "labeldoc/AttributeText.h"

namespace varnook {

namespace {

// Raises the flag on a difference but does not lower it on equality, so several edits in a row can
// share one flag.
template <typename T>
void assignChanged(T& field, const T& value, bool& changed) {
    if (field == value) return;
    field = value;
    changed = true;
}

/// Sets one edge or size of the object, if there is one: whether there was.
bool assignPlace(LabelObject* o, int LabelObject::*member, int value, bool& changed) {
    // The result tells whether the object exists, not whether the value differed: setting an equal
    // value still gives true.
    if (!o) return false;
    assignChanged(o->*member, value, changed);
    return true;
}

}  // namespace

void LabelDocument::setPageSize(int width, int height) {
    if (width != pageWidth_ || height != pageHeight_) changed_ = true;
    pageWidth_ = width;
    pageHeight_ = height;
}

int LabelDocument::objectIndex(const QString& name) const {
    const auto it = index_.constFind(name);
    // The hash holds positions from 0; adding 1 leaves 0 free to mean absent.
    return it == index_.cend() ? 0 : static_cast<int>(*it) + 1;
}

const LabelObject* LabelDocument::object(const QString& name) const {
    const int i = objectIndex(name);
    return i == 0 ? nullptr : &objects_[i - 1];
}

LabelObject* LabelDocument::find(const QString& name) {
    const int i = objectIndex(name);
    return i == 0 ? nullptr : &objects_[i - 1];
}

bool LabelDocument::addObject(const LabelObject& object) {
    // A second object of the same name could not be reached, as the hash keeps one position per
    // name.
    if (object.name.isEmpty() || objectIndex(object.name) != 0) return false;
    index_.insert(object.name, static_cast<qsizetype>(objects_.size()));
    objects_.push_back(object);
    changed_ = true;
    return true;
}

bool LabelDocument::insertObject(int index, const LabelObject& object) {
    if (object.name.isEmpty() || objectIndex(object.name) != 0) return false;
    // With three objects, an index of 0 or less becomes position 0 and an index of 9 becomes
    // position 3, the end of the list.
    const size_t at = static_cast<size_t>(std::clamp(index, 1, objectCount() + 1) - 1);
    objects_.insert(objects_.begin() + static_cast<std::ptrdiff_t>(at), object);
    for (size_t j = at; j < objects_.size(); ++j)
        index_[objects_[j].name] = static_cast<qsizetype>(j);  // the objects after it moved down
    changed_ = true;
    return true;
}

bool LabelDocument::modifyObject(const LabelObject& changed, ObjectChange change) {
    LabelObject* o = find(changed.name);
    if (!o) return false;
    // The fields below are assigned without comparing them, so this copy is what decides at the
    // end whether anything differed.
    const LabelObject before = *o;
    o->kind = changed.kind;
    o->x = changed.x;
    o->y = changed.y;
    o->width = changed.width;
    o->height = changed.height;
    if (change.data) {
        o->data = changed.data;
        o->tableFormat = changed.tableFormat;
        o->pens = changed.pens;
    }
    if (change.attributes) o->attributes = changed.attributes;
    if (!(*o == before)) changed_ = true;
    return true;
}

bool LabelDocument::removeObject(const QString& name) {
    const int i = objectIndex(name);
    if (i == 0) return false;
    // The name passed in must not be a reference into objects_: erasing moves later objects into
    // this place, and the lines below would then work with another name.
    objects_.erase(objects_.begin() + (i - 1));
    index_.remove(name);
    for (size_t j = static_cast<size_t>(i - 1); j < objects_.size(); ++j)
        index_[objects_[j].name] = static_cast<qsizetype>(j);  // the objects after it moved up
    selection_.removeAll(name);
    changed_ = true;
    return true;
}

void LabelDocument::setContent(const LabelContent& content) {
    // The comparison has to come before the assignments below, which overwrite the old content.
    if (pageWidth_ != content.pageWidth || pageHeight_ != content.pageHeight ||
        objects_ != content.objects)
        changed_ = true;
    pageWidth_ = content.pageWidth;
    pageHeight_ = content.pageHeight;
    objects_ = content.objects;
    index_.clear();
    for (size_t i = 0; i < objects_.size(); ++i)
        index_.insert(objects_[i].name, static_cast<qsizetype>(i));
    selection_.clear();
    // Needs the rebuilt hash, since selectObject drops names that it does not find there.
    for (const QString& name : content.selection) selectObject(name);
}

void LabelDocument::clear() {
    // The page size and the clipboard stay, so clearing a label without objects changes nothing.
    if (!objects_.empty()) changed_ = true;
    objects_.clear();
    index_.clear();
    selection_.clear();
}

bool LabelDocument::setObjectX(const QString& name, int x) {
    return assignPlace(find(name), &LabelObject::x, x, changed_);
}
bool LabelDocument::setObjectY(const QString& name, int y) {
    return assignPlace(find(name), &LabelObject::y, y, changed_);
}
bool LabelDocument::setObjectW(const QString& name, int w) {
    return assignPlace(find(name), &LabelObject::width, w, changed_);
}
bool LabelDocument::setObjectH(const QString& name, int h) {
    return assignPlace(find(name), &LabelObject::height, h, changed_);
}
bool LabelDocument::setObjectData(const QString& name, const QString& data) {
    LabelObject* o = find(name);
    // The comma expression gives true for an existing object, even when the data was already
    // equal.
    return o ? (assignChanged(o->data, data, changed_), true) : false;
}
bool LabelDocument::setObjectFormat(const QString& name, const QString& format) {
    LabelObject* o = find(name);
    return o ? (assignChanged(o->tableFormat, format, changed_), true) : false;
}

QString LabelDocument::nextFreeObjectName(const QString& code) const {
    // With TXT1 and TXT3 in use, the code TXT gives TXT2.
    for (int n = 1;; ++n) {
        const QString candidate = code + QString::number(n);
        if (objectIndex(candidate) == 0) return candidate;
    }
}

QString LabelDocument::attribString(const QString& name, const QString& key) const {
    const LabelObject* o = object(name);
    if (!o) return {};
    // A key that is present wins, even over the font name fallback below.
    if (const auto value = attributeValue(o->attributes, key)) return *value;
    if (key.compare(QLatin1String("Font"), Qt::CaseInsensitive) == 0 && o->kind == kKindText) {
        return unquoted(
            attributeValue(o->attributes, QStringLiteral("ObjectFontName")).value_or(QString()));
    }
    return {};
}

double LabelDocument::attribValue(const QString& name, const QString& key) const {
    return leadingNumber(attribString(name, key));
}

bool LabelDocument::setObjectAttrib(const QString& name, const QString& items) {
    LabelObject* o = find(name);
    if (!o) return false;
    // Compares the whole merged text, so a merge that ends in the same text does not raise the
    // flag.
    assignChanged(o->attributes, mergeAttributes(o->attributes, items), changed_);
    return true;
}

QString LabelDocument::readLabelAttribute(const QString& name, const QString& key) const {
    if (name.isEmpty() || key.isEmpty()) return {};
    const LabelObject* o = object(name);
    return o ? varnook::readLabelAttribute(o->attributes, key) : QString();
}

void LabelDocument::selectObject(const QString& name) {
    if (name.isEmpty()) {
        selection_.clear();
        return;
    }
    // Selecting an object again keeps its first place in the order.
    if (objectIndex(name) != 0 && !selection_.contains(name)) selection_.append(name);
}

void LabelDocument::selectAll() {
    selection_.clear();
    for (const LabelObject& o : objects_) selection_.append(o.name);
}

void LabelDocument::removeAllMemObjects() {
    memObjects_.clear();
}

bool LabelDocument::storeMemObject(const QString& name, const QString& tag) {
    const LabelObject* o = object(name);
    if (!o) return false;
    // Stored names may repeat; memObjectInfo then answers with the first one stored.
    memObjects_.push_back({tag, *o});
    return true;
}

QString LabelDocument::memObjectName(int i) const {
    if (i < 1 || i > memObjectCount()) return {};
    return memObjects_[i - 1].object.name;
}

const LabelObject* LabelDocument::memObjectInfo(const QString& name) const {
    for (const MemObject& m : memObjects_)
        if (m.object.name == name) return &m.object;
    return nullptr;
}

bool LabelDocument::loadMemObject(const QString& storedName, const QString& newName) {
    const LabelObject* stored = memObjectInfo(storedName);
    if (!stored) return false;
    LabelObject copy = *stored;
    copy.name = newName;
    // An empty name or one in use is refused here, and the stored object remains for further
    // copies.
    return addObject(copy);
}

QStringList stringToArray(const QString& text, const QString& separator) {
    // Splitting an empty text would give a list of one empty string, not an empty list.
    if (text.isEmpty()) return {};
    return text.split(separator);
}

QString parseStr(const QString& text) {
    return text.section(QLatin1Char(','), 0, 0);
}

}  // namespace varnook
