#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

#include "labeldoc/LabelObject.h"

namespace varnook {

/// What an edit changes and undo puts back: the page size, the objects in their order, and the
/// selection the edit worked on.
struct LabelContent {
    int pageWidth = 0;
    int pageHeight = 0;
    std::vector<LabelObject> objects;
    QStringList selection;
    /// Same page and objects (the selection is not content).
    bool sameLabel(const LabelContent& other) const {
        return pageWidth == other.pageWidth && pageHeight == other.pageHeight &&
               objects == other.objects;
    }
};

/// Which parts of an object ModifyObject changes besides its geometry.
struct ObjectChange {
    bool data = true;        ///< data text, table format and pens
    bool attributes = true;  ///< attribute text
};

/// One label layout: a page (label) size in twips and an ordered list of named objects, with the
/// canvas operations that the program performs on it (adding, changing, removing, attribute
/// text, selection and the object clipboard). Copyable: print jobs take a copy.
class LabelDocument {
public:
    static constexpr const char* kLabName = "Lab";

    int pageWidth() const { return pageWidth_; }
    int pageHeight() const { return pageHeight_; }
    void setPageSize(int width, int height);

    // Objects, in canvas order.
    const std::vector<LabelObject>& objects() const { return objects_; }
    int objectCount() const { return static_cast<int>(objects_.size()); }
    /// 1-based index of the object of that exact name, 0 when absent.
    int objectIndex(const QString& name) const;
    const LabelObject* object(const QString& name) const;
    /// Adds an object; a name already in use replaces nothing and returns false.
    bool addObject(const LabelObject& object);
    /// Changes an object's geometry and, as the flags say, its data and attributes.
    bool modifyObject(const LabelObject& object, ObjectChange change = {});
    bool removeObject(const QString& name);
    /// Inserts an object before the 1-based position index (past the end appends); a name already
    /// in use inserts nothing and returns false.
    bool insertObject(int index, const LabelObject& object);
    void clear();

    bool setObjectX(const QString& name, int x);
    bool setObjectY(const QString& name, int y);
    bool setObjectW(const QString& name, int w);
    bool setObjectH(const QString& name, int h);
    bool setObjectData(const QString& name, const QString& data);
    bool setObjectFormat(const QString& name, const QString& format);

    /// Code followed by the smallest positive number that no object's name uses (TXT1, TXT2...).
    QString nextFreeObjectName(const QString& code) const;

    // Attribute text.
    /// The text value of a key, "" when absent. "Font" answers a text object's ObjectFontName.
    QString attribString(const QString& name, const QString& key) const;
    /// The numeric value of a key, 0 when absent or not numeric.
    double attribValue(const QString& name, const QString& key) const;
    /// Merges items into an object's attribute text (see mergeAttributes).
    bool setObjectAttrib(const QString& name, const QString& items);
    /// ReadLabelAttribute on one object.
    QString readLabelAttribute(const QString& name, const QString& key) const;

    // Selection, in the order objects were selected.
    /// Adds an object to the selection; "" clears it.
    void selectObject(const QString& name);
    void selectAll();
    const QStringList& selection() const { return selection_; }
    int selectedObjectCount() const { return static_cast<int>(selection_.size()); }

    // The object clipboard: copies of objects stored under their own names with a tag.
    void removeAllMemObjects();
    bool storeMemObject(const QString& name, const QString& tag);
    int memObjectCount() const { return static_cast<int>(memObjects_.size()); }
    /// The stored object's own name, i counted from 1.
    QString memObjectName(int i) const;
    const LabelObject* memObjectInfo(const QString& name) const;
    /// Inserts a copy of a stored object under a new name.
    bool loadMemObject(const QString& storedName, const QString& newName);

    /// Whether the content (page or objects) changed since the flag was last cleared. Every
    /// operation that really alters content sets it; selection and clipboard never do.
    bool isChanged() const { return changed_; }
    /// Sets or clears the changed flag (cleared after loading and saving).
    void setChanged(bool changed) { changed_ = changed; }

    /// Page, objects and selection, for undoing (objects' texts are shared, so a copy is cheap).
    LabelContent content() const { return {pageWidth_, pageHeight_, objects_, selection_}; }
    /// Puts back content taken with content(): the selection keeps the objects that exist; the
    /// clipboard stays; the changed flag is set when page or objects differ.
    void setContent(const LabelContent& content);

    /// Document content (page and objects), not selection or clipboard.
    bool sameContent(const LabelDocument& other) const {
        return pageWidth_ == other.pageWidth_ && pageHeight_ == other.pageHeight_ &&
               objects_ == other.objects_;
    }

private:
    LabelObject* find(const QString& name);

    int pageWidth_ = 0;
    int pageHeight_ = 0;
    std::vector<LabelObject> objects_;
    QHash<QString, qsizetype> index_;  ///< object name -> position in objects_
    QStringList selection_;
    struct MemObject {
        QString tag;
        LabelObject object;
    };
    std::vector<MemObject> memObjects_;
    bool changed_ = false;
};

/// Splits a list text at a separator ("a|b|c" -> a, b, c).
QStringList stringToArray(const QString& text, const QString& separator);

/// The first ","-separated field of a text.
QString parseStr(const QString& text);

}  // namespace varnook
