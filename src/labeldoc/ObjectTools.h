#pragma once

#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <span>

#include "labeldoc/LabelDocument.h"
#include "labeldoc/ObjectStyle.h"

namespace varnook {

/// The designer toolbar's style at the moment an object is made or edited: the font and size
/// boxes' texts and the states of the style, alignment and border tools.
struct ToolbarStyle {
    QString fontName = QStringLiteral("Arial");
    QString fontSize = QStringLiteral("10");
    bool bold = false, italic = false, underline = false;
    bool alignLeft = false, alignCenter = false, alignRight = false;
    bool border = false;  ///< the border tool: object outlines shown while designing
};

/// Measures a text in twips (width and height) in a style. The designer passes measureTextTwips;
/// tests may pass a fixed rule.
using TextMeasure = std::function<QSize(const QString& text, const TextStyle& style)>;

/// The text's advance width and line height in twips, rounded up.
QSize measureTextTwips(const QString& text, const TextStyle& style);

/// The part list's texts of a data field (by its number), which a dropped or restyled field's
/// box is sized to hold; empty when no part list of the label is loaded.
using FieldValues = std::function<QStringList(int field)>;

/// Characters of its font a dropped field's box holds when no part list is loaded.
inline constexpr int kFieldSampleCharacters = 12;

/// The sample text of n characters that stands for values not known yet.
QString fieldSampleText(int characters = kFieldSampleCharacters);

/// The narrowest box in which printing shows every one of texts whole in a style.
int fieldBoxWidth(const QStringList& texts, const TextStyle& style, const TextMeasure& measure);

/// The size of a new 2D barcode (2 x 0.75 inch): a program of the size shops commonly carry
/// prints with modules of at least two dots at 203 dpi, and the symbol fits a 4 x 1 inch label.
inline constexpr int kTwoDWidth = 2880;
inline constexpr int kTwoDHeight = 1080;

/// The quiet zone of a 2D barcode of a width, in twips: two of the widest modules any payload
/// gives at that width. New 2D barcodes are placed at least this far inside the label.
int twoDQuietZone(int width);

/// What an object code makes: its kind and initial size. Text codes are measured instead.
struct ObjectCodeInfo {
    const char* code;
    int kind;
    int width, height;
    bool measured;  ///< size taken from the text (text codes)
};

/// Every object code the designer makes, the part-bottom codes (ending in 6) included.
std::span<const ObjectCodeInfo> objectCodeTable();
/// The entry for a code, or nothing for a code the designer does not make.
const ObjectCodeInfo* objectCodeInfo(const QString& code);

/// A toolbar tool that adds one object, and where it puts it when no place is given.
struct ObjectTool {
    const char* toolId;
    const char* code;  ///< object code; for the barcode tools the linear one (2D: see ToolInput)
    const char* data;  ///< fixed data text, or "" when the data comes from the user
    QPoint place;      ///< default place on the label
};

/// Every object tool of the designer toolbar, plus "DList" for a field dragged from the list.
std::span<const ObjectTool> objectToolTable();
const ObjectTool* objectTool(const QString& toolId);

/// What the user chose for tools that ask before adding (text prompt, dialogs, field drag).
struct ToolInput {
    QString text;       ///< ID_Text: the entered text
    QString fieldName;  ///< DList: the dragged field
    int fieldNumber = 0;
    QStringList fieldValues;    ///< DList: the loaded part list's texts of the field, if any
    bool twoD = false;          ///< barcode tools: 2D (PDF, PD6) instead of linear (BAR, BA6)
    QString barcodeAttributes;  ///< barcode tools: the barcode dialog's attribute items
    QString folder;             ///< ID_Bitmap(6): the chosen program folder
    QString programFolder;      ///< ID_Bitmap(6): where the part-drawing placeholder lives
    QString imagePath;          ///< ID_Image: the chosen picture, kept as chosen
    int cupRows = 10;           ///< ID_Cups(6): rows from the pressed row tool, 10 when none
};

/// The result of adding an object: the new object's name, or a message when it was refused.
struct CreateResult {
    QString name;
    QString error;
    bool ok() const { return error.isEmpty() && !name.isEmpty(); }
};

/// The message for a text or name holding ";" (which would end an attribute value); empty when
/// the text is acceptable.
QString semicolonRefusal(const QString& text);

/// The text-style attribute text of a new text object: font, size, bold, italic, underline,
/// alignment (absent when no alignment tool is pressed), the code's extra items, "Text=" data.
QString textStyleAttributes(const ToolbarStyle& style, const QString& extra, const QString& data);

/// The icon placeholder: an outline figure followed by twenty short marks, and its pen list.
QString iconPlaceholderData();
QString iconPlaceholderPens();

/// Adds one object of a code at (x, y) with the toolbar's style, named with the document's
/// next free name (a 2D barcode is moved inside the label by its quiet zone); then applies the
/// border tool's state to every object and selects only the new object. Unknown codes add nothing;
/// data holding ";" is refused.
CreateResult createLabelObject(LabelDocument& doc, const QString& code, int x, int y,
                               const QString& data, const QString& extra, const ToolbarStyle& style,
                               const TextMeasure& measure = measureTextTwips);

/// Adds the object of a toolbar tool (or "DList" for a dropped field) at place, or at the
/// tool's default place when none is given. A tool that needs input it lacks adds nothing.
CreateResult createFromTool(LabelDocument& doc, const QString& toolId, std::optional<QPoint> place,
                            const ToolInput& input, const ToolbarStyle& style,
                            const TextMeasure& measure = measureTextTwips);

/// The label's next free place for a box of a size: below the lowest object on the label (at that
/// object's left), else the first place, row by row, where the box overlaps no object (the inside
/// of a frame, circle or oval is free, as they print hollow); always inside the label. The top
/// left corner when the box fits nowhere.
QPoint nextFreePlace(const LabelDocument& doc, QSize size);

/// Adds the object of a tool (as createFromTool does, sized as it would be at the top left
/// corner) at the label's next free place for it.
CreateResult createAtNextFreePlace(LabelDocument& doc, const QString& toolId,
                                   const ToolInput& input, const ToolbarStyle& style,
                                   const TextMeasure& measure = measureTextTwips);

/// Sets "ObjectBorderStyle=" 0 or 1 on every object (the designer's object outlines).
void applyBorderStyle(LabelDocument& doc, bool border);

}  // namespace varnook
