/*
 * Carries out the designer's edits on a LabelDocument: copying, deleting and restoring objects,
 * finding them under a point or a band, and ordering, moving, grouping, styling and saving them.
 * Edits mostly take their objects from the document's selection and write through its setters,
 * which keep the changed flag. A group is an object named GRP and so on, whose attribute text
 * lists its members as OBJ1, OBJ2 and onwards while the members wait at kOffLabel. Callers' texts
 * bound for attribute text pass semicolonRefusal before anything is written. Style changes that
 * affect text width measure fields first, then grow boxes and refit texts.
 */
#include "labeldoc/LabelEditing.h"

#include <QHash>
#include <QLineF>
#include <QRectF>
#include <QSet>
#include <algorithm>
#include <climits>
#include <cmath>

#include "base/Numbers.h"
#include "labeldoc/AttributeText.h"
#include "labeldoc/LabelFile.h"
#include "labeldoc/ObjectStyle.h"

namespace varnook {

namespace {

constexpr int kOffLabel = -10000;  // where group members wait
// In twips, a tenth of an inch: a pasted copy lands beside its original and not exactly on it.
constexpr int kPasteOffset = 144;

bool isGroup(const QString& name) {
    return name.startsWith(QLatin1String("GRP"));
}

/// Objects that belong to the label itself, not to its drawing.
bool isHolder(const QString& name) {
    // Copying, deleting and reordering pass over these names even when they are selected.
    return name == QLatin1String(LabelDocument::kLabName) || name == QLatin1String("editboxObject");
}

/// The code a copy is named with: a known code (BA6 stays BA6), else the name without its
/// trailing digits.
QString codeForCopy(const QString& name) {
    const QString code = objectCode(name);
    if (objectCodeInfo(code) && name.startsWith(code)) return code;
    // Logo12 gives Logo. A name of digits alone gives an empty code, and the copy is then named by
    // a number alone.
    qsizetype end = name.size();
    while (end > 0 && name[end - 1].isDigit()) --end;
    return name.left(end);
}

QString freeNameFrom(const LabelDocument& doc, const QString& code, int first) {
    // Lower free numbers are left unused: starting from 4, TXT gives TXT4 even when TXT2 is free.
    for (int n = std::max(1, first);; ++n) {
        const QString candidate = code + QString::number(n);
        if (doc.objectIndex(candidate) == 0) return candidate;
    }
}

QString memberKey(int k) {
    return QStringLiteral("OBJ") + QString::number(k);
}

}  // namespace

QStringList groupMembers(const LabelDocument& doc, const QString& group) {
    QStringList members;
    const LabelObject* o = doc.object(group);
    if (!o) return members;
    const QHash<QString, QString> items = attributeIndex(o->attributes);  // one pass, however many
    for (int k = 1;; ++k) {
        const QString name = items.value(memberKey(k).toCaseFolded()).trimmed();
        // The first missing or blank number ends the list, so OBJ1 and OBJ3 without OBJ2 give one
        // member. The names are not checked against the document; callers do that.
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
        // Members point back to their group by this position in the clipboard, and -1 marks an
        // entry that was selected itself. The member number is k + 1 even when earlier members are
        // missing, so that pasting rewrites the right OBJ item.
        const int at = static_cast<int>(clipboard.entries.size());
        clipboard.entries.push_back({*o, -1, 0});
        if (!isGroup(name)) continue;
        const QStringList members = groupMembers(doc, name);
        for (int k = 0; k < members.size(); ++k)
            if (const LabelObject* m = doc.object(members[k]))
                clipboard.entries.push_back({*m, at, k + 1});
    }
    return clipboard;
}

DeletedObjects deleteObjects(LabelDocument& doc) {
    QStringList doomed;
    for (const QString& name : doc.selection()) {
        if (isHolder(name)) continue;
        // A group takes its members with it, since they would otherwise stay behind off the label
        // with nothing that names them. The checks for doubles matter when a member is selected
        // along with its group.
        if (isGroup(name))
            for (const QString& member : groupMembers(doc, name))
                if (doc.objectIndex(member) != 0 && !doomed.contains(member)) doomed.append(member);
        if (!doomed.contains(name)) doomed.append(name);
    }
    doc.selectObject(QString());
    DeletedObjects deleted;
    // The positions are all read before the first removal, so they are places in the full list.
    // Each name here exists: members were checked above, and the selection holds only existing
    // objects.
    for (const QString& name : doomed)
        deleted.entries.push_back({doc.objectIndex(name), *doc.object(name)});
    for (const QString& name : doomed) doc.removeObject(name);
    // undoDelete inserts in this order. Of A, B, C, D with B and C deleted, B goes back to 2 and
    // then C to 3, which restores the list; the other way round, C would land behind D.
    std::sort(deleted.entries.begin(), deleted.entries.end(),
              [](const DeletedObjects::Entry& a, const DeletedObjects::Entry& b) {
                  return a.index < b.index;
              });
    return deleted;
}

LabelClipboard cutObjects(LabelDocument& doc, DeletedObjects& deleted) {
    // Copying must come first, as deleting clears the selection that it reads.
    LabelClipboard clipboard = copyObjects(doc);
    deleted = deleteObjects(doc);
    return clipboard;
}

QStringList pasteObjects(LabelDocument& doc, const LabelClipboard& clipboard) {
    doc.selectObject(QString());
    QStringList newNames;
    for (const LabelClipboard::Entry& entry : clipboard.entries) {
        LabelObject copy = entry.object;
        // The count grows with each copy added, so the starting number rises too: in a label of
        // five objects the first copy tries 6 and the second 7.
        copy.name = freeNameFrom(doc, codeForCopy(entry.object.name), doc.objectCount() + 1);
        // Members wait off the label like the originals; only entries without a group get a
        // visible place.
        if (entry.group >= 0) {
            copy.x = kOffLabel;
            copy.y = kOffLabel;
        } else {
            copy.x += kPasteOffset;
            copy.y += kPasteOffset;
        }
        doc.addObject(copy);
        // Kept in step with the clipboard entries, so an entry's group position also finds the
        // group's new name in this list.
        newNames.append(copy.name);
        // Its group (pasted before it) names the new copy instead of the original.
        if (entry.group >= 0 && entry.group < newNames.size())
            doc.setObjectAttrib(newNames[entry.group],
                                memberKey(entry.member) + QLatin1Char('=') + copy.name);
    }
    // Members are left out of the selection, so that moving or styling the pasted objects works on
    // the group and not on its hidden parts.
    for (qsizetype i = 0; i < newNames.size(); ++i)
        if (clipboard.entries[static_cast<size_t>(i)].group < 0) doc.selectObject(newNames[i]);
    return newNames;
}

QStringList undoDelete(LabelDocument& doc, DeletedObjects& deleted) {
    QHash<QString, QString> renamed;
    QStringList restored;
    for (const DeletedObjects::Entry& entry : deleted.entries) {
        LabelObject o = entry.object;
        // The name may have been given to another object since the deletion. The restored object
        // then takes a free name, and the old one is remembered for the groups that list it.
        if (doc.objectIndex(o.name) != 0) {
            const QString name = doc.nextFreeObjectName(codeForCopy(o.name));
            renamed.insert(o.name, name);
            o.name = name;
        }
        // Relies on the entries being sorted by index, so that everything that stood before this
        // object is back already.
        doc.insertObject(entry.index, o);
        restored.append(o.name);
    }
    // A second pass, because a group can stand before its members in the list and their new names
    // are known only once all are back.
    for (const QString& name : restored) {
        if (!isGroup(name)) continue;
        const QStringList members = groupMembers(doc, name);
        for (int k = 0; k < members.size(); ++k)
            if (renamed.contains(members[k]))
                doc.setObjectAttrib(
                    name, memberKey(k + 1) + QLatin1Char('=') + renamed.value(members[k]));
    }
    // Emptied so that a second undo does not insert the same objects again.
    deleted.entries.clear();
    return restored;
}

namespace {

constexpr double kHalfShapePen = 8;  // the designer draws shapes with a 15-twip pen

double distanceToSegment(QPointF p, QPointF a, QPointF b) {
    const QPointF d = b - a;
    const double length2 = d.x() * d.x() + d.y() * d.y();
    // The place of the nearest point along the segment, 0 at a and 1 at b. A segment without
    // length uses a itself, which avoids dividing by zero.
    double t = length2 > 0 ? QPointF::dotProduct(p - a, d) / length2 : 0;
    // Beyond an end, that end is the nearest point. From (0,0) to (10,0), the point (13,4) gives
    // 1.3, held at 1, and so a distance of 5.
    t = std::clamp(t, 0.0, 1.0);
    const QPointF q = a + d * t;
    return std::hypot(p.x() - q.x(), p.y() - q.y());
}

/// How far a point is from an ellipse's outline (centre c, half axes a and b, both positive),
/// to first order: exact on the outline, growing with the distance near it.
double distanceToEllipse(QPointF p, QPointF c, double a, double b) {
    const double dx = p.x() - c.x(), dy = p.y() - c.y();
    // Zero on the outline, negative inside and positive outside. Dividing by the length of its
    // gradient turns it into a distance: for half axes of 100, a point 110 from the centre gives
    // 0.21 / 0.022, about 9.5 instead of 10.
    const double f = dx * dx / (a * a) + dy * dy / (b * b) - 1;
    const double gx = 2 * dx / (a * a), gy = 2 * dy / (b * b);
    const double g = std::hypot(gx, gy);
    // The gradient is zero at the centre, where the outline is the smaller half axis away.
    return g > 0 ? std::abs(f) / g : std::min(a, b);
}

/// The box of an ellipse the designer draws: a circle takes the smaller side.
QRectF ellipseBox(const LabelObject& o, const QRect& box) {
    if (o.kind != kKindCircle) return QRectF(box);
    const double d = std::min(box.width(), box.height());
    // The circle sits at the top left of its box: a box of 200 by 100 gives a circle of 100 whose
    // right half of the box is empty.
    return QRectF(box.x(), box.y(), d, d);
}

bool isHollowShape(int kind) {
    return kind == kKindRectangle || kind == kKindCircle || kind == kKindOval;
}

}  // namespace

bool objectHit(const LabelObject& o, QPoint point, int tolerance) {
    if (o.kind == kKindAttributes) return false;
    // A line may run leftwards or upwards with a negative width or height, so its box is put
    // upright before testing.
    const QRect box = QRect(o.x, o.y, o.width, o.height).normalized();
    const QPointF p(point);
    const double reach =
        tolerance + (isHollowShape(o.kind) || o.kind == kKindLine ? kHalfShapePen : 0);
    // A cheap rejection that also bounds the exact tests below: nothing outside the grown box can
    // be hit.
    if (!QRectF(box).adjusted(-reach, -reach, reach, reach).contains(p)) return false;
    switch (o.kind) {
        case kKindLine:
            // Uses the signed width and height and not the upright box, which would lose the
            // direction in which the line slopes.
            return distanceToSegment(p, QPointF(o.x, o.y),
                                     QPointF(o.x + o.width, o.y + o.height)) <= reach;
        case kKindRectangle:
            // Inside by more than the reach is the hollow middle; a tiny frame has none.
            if (box.width() <= 2 * reach || box.height() <= 2 * reach) return true;
            return !QRectF(box).adjusted(reach, reach, -reach, -reach).contains(p);
        case kKindCircle:
        case kKindOval: {
            const QRectF e = ellipseBox(o, box);
            const double a = e.width() / 2, b = e.height() / 2;
            // Too small to have a hollow middle, so it is hit anywhere in its box. This also keeps
            // zero half axes out of distanceToEllipse, which divides by them.
            if (a <= reach || b <= reach)
                return e.adjusted(-reach, -reach, reach, reach).contains(p);
            return distanceToEllipse(p, e.center(), a, b) <= reach;
        }
        default:
            // Other kinds are hit anywhere in their box, grown by the tolerance.
            return true;
    }
}

QStringList objectsAt(const LabelDocument& doc, QPoint point, int tolerance) {
    QStringList found;
    const auto& objects = doc.objects();
    // Later objects lie in front of earlier ones, so walking backwards lists the frontmost first.
    for (auto it = objects.rbegin(); it != objects.rend(); ++it)
        if (objectHit(*it, point, tolerance)) found.append(it->name);
    return found;
}

QString objectAt(const LabelDocument& doc, QPoint point, int tolerance) {
    const auto& objects = doc.objects();
    // The same order as objectsAt, stopping at the first hit, so it agrees with the first name of
    // that list.
    for (auto it = objects.rbegin(); it != objects.rend(); ++it)
        if (objectHit(*it, point, tolerance)) return it->name;
    return {};
}

QString nextObjectAt(const LabelDocument& doc, QPoint point, int tolerance,
                     const QString& current) {
    const QStringList under = objectsAt(doc, point, tolerance);
    if (under.isEmpty()) return {};
    const qsizetype i = under.indexOf(current);
    // Steps from front to back and round again: over A, B, C the one after C is A. A current
    // object that is not under the point starts at the front, and a lone object follows itself.
    return i < 0 ? under.first() : under[(i + 1) % under.size()];
}

bool objectMeets(const LabelObject& o, const QRect& area) {
    if (o.kind == kKindAttributes) return false;
    // The extra twip gives level and upright lines, whose boxes have no height or width, an area
    // that the intersection test can find.
    const QRect box = QRect(o.x, o.y, o.width, o.height).normalized().adjusted(0, 0, 1, 1);
    if (!area.intersects(box)) return false;
    const QRectF band(area);
    switch (o.kind) {
        case kKindLine: {
            const QPointF a(o.x, o.y), b(o.x + o.width, o.y + o.height);
            // With an end inside, the line meets the band even if it crosses no edge. With both
            // ends outside, it can only meet the band by crossing one of the four edges tested
            // below.
            if (band.contains(a) || band.contains(b)) return true;
            const QLineF line(a, b);
            const QPointF c[] = {band.topLeft(), band.topRight(), band.bottomRight(),
                                 band.bottomLeft()};
            for (int i = 0; i < 4; ++i)
                if (line.intersects(QLineF(c[i], c[(i + 1) % 4])) == QLineF::BoundedIntersection)
                    return true;
            return false;
        }
        case kKindRectangle:
            // The pen covers a frame this thin completely, so there is no middle in which a band
            // could miss it.
            if (box.width() <= 2 * kHalfShapePen || box.height() <= 2 * kHalfShapePen) return true;
            // A band that lies wholly in the hollow middle does not touch the frame; otherwise the
            // box test above has already shown that they meet.
            return !QRectF(box)
                        .adjusted(kHalfShapePen, kHalfShapePen, -kHalfShapePen, -kHalfShapePen)
                        .contains(band);
        case kKindCircle:
        case kKindOval: {
            // A band (convex) lies inside the ellipse when its four corners do.
            const QRectF e = ellipseBox(o, box);
            // Half axes of the pen's inner edge. Without a positive size there is no hollow
            // middle, and the division below would fail.
            const double a = e.width() / 2 - kHalfShapePen, b = e.height() / 2 - kHalfShapePen;
            if (a <= 0 || b <= 0) return true;
            for (const QPointF c :
                 {band.topLeft(), band.topRight(), band.bottomRight(), band.bottomLeft()}) {
                const double dx = (c.x() - e.center().x()) / a, dy = (c.y() - e.center().y()) / b;
                if (dx * dx + dy * dy > 1) return true;
            }
            return false;
        }
        default:
            return true;
    }
}

namespace {

/// Puts the selected objects first or last; holders stay at their own places.
bool reorderSelection(LabelDocument& doc, bool toFront) {
    QStringList moving, rest, order;
    QList<std::pair<int, QString>> holders;
    const QStringList& selected = doc.selection();
    // Splits the objects into three lists that each keep their present order, so several selected
    // objects keep their order among themselves.
    for (int i = 0; i < doc.objectCount(); ++i) {
        const QString& name = doc.objects()[static_cast<size_t>(i)].name;
        if (isHolder(name))
            holders.append({i, name});
        else if (selected.contains(name))
            moving.append(name);
        else
            rest.append(name);
    }
    if (moving.isEmpty()) return false;
    order = toFront ? rest + moving : moving + rest;
    // Holders go back in rising position, so each lands exactly where it was. With A, Lab, B, C
    // and A brought to front, the others become B, C, A, and Lab at position 1 gives B, Lab, C, A.
    for (const auto& [i, name] : holders) order.insert(std::min<qsizetype>(i, order.size()), name);
    // A real copy: selected refers to the document's own list, from which removeObject takes
    // names.
    const QStringList keep = selected;
    bool changed = false;
    for (int i = 0; i < order.size(); ++i) {
        // Places before i already match the wanted order, so the object for this place stands
        // further back and can be taken out without disturbing them. An order that already fits
        // causes no edit and returns false.
        if (doc.objects()[static_cast<size_t>(i)].name == order[i]) continue;
        // A copy, because removeObject erases the element that the pointer leads to, along with
        // its name.
        const LabelObject o = *doc.object(order[i]);
        doc.removeObject(o.name);
        doc.insertObject(i + 1, o);
        changed = true;
    }
    if (changed) {
        // Clearing first restores the old order of selection, where the moved objects would
        // otherwise come last.
        doc.selectObject(QString());
        for (const QString& name : keep) doc.selectObject(name);
    }
    return changed;
}

}  // namespace

bool bringToFront(LabelDocument& doc) {
    return reorderSelection(doc, true);
}
bool sendToBack(LabelDocument& doc) {
    return reorderSelection(doc, false);
}

bool moveSelection(LabelDocument& doc, int dx, int dy) {
    if (dx == 0 && dy == 0) return false;
    bool moved = false;
    for (const QString& name : doc.selection()) {
        const LabelObject* o = doc.object(name);
        if (!o) continue;
        const auto shifted = [](int v, int d) {
            // The sum is made in 64 bits and held to the int range, so a far-off object stops at
            // the limit instead of wrapping round.
            return static_cast<int>(std::clamp<qint64>(qint64(v) + d, INT_MIN, INT_MAX));
        };
        const int x = shifted(o->x, dx), y = shifted(o->y, dy);
        doc.setObjectX(name, x);
        doc.setObjectY(name, y);
        // Set for an object that exists, even if its coordinate was already at the limit and did
        // not change.
        moved = true;
    }
    return moved;
}

QPoint labelGrid(const LabelDocument& doc) {
    const QString lab = QLatin1String(LabelDocument::kLabName);
    // A missing holder or key reads as 0, which the snapping functions below take as no grid.
    return QPoint(roundHalfEven(doc.attribValue(lab, QStringLiteral("GridHorz"))),
                  roundHalfEven(doc.attribValue(lab, QStringLiteral("GridVert"))));
}

QString setLabelGrid(LabelDocument& doc, const QString& gridHorz, const QString& gridVert) {
    // Both texts are checked before either is written, so a refusal leaves the grid as it was. An
    // empty text keeps the present value.
    for (const QString& text : {gridHorz, gridVert})
        if (QString refusal = semicolonRefusal(text); !refusal.isEmpty()) return refusal;
    const QString lab = QLatin1String(LabelDocument::kLabName);
    if (!gridHorz.isEmpty()) doc.setObjectAttrib(lab, QStringLiteral("GridHorz=") + gridHorz);
    if (!gridVert.isEmpty()) doc.setObjectAttrib(lab, QStringLiteral("GridVert=") + gridVert);
    return {};
}

namespace {

/// The nearest grid line: a remainder up to half a step goes back, more goes on.
int snapped(int value, int page, int divisions) {
    // Grid lines are multiples of the rounded step: a page of 1000 in 3 divisions has lines at 0,
    // 333, 666 and 999.
    const int step = roundHalfEven(static_cast<double>(page) / divisions);
    if (step <= 0) return value;  // a grid finer than a twip: nothing to snap to
    const qint64 r = value % step;
    // With a step of 100, the value 150 goes back to 100 and 151 goes on to 200.
    const qint64 to = step / 2.0 >= static_cast<double>(r) ? value - r : value - r + step;
    return static_cast<int>(
        std::clamp<qint64>(to, INT_MIN, INT_MAX));  // far-off objects stay far off
}

}  // namespace

int snapToGridLine(int value, int page, int divisions) {
    // The check also keeps a zero out of the division in snapped.
    return divisions > 0 ? snapped(value, page, divisions) : value;
}

QRect resizedRect(const QRect& start, int handle, QPoint delta, int pageWidth, int pageHeight,
                  QPoint grid) {
    const auto shifted = [](int v, int d) {
        // Half the int range, so that the difference between two edges held to it still fits an
        // int as a width or height.
        return static_cast<int>(std::clamp<qint64>(qint64(v) + d, INT_MIN / 2, INT_MAX / 2));
    };
    qint64 left = start.x(), top = start.y();
    qint64 right = left + start.width(), bottom = top + start.height();
    // Handles run clockwise from 0 at the top left: 1 is the top middle, 3 the right side, 5 the
    // bottom and 7 the left side. A corner moves two edges, a side handle one.
    const bool moveLeft = handle == 0 || handle == 6 || handle == 7;
    const bool moveRight = handle == 2 || handle == 3 || handle == 4;
    const bool moveTop = handle == 0 || handle == 1 || handle == 2;
    const bool moveBottom = handle == 4 || handle == 5 || handle == 6;
    if (moveLeft) left = snapToGridLine(shifted(int(left), delta.x()), pageWidth, grid.x());
    // The edge itself snaps, not the size, and the opposite edge stays put. With the right edge at
    // 300 and a step of 100, a drag of 47 gives 300 again and a drag of 60 gives 400.
    if (moveRight) right = snapToGridLine(shifted(int(right), delta.x()), pageWidth, grid.x());
    if (moveTop) top = snapToGridLine(shifted(int(top), delta.y()), pageHeight, grid.y());
    if (moveBottom) bottom = snapToGridLine(shifted(int(bottom), delta.y()), pageHeight, grid.y());
    // An edge dragged past its opposite stops there: sizes never turn negative.
    if (moveLeft) left = std::min(left, right);
    if (moveRight) right = std::max(right, left);
    if (moveTop) top = std::min(top, bottom);
    if (moveBottom) bottom = std::max(bottom, top);
    return QRect(int(left), int(top), int(right - left), int(bottom - top));
}

bool snapToGrid(LabelDocument& doc, int gridHorz, int gridVert) {
    // Both directions need a grid; with only one set, nothing moves.
    if (gridHorz <= 0 || gridVert <= 0) return false;
    bool moved = false;
    for (const QString& name : doc.selection()) {
        const LabelObject* o = doc.object(name);
        if (!o) continue;
        const int x = snapped(o->x, doc.pageWidth(), gridHorz);
        const int y = snapped(o->y, doc.pageHeight(), gridVert);
        // Compared before the setters run, because o points at the live object and would already
        // show the new place. Sizes are left alone.
        moved = moved || x != o->x || y != o->y;
        doc.setObjectX(name, x);
        doc.setObjectY(name, y);
    }
    return moved;
}

void fitTextObject(LabelDocument& doc, const QString& name, const TextMeasure& measure) {
    const LabelObject* o = doc.object(name);
    if (name.isEmpty() || !o) return;
    // Fits from the Text attribute and not from the data, which may hold a text cut earlier; a box
    // that has become wider can so show more of it again.
    const QString text = doc.attribString(name, QStringLiteral("Text"));
    if (text.isEmpty()) return;
    TextStyle style = textStyleOf(o->attributes);
    style.italic = style.underline = false;  // measured by face, size and weight
    const int width = o->width;
    // The longest beginning of the text that the box holds. A text exactly as wide as its box
    // stays whole: a new text is made exactly as wide as it measures.
    const auto fits = [&](qsizetype length) {
        return measure(text.left(length), style).width() <= width;
    };
    // Halves the span between a length that fits and one that does not, taking it that longer
    // beginnings are no narrower. For 10 characters of which 6 fit, it tries 5, 7 and 6 and stops
    // with 6. A length of 0 counts as fitting, so the data can end up empty.
    qsizetype fitting = 0, tooWide = text.size() + 1;
    if (fits(text.size())) {
        fitting = text.size();
    } else {
        tooWide = text.size();
        while (tooWide - fitting > 1) {
            const qsizetype mid = fitting + (tooWide - fitting) / 2;
            (fits(mid) ? fitting : tooWide) = mid;
        }
    }
    doc.setObjectData(name, text.left(fitting));
    // The height is measured from the whole text, not from the part that fits.
    doc.setObjectH(name, measure(text, style).height());
    doc.selectObject(name);
}

CreateResult groupObjects(LabelDocument& doc, const ToolbarStyle& style,
                          const TextMeasure& measure) {
    // Counts all selected objects, but only TXT and DAT objects become members below; the others
    // stay where they are and lose their selection.
    if (doc.selectedObjectCount() < 2) return {};
    struct Member {
        QString name;
        int x, y;
        QString data;
    };
    std::vector<Member> members;
    for (const QString& name : doc.selection()) {
        if (!name.startsWith(QLatin1String("TXT")) && !name.startsWith(QLatin1String("DAT")))
            continue;
        const LabelObject* o = doc.object(name);
        if (o) members.push_back({name, o->x, o->y, o->data});
    }
    if (members.empty()) return {};
    // Members are numbered from left to right, and their data is joined in that order. Those at
    // the same x keep the order in which they were selected.
    std::stable_sort(members.begin(), members.end(),
                     [](const Member& a, const Member& b) { return a.x < b.x; });
    QString list, text;
    QStringList parts{style.fontName, style.fontSize};
    for (size_t t = 0; t < members.size(); ++t) {
        list += memberKey(static_cast<int>(t) + 1) + QLatin1Char('=') + members[t].name +
                QLatin1Char(';');
        text += members[t].data;
        parts << members[t].name;
    }
    parts << text;
    // Refuse before anything moves: the group's attribute text would break.
    CreateResult result;
    for (const QString& part : parts) {
        result.error = semicolonRefusal(part);
        if (!result.error.isEmpty()) return result;
    }
    ToolbarStyle groupStyle = style;
    // A size that is zero or no number would leave the group's text without a usable height.
    if (leadingNumber(groupStyle.fontSize) == 0) groupStyle.fontSize = QStringLiteral("10");
    doc.selectObject(QString());
    for (const Member& m : members) {
        doc.setObjectX(m.name, kOffLabel);
        doc.setObjectY(m.name, kOffLabel);
        // The old place is kept in the member's own attributes, where ungroupObjects finds it. A
        // member at 300, 500 gets X=300;Y=500 and waits at kOffLabel; the values come from the
        // list made earlier, so moving it first loses nothing.
        doc.setObjectAttrib(m.name, QStringLiteral("X=%1;Y=%2").arg(m.x).arg(m.y));
    }
    // The group takes the place of its leftmost member, including that member's y.
    return createLabelObject(doc, QStringLiteral("GRP"), members.front().x, members.front().y, text,
                             list, groupStyle, measure);
}

QString ungroupObjects(LabelDocument& doc) {
    if (doc.selectedObjectCount() > 1) return QStringLiteral("Select only one group to ungroup");
    if (doc.selectedObjectCount() == 0 || !isGroup(doc.selection().front())) return {};
    // A copy of the name, since the next line empties the list it comes from.
    const QString group = doc.selection().front();
    doc.selectObject(QString());
    for (const QString& member : groupMembers(doc, group)) {
        if (doc.objectIndex(member) == 0) continue;
        // Both coordinates have to be read before the last line of this loop overwrites X and Y.
        doc.setObjectX(member, roundHalfEven(doc.attribValue(member, QStringLiteral("X"))));
        doc.setObjectY(member, roundHalfEven(doc.attribValue(member, QStringLiteral("Y"))));
        doc.setObjectAttrib(member, QStringLiteral("X=;Y="));
    }
    // Only the group object goes, and only after its attribute text has given the member names.
    doc.removeObject(group);
    return {};
}

namespace {

void setOnSelection(LabelDocument& doc, const QString& items) {
    for (const QString& name : doc.selection()) doc.setObjectAttrib(name, items);
}

void refitSelection(LabelDocument& doc, const TextMeasure& measure) {
    // Walks a copy of the list, because fitTextObject selects the object it fits and so may write
    // to the selection.
    for (const QString& name : QStringList(doc.selection())) fitTextObject(doc, name, measure);
}

/// A selected data field as it was before a style change.
struct FieldBox {
    QString name;
    TextStyle style;
    int width;
};

/// The style printing measures a field in: face, size and weight.
TextStyle printedStyle(const LabelObject& o) {
    TextStyle style = textStyleOf(o.attributes);
    // Italic and underline are left out of the measuring, as in fitTextObject, so both judge
    // widths alike.
    style.italic = style.underline = false;
    return style;
}

// Has to run before the new attributes are set: afterwards the old style can no longer be read,
// and growFieldBoxes could not tell what used to fit.
std::vector<FieldBox> selectedFieldBoxes(const LabelDocument& doc) {
    std::vector<FieldBox> boxes;
    for (const QString& name : doc.selection())
        if (const LabelObject* o = doc.object(name);
            o && o->kind == kKindText && objectCode(name) == QLatin1String("DAT"))
            boxes.push_back({name, printedStyle(*o), o->width});
    return boxes;
}

/// The most sample characters a box is taken to hold: far beyond any label.
constexpr int kMostSampleCharacters = 2000;

/// Grows each field's box that its new style would cut: every text it printed whole before it
/// prints whole after, as far as the label's right edge. A box never shrinks here.
void growFieldBoxes(LabelDocument& doc, const std::vector<FieldBox>& before,
                    const FieldValues& values, const TextMeasure& measure) {
    for (const FieldBox& box : before) {
        const LabelObject* o = doc.object(box.name);
        if (!o) continue;
        const auto heldBefore = [&](const QString& text) {
            // Judges by the old style and the old width, not by the object as it is now.
            return fieldBoxWidth({text}, box.style, measure) <= box.width;
        };
        const int field =
            roundHalfEven(leadingNumber(doc.attribString(box.name, QStringLiteral("FldNumb"))));
        QStringList texts = values ? values(field) : QStringList();
        if (texts.isEmpty()) {
            // No list: as many characters of the font as the box held.
            int held = 0, tooMany = kMostSampleCharacters + 1;
            // The same halving search as in fitTextObject, here for the number of sample
            // characters that the box held in its old style.
            while (tooMany - held > 1) {
                const int middle = held + (tooMany - held) / 2;
                (heldBefore(fieldSampleText(middle)) ? held : tooMany) = middle;
            }
            texts = {fieldSampleText(held)};
        }
        texts.append(doc.attribString(box.name, QStringLiteral("Text")));
        QStringList whole;
        // Texts that were already cut before the change do not count, so they cannot make the box
        // grow.
        for (const QString& text : texts)
            if (!text.isEmpty() && heldBefore(text)) whole.append(text);
        if (whole.isEmpty()) continue;
        // The object's attributes already hold the new style here, while box.style still holds the
        // old one.
        int needed = fieldBoxWidth(whole, printedStyle(*o), measure);
        const int room = doc.pageWidth() - o->x;
        // A box at x 4000 on a page of 5500 that needs 1800 gets 1500. A field that starts at or
        // beyond the right edge has no room to measure by, and its growth is not limited.
        if (room > 0) needed = std::min(needed, room);
        if (needed > o->width) doc.setObjectW(box.name, needed);
    }
}

}  // namespace

bool applyStyleTool(LabelDocument& doc, const QString& toolId, bool state,
                    const TextMeasure& measure, const FieldValues& values) {
    const QString flag = state ? QStringLiteral("1") : QStringLiteral("0");
    struct Fixed {
        const char* tool;
        const char* items;
    };
    // Tools whose items do not depend on the state. The colours keep red in the lowest byte and
    // blue in the third, so 255 is red and 16711680, which is 255 times 65536, is blue.
    static constexpr Fixed kFixed[] = {
        {"ID_Left", "ObjectAlign=0"},
        {"ID_Center", "ObjectAlign=1;ObjectBorderStyle=1"},
        {"ID_Right", "ObjectAlign=2;ObjectBorderStyle=1"},
        {"ID_Black", "ForeColor=0"},
        {"ID_Red", "ForeColor=255"},
        {"ID_Blue", "ForeColor=16711680"},
        {"ID_Green", "ForeColor=65280"},
    };
    for (const Fixed& f : kFixed) {
        if (toolId == QLatin1String(f.tool)) {
            setOnSelection(doc, QLatin1String(f.items));
            return true;
        }
    }
    if (toolId == QLatin1String("ID_Bold")) {
        const std::vector<FieldBox> before = selectedFieldBoxes(doc);
        setOnSelection(doc, QStringLiteral("FontBold=") + flag);
        // Growing comes before refitting: the refit cuts each text to its box, and with the old
        // width it would cut a field that is about to get more room.
        growFieldBoxes(doc, before, values, measure);
        refitSelection(doc, measure);
    } else if (toolId == QLatin1String("ID_Italic")) {
        // No refit here or for underline, since neither style takes part in measuring.
        setOnSelection(doc, QStringLiteral("FontItalic=") + flag);
    } else if (toolId == QLatin1String("ID_Underline")) {
        setOnSelection(doc, QStringLiteral("FontUnderline=") + flag);
    } else if (toolId == QLatin1String("ID_Border")) {
        applyBorderStyle(doc, state);
    } else {
        // An unknown tool leaves the document untouched, so the caller can tell that it was not a
        // style tool.
        return false;
    }
    return true;
}

QString applyFontName(LabelDocument& doc, const QString& fontName, const TextMeasure& measure,
                      const FieldValues& values) {
    // Checked before the boxes are measured or any object is written, so a refused name leaves the
    // whole selection as it was.
    if (QString refusal = semicolonRefusal(fontName); !refusal.isEmpty()) return refusal;
    const std::vector<FieldBox> before = selectedFieldBoxes(doc);
    setOnSelection(doc,
                   QStringLiteral("FontName=15;ObjectFontName=\"") + fontName + QLatin1Char('"'));
    growFieldBoxes(doc, before, values, measure);
    refitSelection(doc, measure);
    return {};
}

QString applyFontSize(LabelDocument& doc, const QString& size, const TextMeasure& measure,
                      const FieldValues& values) {
    if (QString refusal = semicolonRefusal(size); !refusal.isEmpty()) return refusal;
    const std::vector<FieldBox> before = selectedFieldBoxes(doc);
    // The size is stored as the text given; apart from the check above, it is not tested for being
    // a number.
    setOnSelection(doc, QStringLiteral("FontSize=") + size);
    growFieldBoxes(doc, before, values, measure);
    refitSelection(doc, measure);
    return {};
}

void applyForeColor(LabelDocument& doc, long color) {
    setOnSelection(doc, QStringLiteral("ForeColor=") + QString::number(color));
}

QString editObjectText(LabelDocument& doc, const QString& text) {
    // Without exactly one selected object, or with an empty text, nothing happens and no message
    // is given.
    if (doc.selectedObjectCount() != 1 || text.isEmpty()) return {};
    if (QString refusal = semicolonRefusal(text); !refusal.isEmpty()) return refusal;
    const QString name = doc.selection().front();
    doc.setObjectData(name, text);
    // Kept in step, so a later fit shows the new text.
    if (attributeValue(doc.object(name)->attributes, QStringLiteral("Text")))
        doc.setObjectAttrib(name, QStringLiteral("Text=") + text);
    return {};
}

namespace {

int clampToInt(qint64 value) {
    return static_cast<int>(std::clamp<qint64>(value, INT_MIN, INT_MAX));
}

const LabelObject* tableObject(const LabelDocument& doc, const QString& name) {
    const LabelObject* o = doc.object(name);
    // An object of another kind counts as missing, so the column functions treat both alike.
    return o && (o->kind == kKindTable || o->kind == kKindTable2) ? o : nullptr;
}

}  // namespace

QList<int> tableColumnWidths(const LabelObject& table) {
    QList<int> widths;
    // The pens text supplies the widths when the table has no format of its own.
    const QString format = table.tableFormat.isEmpty() ? table.pens : table.tableFormat;
    // Each field gives one column, so numbering stays in step with the text: 300|x|-20 gives 300,
    // 0 and 0.
    for (const QString& w : stringToArray(format, QStringLiteral("|")))
        widths.append(std::max(0, roundHalfEven(leadingNumber(w))));
    return widths;
}

int tableColumnAt(const LabelDocument& doc, const QString& table, int x, int y, int previous) {
    const LabelObject* t = tableObject(doc, table);
    if (!t) return 0;
    const QList<int> widths = tableColumnWidths(*t);
    const qint64 top = t->y, bottom = qint64(t->y) + t->height;
    int found = 0;
    qint64 start = t->x;
    qint64 previousStart = 0;
    for (int j = 1; j <= widths.size(); ++j) {
        if (j == previous) previousStart = start;
        // A column owns its left border but not its right one, so a point on a shared border
        // belongs to the right-hand column. A column of width 0 is never found this way.
        if (!found && start <= x && x < start + widths[j - 1] && top <= y && y <= bottom) found = j;
        start += widths[j - 1];
    }
    // The previous column holds on for 90 twips beyond either side, whatever y is, so the answer
    // does not flicker at a border. With widths 300|200, the table at x 1000 and column 1 before,
    // x 1389 still gives 1 and x 1390 gives 2.
    if (previous >= 1 && previous <= widths.size() && previousStart - 90 <= x &&
        x < previousStart + widths[previous - 1] + 90)
        return previous;
    return found;
}

QRect tableColumnRect(const LabelDocument& doc, const QString& table, int column) {
    const LabelObject* t = tableObject(doc, table);
    if (!t) return {};
    const QList<int> widths = tableColumnWidths(*t);
    if (column < 1 || column > widths.size()) return {};
    qint64 start = t->x;
    // Sums the widths to the left of the column, in 64 bits; the result is held to the int range
    // when the rectangle is made.
    for (int j = 1; j < column; ++j) start += widths[j - 1];
    return QRect(clampToInt(start), t->y, widths[column - 1], t->height);
}

bool resizeTableColumn(LabelDocument& doc, const QString& table, int column, int newLeft,
                       int newTop, int newWidth) {
    const LabelObject* t = tableObject(doc, table);
    if (!t) return false;
    QList<int> widths = tableColumnWidths(*t);
    if (column < 1 || column > widths.size()) return false;
    widths[column - 1] = std::max(0, newWidth);
    qint64 before = 0, total = 0;
    QStringList texts;
    for (int j = 1; j <= widths.size(); ++j) {
        if (j < column) before += widths[j - 1];
        total += widths[j - 1];
        texts.append(QString::number(widths[j - 1]));
    }
    // newLeft is the left edge of the column, so the table starts the earlier widths before it.
    // With 300|200|400, column 2 set to left 1350 and width 250 puts the table at 1050 with a
    // width of 950 and the format 300|250|400.
    doc.setObjectX(table, clampToInt(newLeft - before));
    doc.setObjectY(table, newTop);
    doc.setObjectW(table, clampToInt(total));
    // Writes all widths back as whole numbers, also when they were read from the pens text; from
    // then on the format is the one in use.
    doc.setObjectFormat(table, texts.join(QLatin1Char('|')));
    return true;
}

QString saveDesignedLabel(LabelDocument& doc, const QString& path, bool backup) {
    LabelDocument stored = doc;  // borders are a designing aid: files keep them off
    // Works on the copy, so the borders in the open label stay as they are.
    applyBorderStyle(stored, false);
    if (QString error = writeLabelFile(stored, path); !error.isEmpty()) return error;
    // Only after the label file is written: a failed write returns earlier and leaves the label
    // marked as changed. A failing backup still reports its error, but the label counts as saved
    // by then.
    doc.setChanged(false);
    // The ending is added to the full path, not put in place of the old one, so label.txt gives
    // label.txt.BAK.
    if (backup) return writeLabelFile(stored, path + QStringLiteral(".BAK"));
    return {};
}

}  // namespace varnook
