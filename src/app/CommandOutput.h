#pragma once

#include <QString>

namespace varnook {

struct PrintJobResult;

/// One line on standard error, written at once.
void say(const QString& line);
/// Writes what a print job reports (its failure, its error lines, an output that could not be
/// written) to standard error; false when the output could not be written.
bool sayJobReport(const PrintJobResult& result);

}  // namespace varnook
