#pragma once

#include <QStringList>

#include "app/CommandOptions.h"

namespace varnook {

/// `varnook journal`: lists the labels of the print journal, oldest first (with --csv a header
/// line and one line per label printed). Returns 0, or 2 for usage errors and a journal that
/// cannot be read.
int runJournalCommand(const QStringList& arguments);
const CommandTable& journalCommandTable();

/// `varnook reprint`: prints labels of the journal again, as they were printed, to a printer or
/// a PDF; the reprints are journalled as reprints of their originals. Returns 0 when printed, 1
/// when the journal has no such label, 2 for usage errors and failures.
int runReprintCommand(const QStringList& arguments);
const CommandTable& reprintCommandTable();

}  // namespace varnook
