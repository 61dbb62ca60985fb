#pragma once

#include <QRect>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "labeldoc/LabelDocument.h"

namespace varnook {

class Settings;

/// Where the page picture of the Page Layout window lies, in window twips. A label applied from
/// the window keeps this origin ("Shape1Top", "Shape1Left"); printing subtracts it again.
inline constexpr int kPagePictureTop = 1845;
inline constexpr int kPagePictureLeft = 2235;

/// The fields of the Page Layout window: inches as typed, and the layout's name.
struct PageLayoutFields {
    QString name;
    QString pageHeight = QStringLiteral("11.0");
    QString pageWidth = QStringLiteral("8.5");
    QString labHeight = QStringLiteral("1.000");
    QString labWidth = QStringLiteral("4.000");
    QString top = QStringLiteral("0.500");
    QString left = QStringLiteral("0.250");
    QString vSpace = QStringLiteral("0.000");  ///< added between columns
    QString hSpace = QStringLiteral("0.000");  ///< added between the labels of one column
    bool operator==(const PageLayoutFields&) const = default;
};

/// The sheet as the preview shows it, in window twips (360 per inch of sheet).
struct PagePreview {
    QRect page;                 ///< the page picture
    std::vector<QRect> labels;  ///< the label places that fit on the sheet, in print order
    int labelsPerPage = 0;      ///< labels.size(): 96 when every place fits
};

/// DrawPagePreview: the page and its label places, placed exactly as the label positions of a
/// label opened with this layout (computeLabelPositions); a place whose column would run past
/// the sheet's right edge ends the count.
PagePreview pagePreview(const PageLayoutFields& fields, int pictureTop = kPagePictureTop,
                        int pictureLeft = kPagePictureLeft);

/// "Labels Per Page" above 1, else "Label Per Page".
QString labelsPerPageCaption(int count);

/// A typed inch value: digits with "." as the decimal point whatever the locale, an optional
/// sign; nothing when the text is not such a number.
std::optional<double> inchValue(const QString& typed);

/// Why the fields cannot make a page (names the field), or "" when they can: the page and label
/// sizes must be numbers above 0, the margins and spaces numbers not below 0, and the first label
/// must lie on the sheet (margin and label no wider or higher than the page).
QString pageLayoutProblem(const PageLayoutFields& fields);

/// The label width as it stands after leaving its field: below 1 becomes "1", above 8.5 "8.5";
/// a text that is no width above 0 stays as typed (the field check refuses it).
QString clampLabelWidth(const QString& typed);

// Named page layouts, [PageLayout] slots 1, 2, ...

/// The names of the slots up to the first absent one, empty names skipped.
QStringList pageLayoutNames(const Settings& settings);
/// The layout stored under a name (case ignored), values as plain numbers; nothing when absent.
std::optional<PageLayoutFields> namedPageLayout(const Settings& settings, const QString& name);
/// StoreLayoutField: field 0 writes all nine keys of a slot (name and the eight values); 1 to 9
/// write one key (1 name, 2 label width, 3 label height, 4 top, 5 left, 6 vertical space,
/// 7 horizontal space, 8 page height, 9 page width) into the slot named like name, case
/// ignored, and nothing when no slot has that name; higher numbers write nothing.
void storeLayoutField(Settings& settings, int field, int slot, const QString& name,
                      const PageLayoutFields& fields);

/// What "Save as..." did.
struct SaveLayoutResult {
    enum Outcome { Empty, Exists, Saved } outcome = Empty;
    QString name;  ///< the trimmed name; for Exists, spelled as it is stored or listed
    int slot = 0;  ///< the slot written; for Exists, the slot holding the name (0: listed only)
};
/// "Save as...": a trimmed, new name goes into the first slot with an empty name, else the first
/// absent slot. A name already in the list or held by a slot (case ignored) writes nothing and
/// is reported as Exists, for the caller to ask whether to replace it.
SaveLayoutResult saveNamedPageLayout(Settings& settings, const QStringList& listed,
                                     const QString& typedName, const PageLayoutFields& fields);
/// Writes the fields over the layout of that name (the first slot holding it, case ignored), or
/// into a new slot when none does; returns the slot written.
int replaceNamedPageLayout(Settings& settings, const QString& name, const PageLayoutFields& fields);
/// "Remove ": every slot of that name (case ignored) gets an empty name; its values stay.
void removeNamedPageLayout(Settings& settings, const QString& name);

// The label and the default page

/// "Get Layout": the name and values the label carries; keys the label lacks keep the given
/// field texts.
PageLayoutFields pageLayoutFromLabel(const LabelDocument& label, PageLayoutFields current = {});

/// "Apply Layout": the label's page layout keys, labels per page, page picture origin and page
/// size (label width by height in twips, at least 1440 high when the label is under an inch).
/// Marks the label changed. Refused with a message, the label untouched, when the fields cannot
/// make a page or the name holds ";".
QString applyPageLayout(LabelDocument& label, const PageLayoutFields& fields);

/// "Make Default": [PageLayoutDefault], the page every new label gets. Refused like Apply.
QString makeDefaultPageLayout(Settings& settings, const PageLayoutFields& fields);

}  // namespace varnook
