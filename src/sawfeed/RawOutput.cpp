#include "sawfeed/RawOutput.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <cerrno>
#include <cstring>

#include "base/TextCodec.h"
#include "sawfeed/LabelPrinterJob.h"

namespace varnook {

QString writeRawDevice(const QString& device, const QByteArray& bytes, int timeoutMs) {
    if (device.isEmpty()) return QStringLiteral("no device");
    const QByteArray path = device.toLocal8Bit();
    // A port is a character device (a printer, a serial line) or a FIFO: a regular file, even
    // the label or the settings file named by mistake, or a disk is never written to.
    const auto isPort = [](const struct stat& st) {
        return S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode);
    };
    const QString notPort =
        QStringLiteral("%1: not a device or FIFO; a raw port is never a file").arg(device);
    struct stat st {};
    if (::stat(path.constData(), &st) != 0)
        return QStringLiteral("%1: %2").arg(device, QString::fromLocal8Bit(std::strerror(errno)));
    if (!isPort(st)) return notPort;
    // No O_CREAT, no O_TRUNC: only what is there is written to. Non-blocking, so a device or FIFO
    // that does not take the bytes cannot hold the feed.
    const int fd = ::open(path.constData(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        if (err == ENXIO) return QStringLiteral("%1: nothing is reading from it").arg(device);
        return QStringLiteral("%1: %2").arg(device, QString::fromLocal8Bit(std::strerror(err)));
    }
    // What was opened is checked too: the path may have been replaced since the stat.
    if (::fstat(fd, &st) != 0 || !isPort(st)) {
        ::close(fd);
        return notPort;
    }
    QDeadlineTimer deadline(timeoutMs);
    qsizetype done = 0;
    QString error;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            error =
                QStringLiteral("%1: %2").arg(device, QString::fromLocal8Bit(std::strerror(errno)));
            break;
        }
        const qint64 left = deadline.remainingTime();
        if (left == 0) {
            error = QStringLiteral("%1: the write did not finish in %2 s")
                        .arg(device)
                        .arg(timeoutMs / 1000.0);
            break;
        }
        pollfd p{fd, POLLOUT, 0};
        ::poll(&p, 1, int(std::min<qint64>(left, 100)));
    }
    if (::close(fd) != 0 && error.isEmpty())
        error = QStringLiteral("%1: %2").arg(device, QString::fromLocal8Bit(std::strerror(errno)));
    return error;
}

QString sendOffcutLabel(const RawPortSettings& ports, const QString& job, int timeoutMs) {
    const QString port = offcutPortName(ports.printerPort);
    if (port.isEmpty())
        return QStringLiteral(
                   "Offcut label not sent: the label printer's port \"%1\" is none of LPT1, LPT2, "
                   "COM1, COM2")
            .arg(ports.printerPort);
    const QString device = ports.device(port);
    if (device.isEmpty())
        return QStringLiteral("Offcut label not sent: no device for %1 in [RawPorts]").arg(port);
    const QString error = writeRawDevice(device, encodeWindows1252(job) + "\r\n", timeoutMs);
    if (!error.isEmpty()) return QStringLiteral("Offcut label not sent: ") + error;
    return {};
}

}  // namespace varnook
