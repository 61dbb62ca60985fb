/*
 * Edits the serial port settings and the offcut label printer's port, and shows live what the port
 * receives. The constructor fills the controls from the stored settings and sets a monitor on the
 * SawFeed, which passes incoming bytes to appendTestBytes() until the destructor removes it.
 * Nothing is stored until apply(), which saves the controls' values, configures the feed with them
 * and opens the port; accept() is apply() and then closing. The printer controls work on raw_, a
 * private copy of the port and device settings, so that devices can be edited and tested before
 * they are stored.
 */
#include "sawfeed/ui/SerialPortDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include "base/TextCodec.h"
#include "base/UserMessage.h"
#include "sawfeed/FeedSwitches.h"
#include "sawfeed/LabelPrinterJob.h"
#include "sawfeed/RawOutput.h"
#include "sawfeed/SawFeed.h"
#include "ui/NamedWidget.h"

namespace varnook {

namespace {

// These captions are also the source of the stored values: values() saves them trimmed and
// showSettings() matches stored text against them. The constructor picks its default choices by
// position in these arrays, so a new entry in the middle would shift them.
const char* const kBauds[] = {" 1200", " 2400", " 9600", " 14400", " 19200"};
// showSettings() skips exactly one leading space and compares the first letter, so each caption
// needs that one space and a first letter of its own.
const char* const kParities[] = {" Even", " Odd", " None"};
// 5 to 8 data bits: what a serial port can be set to (4 never opens).
const char* const kBits[] = {"   5", "   6", "   7", "   8"};
const char* const kStops[] = {"   1", "   1.5", "   2"};

}  // namespace

// Fills the controls before the monitor is set, so the first received bytes find a finished
// window. message may be empty: each use tests it first, and the window then works without
// messages.
SerialPortDialog::SerialPortDialog(FeedSwitches& app, SawFeed& feed,
                                   std::function<void(const UserMessage&)> message, QWidget* parent)
    : QDialog(parent), app_(app), feed_(feed), message_(std::move(message)) {
    setObjectName(QStringLiteral("frmCom"));
    setWindowTitle(QStringLiteral("Serial Port Settings"));

    // Makes one radio button per caption, stores it in out[i] and names it name plus i, so the
    // second port button is "optComPort1". Buttons with the same parent exclude each other, which
    // is why each set needs its own box. The event filter lets a double click on the box reach
    // eventFilter().
    const auto options = [this](QGroupBox* box, const char* name, QRadioButton** out, int count,
                                auto captions) {
        auto* layout = new QVBoxLayout(box);
        for (int i = 0; i < count; ++i) {
            out[i] = new QRadioButton(QString::fromLatin1(captions(i)), box);
            out[i]->setObjectName(QStringLiteral("%1%2").arg(QLatin1String(name)).arg(i));
            layout->addWidget(out[i]);
        }
        layout->addStretch();
        box->installEventFilter(this);
    };
    QGroupBox* portBox = namedWidget<QGroupBox>("FramePort", QStringLiteral("Port"));
    // Static storage lets the lambda below read the array without capturing it. The buttons copy
    // the text, so they do not depend on it afterwards.
    static QByteArray comms[4];
    for (int i = 0; i < 4; ++i) comms[i] = " Comm " + QByteArray::number(i + 1);
    options(portBox, "optComPort", port_, 4, [](int i) { return comms[i].constData(); });
    QGroupBox* baudBox = namedWidget<QGroupBox>("FrameBaud", QStringLiteral("Baud Rate"));
    options(baudBox, "optBaudRate", baud_, 5, [](int i) { return kBauds[i]; });
    QGroupBox* parityBox = namedWidget<QGroupBox>("FrameParity", QStringLiteral("Parity"));
    options(parityBox, "optParity", parity_, 3, [](int i) { return kParities[i]; });
    QGroupBox* bitsBox = namedWidget<QGroupBox>("FrameDataBit", QStringLiteral("Data Bits"));
    options(bitsBox, "optDataBit", bits_, 4, [](int i) { return kBits[i]; });
    // The options keep the names of their values: optDataBit1 is 5 bits, optDataBit4 8 bits.
    for (int i = 0; i < 4; ++i) bits_[i]->setObjectName(QStringLiteral("optDataBit%1").arg(i + 1));
    QGroupBox* stopBox = namedWidget<QGroupBox>("FrameStopBit", QStringLiteral("Stop Bits"));
    options(stopBox, "optStopBit", stop_, 3, [](int i) { return kStops[i]; });
    QGroupBox* handBox = namedWidget<QGroupBox>("FrameHandshaking", QStringLiteral("Handshaking"));
    auto* handLayout = new QVBoxLayout(handBox);
    xonXoff_ = namedWidget<QCheckBox>("XonXoff", QStringLiteral(" Xon / Xoff"), handBox);
    rts_ = namedWidget<QCheckBox>("RTS", QStringLiteral(" RTS"), handBox);
    handLayout->addWidget(xonXoff_);
    handLayout->addWidget(rts_);
    handLayout->addStretch();

    // The label printer that offcut labels from the saw go to, raw.
    QGroupBox* printerBox =
        namedWidget<QGroupBox>("FramePrinter", QStringLiteral("Offcut Label Printer"));
    printerPort_ = new QComboBox(printerBox);
    printerPort_->setObjectName(QStringLiteral("PrinterPort"));
    // The item data is what gets stored as the printer port: empty for None, and the name with a
    // colon for the others, such as "LPT1:" under the text "LPT1".
    printerPort_->addItem(QStringLiteral("None"), QString());
    for (const char* name : {"LPT1", "LPT2", "COM1", "COM2"})
        printerPort_->addItem(QLatin1String(name), QLatin1String(name) + QLatin1Char(':'));
    printerDevice_ = new QLineEdit(printerBox);
    printerDevice_->setObjectName(QStringLiteral("PrinterDevice"));
    printerDevice_->setPlaceholderText(QStringLiteral("/dev/usb/lp0"));
    printerDevice_->setToolTip(
        QStringLiteral("The device the port stands for: a character device or a FIFO"));
    auto* testPrint =
        namedWidget<QPushButton>("CmdTestPrint", QStringLiteral("Test Print"), printerBox);
    // Push buttons in a dialog react to Enter when they have the focus; with this off, Enter goes
    // to OK instead of printing a label.
    testPrint->setAutoDefault(false);
    auto* printerLayout = new QHBoxLayout(printerBox);
    printerLayout->addWidget(new QLabel(QStringLiteral("Port"), printerBox));
    printerLayout->addWidget(printerPort_);
    printerLayout->addWidget(new QLabel(QStringLiteral("Device"), printerBox));
    printerLayout->addWidget(printerDevice_, 1);
    printerLayout->addWidget(testPrint);

    spStat_ = new QLabel(this);
    spStat_->setObjectName(QStringLiteral("SPStat"));
    spStat_->setFrameShape(QFrame::Panel);
    spStat_->setFrameShadow(QFrame::Sunken);
    spStat_->setAlignment(Qt::AlignCenter);
    // Why the port is closed, whole: the same text the main window's strip shows.
    spWhy_ = new QLabel(this);
    spWhy_->setObjectName(QStringLiteral("SPWhy"));
    spWhy_->setWordWrap(true);
    spWhy_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    spWhy_->setStyleSheet(QStringLiteral("color: #b00000;"));

    QGroupBox* testBox = namedWidget<QGroupBox>("FrameTest", QStringLiteral("Test Window"));
    auto* testLayout = new QVBoxLayout(testBox);
    viewIn_ = new QPlainTextEdit(testBox);
    viewIn_->setObjectName(QStringLiteral("ViewIn"));
    viewIn_->setReadOnly(true);
    viewIn_->setLineWrapMode(QPlainTextEdit::NoWrap);
    testLayout->addWidget(viewIn_);

    auto* ascc = namedWidget<QPushButton>("ASCC", QStringLiteral("@"), this);
    clearButton_ = namedWidget<QPushButton>("CmdClr", QStringLiteral("Clear"), this);
    auto* ok = namedWidget<QPushButton>("CmdOK", QStringLiteral("OK"), this);
    auto* applyButton = namedWidget<QPushButton>("CmdAply", QStringLiteral("Apply"), this);
    auto* cancel = namedWidget<QPushButton>("cmdCancel", QStringLiteral("Cancel"), this);
    ok->setDefault(true);

    auto* grid = new QGridLayout;
    grid->addWidget(portBox, 0, 0);
    grid->addWidget(baudBox, 0, 1);
    grid->addWidget(parityBox, 0, 2);
    grid->addWidget(bitsBox, 0, 3);
    grid->addWidget(stopBox, 0, 4);
    grid->addWidget(handBox, 0, 5);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(spStat_, 1);
    buttons->addWidget(ascc);
    buttons->addWidget(clearButton_);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(applyButton);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(printerBox);
    layout->addWidget(testBox, 1);
    layout->addWidget(spWhy_);
    layout->addLayout(buttons);
    installEventFilter(this);

    connect(ascc, &QPushButton::clicked, this, &SerialPortDialog::appendCodes);
    connect(clearButton_, &QPushButton::clicked, this, [this] { clearTestText(); });
    connect(testPrint, &QPushButton::clicked, this, &SerialPortDialog::testPrint);
    connect(printerPort_, &QComboBox::currentIndexChanged, this, [this] { showPrinterDevice(); });
    // textEdited comes only from typing, not from setText(), so showing another port's device
    // never writes back. Each port's text is kept in raw_: type a device for LPT1, switch to COM1
    // and back, and it is still there.
    connect(printerDevice_, &QLineEdit::textEdited, this, [this](const QString& device) {
        if (QString* stored = deviceOf(raw_, printerPort_->currentData().toString()))
            *stored = device;
    });
    connect(ok, &QPushButton::clicked, this, &SerialPortDialog::accept);
    connect(applyButton, &QPushButton::clicked, this, &SerialPortDialog::apply);
    connect(cancel, &QPushButton::clicked, this, &SerialPortDialog::reject);
    connect(&feed_, &SawFeed::portChanged, this, &SerialPortDialog::showPortState);

    // The stored settings, whether the feed is on or not; the designed choices where none is
    // stored.
    for (QRadioButton* b : {port_[0], baud_[2], parity_[2], bits_[3], stop_[0]})
        b->setChecked(true);
    // Runs over the default choices just set (Comm 1, 9600, None, 8 and 1), so a stored value that
    // matches no option leaves its default checked.
    showSettings(app_.settings().port());
    showPrinter(app_.settings().rawPorts());
    // portChanged only tells of later changes, so the present state is shown once by hand.
    showPortState();
    showTestText();
    // Everything the port receives while this window is open shows here and is never printed.
    feed_.setMonitor([this](const QByteArray& bytes) { appendTestBytes(bytes); });
}

SerialPortDialog::~SerialPortDialog() {
    // The monitor's function holds this window's pointer, so it must be gone before the window is;
    // otherwise the next received bytes would be passed to a destroyed object.
    feed_.setMonitor({});
    // A port opened here only for the test window closes with it.
    if (!feed_.serialOn()) feed_.closePort();
}

// Checks the option matching each stored value and leaves a group as it is when its value is empty
// or unknown. Bits and stop bits are compared as numbers, so "8" and "8.0" both find the caption "
// 8".
void SerialPortDialog::showSettings(const PortSettings& s) {
    if (s.port >= 1 && s.port <= 4) port_[s.port - 1]->setChecked(true);
    const QString baud = s.baudRate.trimmed();
    if (!baud.isEmpty())
        for (QRadioButton* b : baud_)
            if (b->text().contains(baud)) {
                // The first caption that contains the stored text wins: "400" would check 2400 and
                // never get to 14400.
                b->setChecked(true);
                break;
            }
    // One letter is enough, in either case: "e", "E" and "Even" all check Even. "Mark" matches
    // nothing.
    const QString parity = s.parity.trimmed().left(1);
    if (!parity.isEmpty())
        for (QRadioButton* b : parity_)
            if (b->text().mid(1).startsWith(parity, Qt::CaseInsensitive)) b->setChecked(true);
    bool ok = false;
    const double bits = s.bits.trimmed().toDouble(&ok);
    if (ok)
        for (QRadioButton* b : bits_)
            if (b->text().trimmed().toDouble() == bits) b->setChecked(true);
    const double stop = s.stopBits.trimmed().toDouble(&ok);
    if (ok)
        for (QRadioButton* b : stop_)
            if (b->text().trimmed().toDouble() == stop) b->setChecked(true);
    // handShake is read as two flags: 1 is Xon/Xoff, 2 is RTS, 3 is both and 0 neither. values()
    // builds it the same way.
    xonXoff_->setChecked(s.handShake == 1 || s.handShake == 3);
    rts_->setChecked(s.handShake == 2 || s.handShake == 3);
}

// The reverse of showSettings(): the port number is the button's index plus one, and the other
// values are the captions without their spaces, such as "9600", "None" or "1.5".
PortSettings SerialPortDialog::values() const {
    PortSettings s;
    for (int i = 0; i < 4; ++i)
        if (port_[i]->isChecked()) s.port = i + 1;
    for (QRadioButton* b : baud_)
        if (b->isChecked()) s.baudRate = b->text().trimmed();
    for (QRadioButton* b : parity_)
        if (b->isChecked()) s.parity = b->text().trimmed();
    for (QRadioButton* b : bits_)
        if (b->isChecked()) s.bits = b->text().trimmed();
    for (QRadioButton* b : stop_)
        if (b->isChecked()) s.stopBits = b->text().trimmed();
    s.handShake = xonXoff_->isChecked() && rts_->isChecked() ? 3
                  : xonXoff_->isChecked()                    ? 1
                  : rts_->isChecked()                        ? 2
                                                             : 0;
    return s;
}

// Stores first and opens afterwards, so the settings stay saved even when the port cannot be
// opened. The test text is cleared so that what shows next was received with the new settings.
void SerialPortDialog::apply() {
    clearTestText();
    const PortSettings s = values();
    app_.settings().setPort(s);
    // The offcut printer is written only when changed, so an untouched [RawPorts] stays as it is.
    const RawPortSettings stored = app_.settings().rawPorts();
    const RawPortSettings shown = printerValues();
    const QString port = offcutPortName(shown.printerPort);
    // Only the chosen port and its own device are compared and written; text typed for a port that
    // is not chosen stays in raw_.
    if (shown.printerPort != stored.printerPort || shown.device(port) != stored.device(port))
        app_.settings().setOffcutPrinter(shown.printerPort, shown.device(port));
    // Reads the raw ports from the settings again, because setOffcutPrinter() may just have
    // changed them.
    feed_.configure(app_.feed(), s, app_.settings().rawPorts(), app_.labelSettings().labelsPerPage);
    // Opens the port even when the feed is not set to serial, so the test window can receive; the
    // destructor closes it in that case. An error starting with "Port number" has its first line
    // replaced and keeps the rest from the line break on.
    const QString error = feed_.openPort();
    if (!error.isEmpty() && message_)
        message_({UserMessage::Kind::Warning, QStringLiteral("Serial Port Setting"),
                  error.startsWith(QLatin1String("Port number"))
                      ? QStringLiteral("That Port number is unavailable.") +
                            error.mid(error.indexOf(QLatin1Char('\n')))
                      : error});
    showPortState();
}

// Returns a pointer into ports, so writing through it changes that object and it is good only as
// long as ports lives. COM1 gives com[0] and LPT2 gives lpt[1]; None or another port gives
// nullptr, which callers must test.
QString* SerialPortDialog::deviceOf(RawPortSettings& ports, const QString& printerPort) {
    const QString name = offcutPortName(printerPort);
    for (int i = 0; i < 2; ++i)
        if (name == QStringLiteral("COM%1").arg(i + 1)) return &ports.com[i];
    for (int i = 0; i < 2; ++i)
        if (name == QStringLiteral("LPT%1").arg(i + 1)) return &ports.lpt[i];
    return nullptr;
}

void SerialPortDialog::showPrinter(const RawPortSettings& ports) {
    // Must come before showPrinterDevice(), which looks the device up in raw_.
    raw_ = ports;
    const QString stored = ports.printerPort.trimmed();
    const QString name = offcutPortName(stored);
    int index = 0;
    if (!name.isEmpty()) {
        index = printerPort_->findText(name);
    } else if (!stored.isEmpty()) {
        // A port the window does not offer is kept as stored; it gets no device.
        printerPort_->addItem(stored, stored);
        index = printerPort_->count() - 1;
    }
    // Setting the index would call showPrinterDevice() through the signal, but only if the index
    // really changes. Blocking the signal and calling it directly runs it exactly once in both
    // cases.
    const QSignalBlocker blocker(printerPort_);
    printerPort_->setCurrentIndex(index);
    showPrinterDevice();
}

// The device box is emptied and disabled for a port without a device, so nothing can be typed that
// has nowhere to go.
void SerialPortDialog::showPrinterDevice() {
    const QString* device = deviceOf(raw_, printerPort_->currentData().toString());
    printerDevice_->setText(device ? *device : QString());
    printerDevice_->setEnabled(device != nullptr);
}

// The device texts are already in raw_ from typing, so only the chosen port has to be added.
RawPortSettings SerialPortDialog::printerValues() const {
    RawPortSettings ports = raw_;
    ports.printerPort = printerPort_->currentData().toString();
    return ports;
}

// Uses the controls' values, not the stored ones, so a port and device can be tried before Apply.
// The label is sent even when there is no message function; only the report is dropped.
void SerialPortDialog::testPrint() {
    // A short label through the very path offcut labels take, to the port and device shown.
    const RawPortSettings ports = printerValues();
    const QString port = offcutPortName(ports.printerPort);
    const QString error = sendOffcutLabel(ports, QString::fromLatin1(kTestLabel));
    if (!message_) return;
    if (error.isEmpty())
        message_(
            {UserMessage::Kind::Information, QStringLiteral("Offcut Label Printer"),
             QStringLiteral("A test label was sent to %1 (%2).").arg(port, ports.device(port))});
    else
        message_({UserMessage::Kind::Warning, QStringLiteral("Offcut Label Printer"),
                  QString(error).replace(QStringLiteral("Offcut label not sent"),
                                         QStringLiteral("Test label not sent"))});
}

// Closes whether or not the port could be opened; apply() has reported the error by then.
void SerialPortDialog::accept() {
    apply();
    QDialog::accept();
}

// Touches no settings, so whatever an earlier Apply stored stays stored.
void SerialPortDialog::reject() {
    clearTestText();
    QDialog::reject();
}

void SerialPortDialog::showPortState() {
    // Says open only when the port really is, and why not when it is not.
    const bool open = feed_.portOpen();
    spStat_->setText(open ? QStringLiteral("Serial Port Open")
                          : QStringLiteral("Serial Port Closed"));
    // The error may have several lines; they are joined with spaces for the label and the tooltip.
    const QString why =
        open ? QString() : QString(feed_.portError()).replace(QLatin1Char('\n'), QLatin1Char(' '));
    spWhy_->setText(why);
    spWhy_->setVisible(!why.isEmpty());
    spStat_->setToolTip(why);
}

// Keeps the raw bytes and decodes all of them again on each call, so a character split over two
// reads comes out right once its second part is there. The oldest bytes go when the size passes
// kMaxTestText.
void SerialPortDialog::appendTestBytes(const QByteArray& bytes) {
    testBytes_ += bytes;
    if (testBytes_.size() > kMaxTestText) {
        // A byte of the form 10xxxxxx continues a UTF-8 character, and a character has at most
        // three of them. If the cut lands on the 82 of E2 82 AC, it moves on past 82 and AC to the
        // next character. The limit of three keeps other encodings from losing more than that.
        qsizetype cut = testBytes_.size() - kMaxTestText;
        // Not inside a UTF-8 character, which would make the rest read as Windows-1252.
        for (int i = 0; i < 3 && cut < testBytes_.size() && (uchar(testBytes_[cut]) & 0xC0) == 0x80;
             ++i)
            ++cut;
        testBytes_.remove(0, cut);
    }
    testText_ = decodeText(testBytes_);
    showTestText();
}

void SerialPortDialog::appendTestText(const QString& text) {
    appendTestBytes(text.toUtf8());
}

// Appends the decimal codes of everything in the buffer on a new line: "A" gains " 65". The
// listing joins the buffer, so a second press lists it too, as 65 13 10 32 54 53. The cast to
// uchar matters where char is signed, as 0x80 would otherwise print as -128.
void SerialPortDialog::appendCodes() {
    // The byte values as they came down the line: 0x80 is 128, whatever character it shows as.
    const QByteArray before = testBytes_;
    QByteArray codes = "\r\n";
    for (const char c : before) codes += ' ' + QByteArray::number(uchar(c));
    appendTestBytes(codes);
}

void SerialPortDialog::clearTestText() {
    testBytes_.clear();
    testText_.clear();
    showTestText();
}

void SerialPortDialog::showTestText() {
    // Pairs are replaced before single CRs, or each CR LF would turn into two line ends:
    // "A\r\nB\rC" shows as three lines. The work is done on a copy, so testText_ keeps the text as
    // decoded.
    QString shown = testText_;
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'));
    viewIn_->setPlainText(shown);
    // setPlainText() puts the view back at the top, so it is moved down to the newest text each
    // time.
    viewIn_->verticalScrollBar()->setValue(viewIn_->verticalScrollBar()->maximum());
    clearButton_->setVisible(!testText_.isEmpty());
}

// A double click on the window itself or on a filtered group box shows the version text and goes
// no further. Without a message function it is handled like any other event.
bool SerialPortDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick && message_ &&
        (watched == this || qobject_cast<QGroupBox*>(watched))) {
        message_({UserMessage::Kind::Information, QStringLiteral("Serial Port Settings"),
                  QStringLiteral("Version 1.03 Display")});
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace varnook
