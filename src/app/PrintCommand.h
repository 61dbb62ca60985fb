#pragma once

#include <QStringList>

#include "app/CommandOptions.h"

namespace varnook {

/// `varnook print`: runs a print job without a window and writes a PDF, PNG pages or prints to a
/// named printer. Returns the exit status: 0 a document was produced, 1 none, 2 usage errors or
/// unreadable files.
int runPrintCommand(const QStringList& arguments);

/// The options and synopsis of `varnook print`.
const CommandTable& printCommandTable();

}  // namespace varnook
