#pragma once

#include <QStringList>

#include "app/CommandOptions.h"

namespace varnook {

/// `varnook feed`: the saw feed without a window, for a service at the saw. arguments start with
/// the program name, without the word "feed". Returns the exit code.
int runFeedCommand(const QStringList& arguments);

/// The options and synopsis of `varnook feed`.
const CommandTable& feedCommandTable();

}  // namespace varnook
