#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

#include "base/Settings.h"

class QSerialPort;

namespace varnook {

/// The serial settings text of the port keys: baud rate, the parity's first letter, data bits and
/// stop bits joined by commas ("9600,N,8,1").
QString portSettingsText(const PortSettings& port);

/// The saw's serial line (a QSerialPort): read when bytes arrive, and polled by the feed's timer.
class SawPort {
public:
    SawPort();
    ~SawPort();

    /// OpenSawPort: closes the port, then opens device with the settings, DTR and RTS on. Returns
    /// the error to show, empty when the port opened: "Port number 3 is unavailable." when the
    /// device is not there, else "Reported error."; the second line names the device and why.
    QString open(const PortSettings& settings, const QString& device);
    void close();
    bool isOpen() const;
    /// Everything waiting. A read error (an adapter pulled out) closes the port and is returned
    /// in error; the caller opens it again later.
    QByteArray readAll(QString* error);
    QString device() const { return device_; }
    /// Called when bytes arrive on the open port (QSerialPort's readyRead), from the event loop.
    void setArrival(std::function<void()> arrival) { arrival_ = std::move(arrival); }

private:
    std::unique_ptr<QSerialPort> port_;
    std::function<void()> arrival_;
    QString device_;
};

}  // namespace varnook
