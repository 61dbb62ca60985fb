#pragma once

#include <QDialog>
#include <functional>

#include "base/Settings.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace varnook {

class FeedSwitches;
struct UserMessage;
class SawFeed;
struct UserMessage;

/// "Serial Port Settings" (frmCom): the saw's port settings, stored in [CommSpecs] by Apply and
/// OK, with a test window that shows what arrives on the port while the window is open.
class SerialPortDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr qsizetype kMaxTestText = 32 * 1024;  ///< the test window keeps the newest text

    SerialPortDialog(FeedSwitches& app, SawFeed& feed,
                     std::function<void(const UserMessage&)> message, QWidget* parent = nullptr);
    ~SerialPortDialog() override;

    /// The settings the options show now.
    PortSettings values() const;
    /// The label printer's port and devices as the window shows them.
    RawPortSettings printerValues() const;
    /// "Test Print": a short label to the offcut printer shown; the outcome is told.
    void testPrint();
    static constexpr const char* kTestLabel = "^XA^FO50,50^A0N,40,40^FDTallimo test label^FS^XZ";
    /// Apply: stores the settings (the offcut printer too) and opens the port with them.
    void apply();
    /// Bytes that arrived on the port; the test window shows them decoded.
    void appendTestBytes(const QByteArray& bytes);
    /// Text for the test window, as if it had arrived in UTF-8.
    void appendTestText(const QString& text);
    QString testText() const { return testText_; }
    /// "@": a line end, then the decimal value of every byte the test window held before.
    void appendCodes();

    void accept() override;
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showSettings(const PortSettings& s);
    void showPortState();
    void showPrinter(const RawPortSettings& ports);
    void showPrinterDevice();
    static QString* deviceOf(RawPortSettings& ports, const QString& printerPort);
    void showTestText();
    void clearTestText();

    FeedSwitches& app_;
    SawFeed& feed_;
    std::function<void(const UserMessage&)> message_;
    QRadioButton* port_[4];
    QRadioButton* baud_[5];
    QRadioButton* parity_[3];
    QRadioButton* bits_[4];
    QRadioButton* stop_[3];
    QCheckBox* xonXoff_;
    QCheckBox* rts_;
    QComboBox* printerPort_;
    QLineEdit* printerDevice_;
    RawPortSettings raw_;  ///< the devices as edited here
    QLabel* spStat_;
    QLabel* spWhy_;
    QPlainTextEdit* viewIn_;
    QPushButton* clearButton_;
    QByteArray testBytes_;  ///< what the test window holds, as received
    QString testText_;
};

}  // namespace varnook
