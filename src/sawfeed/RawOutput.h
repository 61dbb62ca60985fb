#pragma once

#include <QByteArray>
#include <QString>

#include "base/Settings.h"

namespace varnook {

/// Writes bytes to an existing character device or FIFO. A missing path is never created, a
/// regular file (or a block device) is refused and left as it is, and a write that cannot finish
/// within timeoutMs is given up. Returns an error text that names the device, empty on success.
QString writeRawDevice(const QString& device, const QByteArray& bytes, int timeoutMs = 5000);

/// An offcut label to the label printer's port: the job unchanged, then CR LF, to the device that
/// [RawPorts] gives for the port named by PrinterPort. Returns the error line, empty when sent.
QString sendOffcutLabel(const RawPortSettings& ports, const QString& job, int timeoutMs = 5000);

}  // namespace varnook
