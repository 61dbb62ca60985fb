/*
 * Moves a sheet layout, typed as text in inches, between the page layout window's fields, numbered
 * slots in the settings file and the "Lab" object of a label. pageLayoutProblem is the strict
 * check; applyPageLayout and makeDefaultPageLayout run it through refusal first and write nothing
 * when it objects, then take the labels per page from pagePreview. Named layouts lie in slots
 * counted from 1, and the list ends at the first slot with no name key, so saving and removing
 * have to keep that run unbroken.
 */
#include "labeldoc/PageLayout.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <cmath>

#include "base/Numbers.h"
#include "base/Settings.h"
#include "labeldoc/LabelSettings.h"

namespace varnook {

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("PageLayout", text);
}

const QString kSection = QStringLiteral("PageLayout");

float inches(const QString& typed) {
    return static_cast<float>(leadingNumber(typed));
}

/// The window's values as a label carries them, with the page picture's origin.
PageLayoutValues layoutValues(const PageLayoutFields& f, int pictureTop, int pictureLeft) {
    PageLayoutValues v;
    v.name = f.name;
    v.labelWidth = inches(f.labWidth);
    v.labelHeight = inches(f.labHeight);
    v.top = inches(f.top);
    v.left = inches(f.left);
    v.vSpace = inches(f.vSpace);
    v.hSpace = inches(f.hSpace);
    v.pageHeight = inches(f.pageHeight);
    v.pageWidth = inches(f.pageWidth);
    v.shape1Top = static_cast<float>(pictureTop);
    v.shape1Left = static_cast<float>(pictureLeft);
    return v;
}

/// The nine values of a slot, in field number order 1..9.
struct SlotKey {
    const char* suffix;
    QString PageLayoutFields::*member;
};
// storeLayoutField picks a row by field number less 1, so the order is part of the meaning: field
// 4 is the fourth row, the top margin.
const SlotKey kSlotKeys[] = {
    {"_Name", &PageLayoutFields::name},          {"_Width", &PageLayoutFields::labWidth},
    {"_Height", &PageLayoutFields::labHeight},   {"_Top", &PageLayoutFields::top},
    {"_Left", &PageLayoutFields::left},          {"_VSpace", &PageLayoutFields::vSpace},
    {"_HSpace", &PageLayoutFields::hSpace},      {"_PageHeight", &PageLayoutFields::pageHeight},
    {"_PageWidth", &PageLayoutFields::pageWidth}};

QString slotKey(int slot, const char* suffix) {
    return QStringLiteral("Page%1").arg(slot) + QLatin1String(suffix);
}

/// The name of a slot, or nothing when the slot is absent (the end of the list).
std::optional<QString> slotName(const Settings& settings, int slot) {
    // The end marker as default tells a missing key from one that is present but empty. An empty
    // name is a cleared slot, and the list goes on past it.
    const QString name =
        settings.file().readRaw(kSection, slotKey(slot, "_Name"), ProfileFile::kEndMarker);
    if (name == ProfileFile::kEndMarker) return std::nullopt;
    return name;
}

/// The first slot named like name (case ignored), 0 when none.
int slotOf(const Settings& settings, const QString& name) {
    // Zero can stand for no match because slots start at 1. An empty name would match a cleared
    // slot, so saveNamedPageLayout has to turn it away before asking.
    for (int slot = 1;; ++slot) {
        const std::optional<QString> stored = slotName(settings, slot);
        if (!stored) return 0;
        if (stored->compare(name, Qt::CaseInsensitive) == 0) return slot;
    }
}

/// The label and page keys in the order Apply writes them.
struct LabelKey {
    const char* key;
    QString PageLayoutFields::*member;
};
// PLoHeight and PLoWidth are the sheet's size; the label's own size is under PLoLabHeight and
// PLoLabWidth.
const LabelKey kLabelKeys[] = {
    {"PLoName", &PageLayoutFields::name},           {"PLoLabWidth", &PageLayoutFields::labWidth},
    {"PLoLabHeight", &PageLayoutFields::labHeight}, {"PLoTop", &PageLayoutFields::top},
    {"PLoLeft", &PageLayoutFields::left},           {"PLoVSpace", &PageLayoutFields::vSpace},
    {"PLoHSpace", &PageLayoutFields::hSpace},       {"PLoHeight", &PageLayoutFields::pageHeight},
    {"PLoWidth", &PageLayoutFields::pageWidth}};

QString refusal(const PageLayoutFields& fields) {
    const QString problem = pageLayoutProblem(fields);
    if (!problem.isEmpty()) return problem;
    if (fields.name.contains(QLatin1Char(';'))) return tr("A page layout name cannot hold \";\".");
    return {};
}

QString twipsText(double inches) {
    return QString::number(roundHalfEven(inches * 1440.0));
}

}  // namespace

PagePreview pagePreview(const PageLayoutFields& f, int pictureTop, int pictureLeft) {
    const PageLayoutValues v = layoutValues(f, pictureTop, pictureLeft);
    ColumnStarts starts{};
    const LabelPositions places = computeLabelPositions(v, &starts);
    PagePreview preview;
    preview.page = QRect(pictureLeft, pictureTop, roundHalfEven(v.pageWidth * 360.0f),
                         roundHalfEven(v.pageHeight * 360.0f));
    const int w = roundHalfEven(v.labelWidth * 360.0f);
    const int h = roundHalfEven(v.labelHeight * 360.0f);
    for (int i = 0; i < kLabelPositionCount; ++i) {
        const LabelPosition& p = places[static_cast<size_t>(i)];
        // The walk stops at the first column whose right edge passes the sheet. With a sheet of
        // 8.5 inches (3060), labels of 4 inches (1440) and no margin or gap, the second column
        // ends at 2880 and stays, while the third would end at 4320 and stops the walk. The first
        // label is not tested, so it is listed even when it is too wide.
        if (i > 0 && starts[static_cast<size_t>(i)] &&
            (static_cast<float>(p.left) - static_cast<float>(pictureLeft)) + v.labelWidth * 360.0f >
                v.pageWidth * 360.0f)
            break;
        preview.labels.emplace_back(p.left, p.top, w, h);
    }
    preview.labelsPerPage = static_cast<int>(preview.labels.size());
    return preview;
}

QString labelsPerPageCaption(int count) {
    return count > 1 ? QStringLiteral("Labels Per Page") : QStringLiteral("Label Per Page");
}

std::optional<double> inchValue(const QString& typed) {
    // Accepts "2", "2.", ".5" and "-1" with blanks around them; refuses an empty text, a decimal
    // comma, an exponent or a unit after the number. A sign is let through so that
    // pageLayoutProblem can answer a negative value with its own message.
    static const QRegularExpression number(QStringLiteral("^\\s*[-+]?(\\d+\\.?\\d*|\\.\\d+)\\s*$"));
    if (!number.match(typed).hasMatch()) return std::nullopt;
    bool ok = false;
    const double value = typed.trimmed().toDouble(&ok);  // QString::toDouble is locale-free
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return value;
}

QString pageLayoutProblem(const PageLayoutFields& f) {
    struct Check {
        const QString* text;
        const char* caption;
        bool size;
    };
    // The order here is the order of reporting, as the first problem found is returned. The flag
    // marks sizes, which must be above 0; margins and gaps may be 0.
    const Check checks[] = {{&f.pageHeight, "Page Height", true},
                            {&f.pageWidth, "Page Width", true},
                            {&f.labHeight, "Label Height", true},
                            {&f.labWidth, "Label Width", true},
                            {&f.top, "Top Margin", false},
                            {&f.left, "Left Margin", false},
                            {&f.vSpace, "Space Between Columns", false},
                            {&f.hSpace, "Space Between Rows", false}};
    for (const Check& c : checks) {
        const std::optional<double> value = inchValue(*c.text);
        const QString caption = QLatin1String(c.caption);
        if (!value) return tr("%1 must be a number of inches, such as 1.25.").arg(caption);
        // Beyond 100 inches no sheet exists, and the preview's twips would overflow.
        if (*value > 100) return tr("%1 must be 100 inches or less.").arg(caption);
        if (c.size && *value <= 0) return tr("%1 must be more than 0.").arg(caption);
        if (*value < 0) return tr("%1 cannot be negative.").arg(caption);
    }
    // The first label must lie on the sheet; compared in twips, so 4.25 + 4.25 fits 8.5.
    const auto twips = [](const QString& text) { return roundHalfEven(*inchValue(text) * 1440.0); };
    const auto inchText = [](int twips) { return plainNumberText(twips / 1440.0); };
    // The optional inside twips can be read untested because the loop above has returned for any
    // text that is no number. Only the first label counts here: 4.25 and 4.25 make 12240, equal to
    // 8.5 inches and so allowed.
    const int right = twips(f.left) + twips(f.labWidth);
    if (right > twips(f.pageWidth))
        return tr("The labels run off the sheet: Left Margin and Label Width make %1 in, more "
                  "than the Page Width of %2 in.")
            .arg(inchText(right), inchText(twips(f.pageWidth)));
    const int bottom = twips(f.top) + twips(f.labHeight);
    if (bottom > twips(f.pageHeight))
        return tr("The labels run off the sheet: Top Margin and Label Height make %1 in, more "
                  "than the Page Height of %2 in.")
            .arg(inchText(bottom), inchText(twips(f.pageHeight)));
    return {};
}

QString clampLabelWidth(const QString& typed) {
    // Only a width that is a size is held; anything else stays as typed, for the field check
    // to refuse.
    const std::optional<double> value = inchValue(typed);
    // 0.5 becomes 1, 9 becomes 8.5, and 3 comes back exactly as typed, blanks included.
    if (!value || *value <= 0) return typed;
    const double width = *value;
    if (width < 1) return QStringLiteral("1");
    if (width > 8.5) return QStringLiteral("8.5");
    return typed;
}

QStringList pageLayoutNames(const Settings& settings) {
    QStringList names;
    for (int slot = 1;; ++slot) {
        const std::optional<QString> name = slotName(settings, slot);
        if (!name) break;
        // A cleared slot is skipped but does not end the walk, so layouts stored after it still
        // show.
        if (!name->isEmpty()) names.append(*name);
    }
    return names;
}

std::optional<PageLayoutFields> namedPageLayout(const Settings& settings, const QString& name) {
    const int slot = slotOf(settings, name);
    if (slot == 0) return std::nullopt;
    PageLayoutFields f;
    f.name = name;
    for (const SlotKey& k : kSlotKeys) {
        if (k.member == &PageLayoutFields::name) continue;
        const QString value = settings.file().readRaw(kSection, slotKey(slot, k.suffix), QString());
        f.*k.member = plainNumberText(leadingNumber(value));
    }
    return f;
}

void storeLayoutField(Settings& settings, int field, int slot, const QString& name,
                      const PageLayoutFields& fields) {
    // Field 0 writes all nine values to slot and does not look at name. Fields 1 to 9 do the
    // reverse: name finds the slot, slot is ignored, and a name that is not stored writes nothing.
    // For field 1 the old name finds the slot and fields.name replaces it.
    if (field == 0) {
        for (const SlotKey& k : kSlotKeys)
            settings.file().write(kSection, slotKey(slot, k.suffix), fields.*k.member);
        return;
    }
    if (field < 1 || field > 9) return;
    const int named = slotOf(settings, name);
    if (named == 0) return;
    const SlotKey& k = kSlotKeys[field - 1];
    settings.file().write(kSection, slotKey(named, k.suffix), fields.*k.member);
}

namespace {

/// The first slot with an empty name, else the first absent slot.
int freeSlot(const Settings& settings) {
    // With "A", a cleared slot and "B" in slots 1 to 3 the answer is 2; once that is filled it is
    // 4. Taking the very next absent slot keeps the run of name keys unbroken.
    int empty = 0;
    int slot = 1;
    for (;; ++slot) {
        const std::optional<QString> stored = slotName(settings, slot);
        if (!stored) break;
        if (stored->isEmpty() && empty == 0) empty = slot;
    }
    return empty ? empty : slot;
}

void writeNamedLayout(Settings& settings, int slot, const QString& name,
                      const PageLayoutFields& fields) {
    PageLayoutFields named = fields;
    named.name = name;
    storeLayoutField(settings, 0, slot, name, named);
}

}  // namespace

SaveLayoutResult saveNamedPageLayout(Settings& settings, const QStringList& listed,
                                     const QString& typedName, const PageLayoutFields& fields) {
    SaveLayoutResult result;
    result.name = typedName.trimmed();
    if (result.name.isEmpty()) return result;
    // The stored spelling is handed back, so typing "a4" for a layout kept as "A4" reports "A4".
    if (const int slot = slotOf(settings, result.name)) {
        result.outcome = SaveLayoutResult::Exists;
        result.slot = slot;
        result.name = *slotName(settings, slot);
        return result;
    }
    // A name that is listed but not stored counts as taken too. No slot is set for it;
    // replaceNamedPageLayout would give it a free one.
    for (const QString& name : listed)
        if (name.compare(result.name, Qt::CaseInsensitive) == 0) {
            result.outcome = SaveLayoutResult::Exists;
            result.name = name;
            return result;
        }
    result.slot = freeSlot(settings);
    writeNamedLayout(settings, result.slot, result.name, fields);
    result.outcome = SaveLayoutResult::Saved;
    return result;
}

int replaceNamedPageLayout(Settings& settings, const QString& name,
                           const PageLayoutFields& fields) {
    int slot = slotOf(settings, name);
    if (slot == 0) slot = freeSlot(settings);
    writeNamedLayout(settings, slot, name, fields);
    return slot;
}

void removeNamedPageLayout(Settings& settings, const QString& name) {
    for (int slot = 1;; ++slot) {
        const std::optional<QString> stored = slotName(settings, slot);
        if (!stored) return;
        // The name is emptied, not deleted, because a missing name key would end the list and hide
        // the later slots. The other eight values stay until freeSlot hands the slot out again.
        // The walk goes on, to clear further slots of the same name.
        if (stored->compare(name, Qt::CaseInsensitive) == 0)
            settings.file().write(kSection, slotKey(slot, "_Name"), QString());
    }
}

PageLayoutFields pageLayoutFromLabel(const LabelDocument& label, PageLayoutFields current) {
    const QString lab = QLatin1String(LabelDocument::kLabName);
    if (!label.object(lab)) return current;
    // The name is taken even when the label has none, which clears it; a missing measurement keeps
    // the value from current.
    current.name = label.attribString(lab, QStringLiteral("PLoName"));
    for (const LabelKey& k : kLabelKeys) {
        if (k.member == &PageLayoutFields::name) continue;
        const QString value = label.attribString(lab, QLatin1String(k.key)).trimmed();
        if (!value.isEmpty()) current.*k.member = value;
    }
    return current;
}

QString applyPageLayout(LabelDocument& label, const PageLayoutFields& fields) {
    // Both refusals come before the first write, so they cannot leave a label half changed.
    const QString problem = refusal(fields);
    if (!problem.isEmpty()) return problem;
    const QString lab = QLatin1String(LabelDocument::kLabName);
    if (!label.object(lab)) return tr("This label has no \"Lab\" object to hold its page layout.");
    // One item at a time, in the order the keys have always been written.
    for (const LabelKey& k : kLabelKeys)
        label.setObjectAttrib(
            lab, QLatin1String(k.key) + QLatin1Char('=') + (fields.*k.member).trimmed());
    const int perPage = pagePreview(fields).labelsPerPage;
    label.setObjectAttrib(lab, QStringLiteral("LabPerPage=%1").arg(perPage));
    label.setObjectAttrib(lab, QStringLiteral("Shape1Top=%1").arg(kPagePictureTop));
    label.setObjectAttrib(lab, QStringLiteral("Shape1Left=%1").arg(kPagePictureLeft));
    const double width = leadingNumber(fields.labWidth);
    const double height = leadingNumber(fields.labHeight);
    // The label itself is sized in twips, 1440 to the inch. A height under 1 inch is raised to
    // 1440 here: 0.5 makes a label 1440 high, while PLoLabHeight keeps "0.5".
    label.setPageSize(roundHalfEven(width * 1440.0),
                      height < 1 ? 1440 : roundHalfEven(height * 1440.0));
    label.setChanged(true);
    return {};
}

QString makeDefaultPageLayout(Settings& settings, const PageLayoutFields& fields) {
    const QString problem = refusal(fields);
    if (!problem.isEmpty()) return problem;
    PageLayoutDefault page;
    page.name = fields.name;
    page.labWidth = fields.labWidth.trimmed();
    page.labHeight = fields.labHeight.trimmed();
    page.top = fields.top.trimmed();
    page.left = fields.left.trimmed();
    page.vSpace = fields.vSpace.trimmed();
    page.hSpace = fields.hSpace.trimmed();
    page.height = fields.pageHeight.trimmed();
    page.width = fields.pageWidth.trimmed();
    page.labPerPage = QString::number(pagePreview(fields).labelsPerPage);
    page.shape1Top = QString::number(kPagePictureTop);
    page.shape1Left = QString::number(kPagePictureLeft);
    // These two hold the label's size in twips, so a label height of 1.5 is stored as 2160; the
    // sheet's size, in inches, went into height and width above.
    page.pageHeight = twipsText(leadingNumber(fields.labHeight));
    page.pageWidth = twipsText(leadingNumber(fields.labWidth));
    settings.setPageLayoutDefault(page);
    return {};
}

}  // namespace varnook
