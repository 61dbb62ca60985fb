#pragma once

#include <QString>

namespace varnook {

class Settings;

/// What the label designer needs from the program around it: the settings, the program home and
/// the main window's label. The program state provides it, so the designer never reaches for it.
class DesignerHost {
public:
    virtual ~DesignerHost() = default;
    virtual Settings& settings() = 0;
    virtual const QString& home() const = 0;
    /// The main window's label folder and file name ("" when no label is open).
    virtual const QString& labelFolder() const = 0;
    virtual const QString& labelFileName() const = 0;
    virtual QString labelPath() const = 0;
};

}  // namespace varnook
