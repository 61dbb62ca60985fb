#pragma once

#include <QIcon>
#include <QString>
#include <span>

class QAction;
class QStyle;

namespace varnook {

/// What a designer tool shows: the caption (menus, and the toolbar when no short text is
/// given), the toolbar's short text, the tooltip saying what the tool places or does, and its
/// icon (a name of the designer's SVG set, or empty for the style's standard icon).
struct DesignerToolText {
    const char* toolId;
    const char* caption;
    const char* shortText;  ///< "" to show the caption
    const char* tip;
    const char* icon;       ///< ":/designer/NAME.svg"; "" when standardIcon is used
    int standardIcon = -1;  ///< a QStyle::StandardPixmap, or -1
};

/// Every designer tool (toolbars, their menus and the object menu), by tool ID.
std::span<const DesignerToolText> designerToolTexts();
/// The entry of a tool; an object-menu twin ("ID_Delete_Menu") shares its tool's entry.
const DesignerToolText* designerToolText(const QString& toolId);

/// The tool's icon: its SVG, or the style's standard icon.
QIcon designerToolIcon(const DesignerToolText& text, const QStyle* style);

/// Gives an action its tool's caption, short text, tooltip and icon (found by its object name);
/// an action without an entry is left as it is.
void applyDesignerToolText(QAction* action, const QStyle* style);

}  // namespace varnook
