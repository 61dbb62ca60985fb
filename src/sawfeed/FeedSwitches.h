#pragma once

#include <QString>

#include "base/Settings.h"
#include "labeldoc/LabelSettings.h"

namespace varnook {

/// The feed switches of the running program, as the data source and serial port windows change
/// them: the switches take effect at once, the settings file keeps them at OK.
class FeedSwitches {
public:
    virtual ~FeedSwitches() = default;
    virtual Settings& settings() = 0;
    virtual const FeedSettings& feed() const = 0;
    virtual void setFeed(const FeedSettings& feed) = 0;
    /// Why `path` may not be the watched file (it is a file the program reads), "" when it may.
    virtual QString watchedPathClash(const QString& path) const = 0;
    virtual const LabelSettings& labelSettings() const = 0;
};

}  // namespace varnook
