/*
 * Sends messages and print results to standard error one line at a time; a job report leaves out
 * kNoErrorsReported, and only an outputError makes it false.
 */
#include "app/CommandOutput.h"

#include <cstdio>

#include "printing/PrintJob.h"

namespace varnook {

void say(const QString& line) {
    std::fprintf(stderr, "%s\n", qPrintable(line));
    std::fflush(stderr);
}

bool sayJobReport(const PrintJobResult& result) {
    if (!result.failure.isEmpty()) say(result.failure);
    for (const QString& line : result.errors)
        if (line != kNoErrorsReported) say(line);
    if (result.outputError.isEmpty()) return true;
    say(result.outputError);
    return false;
}

}  // namespace varnook
