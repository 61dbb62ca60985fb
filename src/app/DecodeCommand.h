#pragma once

#include <QStringList>

#include "app/CommandOptions.h"

namespace varnook {

/// `varnook decode`: finds the PDF417 symbols in scans or PNGs of labels, puts Macro
/// PDF417 sets together, checks them and writes the carried program to standard output.
/// Exit status: 0 written, 1 no symbol, a missing segment, a wrong check or a damaged stream,
/// 2 usage errors or unreadable images.
int runDecodeCommand(
    const QStringList& arguments);  // arguments start with the program name, without "decode"

/// The options and synopsis of `varnook decode`.
const CommandTable& decodeCommandTable();

}  // namespace varnook
