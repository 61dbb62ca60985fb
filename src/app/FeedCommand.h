#pragma once

#include <QStringList>

namespace varnook {

/// `varnook feed`: the saw feed without a window, for a service at the saw. arguments start with
/// the program name, without the word "feed". Returns the exit code.
int runFeedCommand(const QStringList& arguments);

}  // namespace varnook
