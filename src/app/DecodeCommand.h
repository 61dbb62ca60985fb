#pragma once

#include <QStringList>

namespace varnook {

/// `varnook decode IMAGE...`: finds the PDF417 symbols in scans or PNGs of labels, puts Macro
/// PDF417 sets together, checks them and writes the carried program to standard output.
/// Exit status: 0 written, 1 no symbol, a missing segment, a wrong check or a damaged stream,
/// 2 usage errors or unreadable images.
int runDecodeCommand(const QStringList& arguments);

}  // namespace varnook
