/*
 * Opens a serial device for reading from text settings and hands over its bytes. An open checks
 * the settings, then that the device exists, then opens it and applies the settings; the first
 * failure ends it with a two-line message. A read error closes the port again, so isOpen() is what
 * tells the caller to call open() anew. The port object exists only between a successful open and
 * the next close.
 */
#include "sawfeed/SawPort.h"

#include <QFileInfo>
#include <QSerialPort>

namespace varnook {

QString portSettingsText(const PortSettings& p) {
    return p.baudRate + QLatin1Char(',') + p.parity.left(1) + QLatin1Char(',') + p.bits +
           QLatin1Char(',') + p.stopBits;
}

// Constructor and destructor stand here because the header only forward-declares QSerialPort, and
// unique_ptr needs the full type to delete it.
SawPort::SawPort() = default;
SawPort::~SawPort() = default;

bool SawPort::isOpen() const {
    return port_ && port_->isOpen();
}

void SawPort::close() {
    if (port_) port_->close();
    port_.reset();
}

QString SawPort::open(const PortSettings& s, const QString& device) {
    // Runs before any check, so a refused setting also leaves the old port closed.
    close();
    device_ = device;
    // Every error names the device on its second line.
    const QString named =
        device.isEmpty() ? QStringLiteral("Port %1 (no device)").arg(s.port) : device;
    const auto unavailable = [&](const QString& why) {
        return QStringLiteral("Port number %1 is unavailable.\n%2: %3").arg(s.port).arg(named, why);
    };
    const auto reported = [&named](const QString& why) {
        return QStringLiteral("Reported error.\n%1: %2").arg(named, why);
    };

    // The settings text is checked first, as the serial control refuses a bad one.
    bool ok = false;
    const int baud = s.baudRate.trimmed().toInt(&ok);
    if (!ok || baud <= 0)
        return reported(QStringLiteral("Invalid baud rate \"%1\"").arg(s.baudRate));
    QSerialPort::Parity parity;
    const QString parityText = s.parity.trimmed().toUpper();
    // Only the first letter counts: "even" gives 'E'. Empty text gives 0 and is refused by the
    // default branch.
    switch (parityText.isEmpty() ? 0 : parityText.at(0).unicode()) {
        case 'N':
            parity = QSerialPort::NoParity;
            break;
        case 'E':
            parity = QSerialPort::EvenParity;
            break;
        case 'O':
            parity = QSerialPort::OddParity;
            break;
        case 'M':
            parity = QSerialPort::MarkParity;
            break;
        case 'S':
            parity = QSerialPort::SpaceParity;
            break;
        default:
            return reported(QStringLiteral("Invalid parity \"%1\"").arg(s.parity));
    }
    QSerialPort::DataBits bits;
    // Text that is no number converts to 0 and so is refused too.
    switch (s.bits.trimmed().toInt()) {
        case 5:
            bits = QSerialPort::Data5;
            break;
        case 6:
            bits = QSerialPort::Data6;
            break;
        case 7:
            bits = QSerialPort::Data7;
            break;
        case 8:
            bits = QSerialPort::Data8;
            break;
        default:
            return reported(QStringLiteral("Invalid data bits \"%1\"").arg(s.bits));
    }
    QSerialPort::StopBits stop;
    const QString stopText = s.stopBits.trimmed();
    if (stopText == QLatin1String("1"))
        stop = QSerialPort::OneStop;
    else if (stopText == QLatin1String("1.5"))
        stop = QSerialPort::OneAndHalfStop;
    else if (stopText == QLatin1String("2"))
        stop = QSerialPort::TwoStop;
    else
        return reported(QStringLiteral("Invalid stop bits \"%1\"").arg(s.stopBits));

    if (device.isEmpty() || !QFileInfo::exists(device))
        return unavailable(QStringLiteral("no such device"));
    port_ = std::make_unique<QSerialPort>();
    port_->setPortName(device);
    if (!port_->open(QIODevice::ReadOnly)) {
        // Both are copied first, since the reset destroys the object that holds them.
        const QSerialPort::SerialPortError err = port_->error();
        const QString why = port_->errorString();
        port_.reset();
        if (err == QSerialPort::DeviceNotFoundError) return unavailable(why);
        return reported(why);
    }
    port_->setBaudRate(baud);
    port_->setParity(parity);
    port_->setDataBits(bits);
    port_->setStopBits(stop);
    // Xon/Xoff and RTS together: the line's own RTS/CTS handshake wins.
    port_->setFlowControl(s.handShake == 1                         ? QSerialPort::SoftwareControl
                          : (s.handShake == 2 || s.handShake == 3) ? QSerialPort::HardwareControl
                                                                   : QSerialPort::NoFlowControl);
    // DTR and RTS on; a pseudo-terminal has neither line, which is no fault.
    port_->setDataTerminalReady(true);
    // Under hardware handshake the driver controls RTS, and QSerialPort refuses to set it by hand.
    if (s.handShake != 2 && s.handShake != 3) port_->setRequestToSend(true);
    // Otherwise a setting the device refused would still show as the error at the first readAll().
    port_->clearError();
    // Connected only if a callback is set by now, so setArrival() must come before open(). The
    // connection ends with the port object.
    if (arrival_)
        QObject::connect(port_.get(), &QSerialPort::readyRead, port_.get(), [this] { arrival_(); });
    return {};
}

QByteArray SawPort::readAll(QString* error) {
    if (!isOpen()) return {};
    // This can emit readyRead and so call arrival_ from inside the read; SawFeed's inTick_ stops a
    // nested tick. With nothing waiting it leaves TimeoutError, which is ignored below.
    port_->waitForReadyRead(0);  // takes what the line holds without an event loop
    QByteArray bytes = port_->readAll();
    const QSerialPort::SerialPortError err = port_->error();
    if (err == QSerialPort::ReadError || err == QSerialPort::ResourceError) {
        // The 5 s repeats SawFeed::kRetryMs (5000) as plain text; change both together.
        if (error)
            *error = QStringLiteral("Serial port %1: %2; it is opened again in 5 s")
                         .arg(device_, port_->errorString());
        // Comes after the message, which still needs the port's errorString(). Bytes read before
        // the error are still returned.
        close();
    } else if (err != QSerialPort::NoError && err != QSerialPort::TimeoutError) {
        port_->clearError();
    }
    return bytes;
}

}  // namespace varnook
