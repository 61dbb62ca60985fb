// The serial port window and the feed status it shares with the main window's strip.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QThread>

#include "sawfeed/FeedWindows.h"
#include "sawfeed/RawOutput.h"
#include "sawfeed/SawFeed.h"
#include "sawfeed/ui/SerialPortDialog.h"
#include "shell/WindowFixture.h"

namespace varnook {
namespace {

using test::child;
using test::section;

// The radio buttons are numbered from zero, so stored port 3 checks optComPort2. Numbers may be
// stored with a blank after the equals sign and must still be understood. Handshake 2 has to show
// as RTS alone, without XonXoff.
TEST(SerialPortWindow, ShowsTheStoredSettingsWithTheFeedOff) {
    test::StartedWindow w(
        "[CommSpecs]\nPort= 3\nBaudRate=9600\nParity=Even\nBits=7\nStopBits=2\nHandShake= 2\n");
    std::vector<UserMessage> messages;
    SerialPortDialog d(
        *w.app, w.window->sawFeed(), [&](const UserMessage& m) { messages.push_back(m); },
        w.window.get());
    EXPECT_EQ(d.windowTitle(), "Serial Port Settings");
    EXPECT_TRUE(child<QRadioButton>(&d, "optComPort2")->isChecked());
    EXPECT_TRUE(child<QRadioButton>(&d, "optBaudRate2")->isChecked());
    // The captions carry leading blanks as padding, so an exact comparison has to include them.
    EXPECT_EQ(child<QRadioButton>(&d, "optParity0")->text(), " Even");
    EXPECT_TRUE(child<QRadioButton>(&d, "optParity0")->isChecked());
    EXPECT_TRUE(child<QRadioButton>(&d, "optDataBit3")->isChecked());
    EXPECT_EQ(child<QRadioButton>(&d, "optDataBit3")->text(), "   7");
    EXPECT_TRUE(child<QRadioButton>(&d, "optStopBit2")->isChecked());
    EXPECT_TRUE(child<QCheckBox>(&d, "RTS")->isChecked());
    EXPECT_FALSE(child<QCheckBox>(&d, "XonXoff")->isChecked());
    EXPECT_EQ(child<QLabel>(&d, "SPStat")->text(), "Serial Port Closed");
    // The dialog was never shown, so isVisible() would be false for any button; isVisibleTo() asks
    // whether the button would appear once the dialog does.
    EXPECT_FALSE(child<QPushButton>(&d, "CmdClr")->isVisibleTo(&d));
    // The short form takes the parity's first letter: Even, 7 bits and 2 stop bits at 9600 give
    // "9600,E,7,2".
    EXPECT_EQ(portSettingsText(d.values()), "9600,E,7,2");
}

TEST(SerialPortWindow, DesignedChoicesWhenNothingIsStoredAndOkStoresTheSameAgain) {
    test::StartedWindow w;
    {
        // This first dialog lives in its own block so that it is gone before the settings file
        // changes under it.
        SerialPortDialog d(*w.app, w.window->sawFeed(), {}, w.window.get());
        EXPECT_EQ(portSettingsText(d.values()), "9600,N,8,1");
        EXPECT_EQ(d.values().port, 1);
    }
    w.home.write("QUORLB.INI",
                 w.home.read("QUORLB.INI") +
                     "[CommSpecs]\nPort= "
                     "2\nBaudRate=19200\nParity=Odd\nBits=8\nStopBits=1.5\nHandShake= 3\n");
    std::vector<UserMessage> messages;
    // Nothing reloads the settings here, so what the second dialog shows must come from the file
    // as it stands now. Had it kept the designed values, OK would store port 1 and 9600 in place
    // of port 2 and 19200.
    SerialPortDialog d(
        *w.app, w.window->sawFeed(), [&](const UserMessage& m) { messages.push_back(m); },
        w.window.get());
    d.show();
    // OK stores the values and then tries the port, so the failure to open must not keep the
    // settings from being written.
    child<QPushButton>(&d, "CmdOK")->click();
    const QString stored = section(w.home.read("QUORLB.INI"));
    // Port and HandShake are written with a blank before the number, the other values without one;
    // the stored text has to keep that form.
    for (const char* line :
         {"Port= 2", "BaudRate=19200", "Parity=Odd", "Bits=8", "StopBits=1.5", "HandShake= 3"})
        EXPECT_TRUE(stored.contains(line)) << line << " in " << stored.toStdString();
    // No device behind port 2 here: the port stays closed and says so.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "That Port number is unavailable.\n/dev/ttyS1: no such device");
    EXPECT_EQ(child<QLabel>(&d, "SPStat")->text(), "Serial Port Closed");
}

TEST(SerialPortWindow, TestWindowShowsWhatArrivesOnARealLineAndPrintsNothing) {
    test::StartedWindow w;
    const QString a = w.home.file("ttyA"), b = w.home.file("ttyB");
    QProcess socat;
    socat.start("socat", {"pty,raw,echo=0,link=" + a, "pty,raw,echo=0,link=" + b});
    // Waits at most 200 times 20 ms, or 4 s, for socat to make both links.
    for (int i = 0; i < 200 && !(QFileInfo::exists(a) && QFileInfo::exists(b)); ++i)
        QThread::msleep(20);
    w.home.write(
        "QUORLB.INI",
        w.home.read("QUORLB.INI") +
            "[CommSpecs]\nPort= 1\nBaudRate=9600\nParity=None\nBits=8\nStopBits=1\nDataMethod= "
            "1\n[RawPorts]\nCOM1=" +
            a.toUtf8() + "\n");
    // The application read its settings before the file was extended, so it has to load them again
    // to learn the device behind COM1.
    w.app->loadSettings();
    SerialPortDialog d(*w.app, w.window->sawFeed(), {}, w.window.get());
    d.show();
    // Old text is put in first, so that the empty window after Apply proves it was cleared and not
    // merely unused.
    d.appendTestText("old");
    child<QPushButton>(&d, "CmdAply")->click();
    EXPECT_EQ(d.testText(), "");  // Apply empties the test window first
    EXPECT_EQ(child<QLabel>(&d, "SPStat")->text(), "Serial Port Open");
    const int fd = ::open(QFile::encodeName(b).constData(), O_WRONLY | O_NOCTTY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "AB\r\n", 4), 4);
    // The loop runs no events itself, so tick() has to do the reading; it gives the bytes at most
    // 50 rounds of 20 ms to come through the pair.
    for (int i = 0; i < 50 && d.testText().isEmpty(); ++i) {
        QThread::msleep(20);
        w.window->sawFeed().tick();
    }
    EXPECT_EQ(d.testText(), "AB\r\n");
    EXPECT_TRUE(child<QPushButton>(&d, "CmdClr")->isVisibleTo(&d));
    child<QPushButton>(&d, "ASCC")->click();
    // ASCC starts a new line and adds the decimal value of each byte with a blank before it: A is
    // 65, B is 66, then CR 13 and LF 10.
    EXPECT_EQ(d.testText(), "AB\r\n\r\n 65 66 13 10");
    // "AB" is a complete record and method 1 is set, so without the test window it could have
    // become work for the printer.
    EXPECT_FALSE(w.window->sawFeed().hasWork());  // never printed
    // The test window keeps bounded text.
    d.appendTestText(QString(100000, 'x'));
    // The length must be exactly the limit: added text is cut to fit, neither refused as a whole
    // nor kept beyond the bound.
    EXPECT_EQ(d.testText().size(), SerialPortDialog::kMaxTestText);
    // Clearing also matters for the wait loop below, which stops as soon as the window holds any
    // text.
    child<QPushButton>(&d, "CmdClr")->click();
    EXPECT_EQ(child<QPlainTextEdit>(&d, "ViewIn")->toPlainText(), "");
    // Bytes above 127: "@" gives the byte values that came down the line, not the characters'.
    ASSERT_EQ(::write(fd, "\x80\xE9Z\r\n", 5), 5);
    for (int i = 0; i < 50 && d.testText().isEmpty(); ++i) {
        QThread::msleep(20);
        w.window->sawFeed().tick();
    }
    // Byte 0x80 is the euro sign in Windows-1252 and 0xE9 is e with an acute accent.
    EXPECT_EQ(d.testText(), QString::fromUtf8("\u20AC\u00E9Z\r\n"));  // shown as Windows-1252
    child<QPushButton>(&d, "ASCC")->click();
    // Values taken from the characters would begin with 8364, the code of the euro sign, instead
    // of 128. So the raw bytes must be kept beside the text that is shown.
    EXPECT_TRUE(d.testText().endsWith("\r\n 128 233 90 13 10")) << d.testText().toStdString();
    ::close(fd);
    socat.terminate();
    socat.waitForFinished();
}

TEST(SerialPortWindow, OffersTheDataBitsAPortCanTake) {
    test::StartedWindow w("[CommSpecs]\nBits=4\n");
    SerialPortDialog d(*w.app, w.window->sawFeed(), {}, w.window.get());
    QStringList bits;
    // The captions are padded with blanks, which are trimmed here so that only the numbers and
    // their order are compared.
    for (QRadioButton* b : child<QGroupBox>(&d, "FrameDataBit")->findChildren<QRadioButton*>())
        bits.append(b->text().trimmed());
    EXPECT_EQ(bits, QStringList({"5", "6", "7", "8"}));
    // A stored 4, which no port takes, shows the designed 8.
    EXPECT_TRUE(child<QRadioButton>(&d, "optDataBit4")->isChecked());
    // values() reports what is shown, so pressing OK would replace the stored 4 by 8.
    EXPECT_EQ(d.values().bits, "8");
}

TEST(SerialPortWindow, TheWindowAndTheStripTellOneStatusWhole) {
    test::StartedWindow w;
    const QString a = w.home.file("ttyA"), b = w.home.file("ttyB");
    QProcess socat;
    socat.start("socat", {"pty,raw,echo=0,link=" + a, "pty,raw,echo=0,link=" + b});
    for (int i = 0; i < 200 && !(QFileInfo::exists(a) && QFileInfo::exists(b)); ++i)
        QThread::msleep(20);
    // The baud rate is spelled with two letters O in place of zeros, so opening fails although the
    // device behind COM1 exists.
    w.home.write("QUORLB.INI",
                 w.home.read("QUORLB.INI") +
                     "[CommSpecs]\nCSVFromSerialPort= 1\nDataMethod= 1\nPort= 1\nBaudRate=96OO\n"
                     "Parity=None\nBits=8\nStopBits=1\n[RawPorts]\nCOM1=" +
                     a.toUtf8() + "\n");
    w.app->loadSettings();
    // An error that has nothing to do with the port is added first, to show later that a
    // successful open takes away the port's error alone.
    w.window->addSawFeedError("LABEL DATA MISSING");
    w.window->sawFeed().tick();  // the feed tries the port and fails on the stored baud rate
    // The port reports this error with a line break after "Reported error."; the strip and the
    // window show it with a blank there, so the reason stays on one line.
    const QString why = "Reported error. " + a + ": Invalid baud rate \"96OO\"";
    EXPECT_EQ(w.text("ErrLab"), " * LABEL DATA MISSING * " + why);
    // However narrow the strip, its tooltip holds every error whole.
    EXPECT_EQ(w.find<QLabel>("ErrLab")->toolTip(), "LABEL DATA MISSING\n" + why);

    // The dialog is made after the failure, so it must fetch the reason from the feed's present
    // state and cannot rely on a signal sent earlier.
    SerialPortDialog d(*w.app, w.window->sawFeed(), {}, w.window.get());
    d.show();
    EXPECT_EQ(child<QLabel>(&d, "SPStat")->text(), "Serial Port Closed");
    EXPECT_EQ(child<QLabel>(&d, "SPWhy")->text(), why);
    EXPECT_TRUE(child<QLabel>(&d, "SPWhy")->isVisible());
    EXPECT_TRUE(child<QLabel>(&d, "SPWhy")->wordWrap());

    // The designed 9600 is shown; Apply opens the port, and the stale error leaves the strip.
    child<QPushButton>(&d, "CmdAply")->click();
    EXPECT_EQ(child<QLabel>(&d, "SPStat")->text(), "Serial Port Open");
    EXPECT_FALSE(child<QLabel>(&d, "SPWhy")->isVisible());
    EXPECT_EQ(w.text("ErrLab"), " * LABEL DATA MISSING");
    EXPECT_EQ(w.find<QLabel>("ErrLab")->toolTip(), "LABEL DATA MISSING");
    socat.terminate();
    socat.waitForFinished();
}

TEST(SerialPortWindow, SetsUpTheOffcutPrinterAndTestPrintsToIt) {
    test::StartedWindow w("[RawPorts]\nLPT1=/dev/usb/lp0\nPrinterPort=LPT1:\n");
    std::vector<UserMessage> messages;
    // Held by pointer so that the dialog can be destroyed in the middle of the test, before the
    // settings file is edited by hand.
    auto d = std::make_unique<SerialPortDialog>(
        *w.app, w.window->sawFeed(), [&](const UserMessage& m) { messages.push_back(m); },
        w.window.get());
    d->show();
    auto* port = child<QComboBox>(d.get(), "PrinterPort");
    auto* device = child<QLineEdit>(d.get(), "PrinterDevice");
    // The stored name ends in a colon, "LPT1:", while the list shows it without; Apply puts the
    // colon back, as "COM2:" shows below.
    EXPECT_EQ(port->currentText(), "LPT1");
    EXPECT_EQ(device->text(), "/dev/usb/lp0");

    // A FIFO with a reader stands in for the printer's port.
    const QString fifo = w.home.file("printer.fifo");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // O_NONBLOCK lets the reading end open before there is a writer. With a reader in place, the
    // dialog's own open of the FIFO does not have to wait.
    const int reader = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    // Changing the port loads that port's own device. COM2 has none stored, so the path of LPT1
    // must not stay in the box.
    port->setCurrentIndex(port->findText("COM2"));
    EXPECT_EQ(device->text(), "");
    EXPECT_TRUE(device->isEnabled());
    device->setFocus();
    // Typing through key events reaches the edit box the way a user's input does, including the
    // signals that setText() would not send.
    QTest::keyClicks(device, fifo);
    child<QPushButton>(d.get(), "CmdTestPrint")->click();
    char got[256] = {};
    const ssize_t n = ::read(reader, got, sizeof got);
    // A failed read returns -1, which is counted as no bytes and then fails the comparison.
    // Sending adds CR LF after the label.
    EXPECT_EQ(QByteArray(got, int(std::max<ssize_t>(n, 0))),
              QByteArray(SerialPortDialog::kTestLabel) + "\r\n");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "A test label was sent to COM2 (" + fifo + ").");
    // The test print stores nothing; Apply does, and the feed sends offcuts there.
    EXPECT_TRUE(w.app->settings().rawPorts().com[1].isEmpty());
    child<QPushButton>(d.get(), "CmdAply")->click();
    const RawPortSettings stored = w.app->settings().rawPorts();
    EXPECT_EQ(stored.printerPort, "COM2:");
    EXPECT_EQ(stored.com[1], fifo);
    EXPECT_EQ(stored.lpt[0], "/dev/usb/lp0");  // the other port's device stays
    // An empty result means the label was sent. The stored settings are passed as they are, so
    // this also proves that "COM2:" with its colon leads to the second device.
    EXPECT_EQ(sendOffcutLabel(stored, "^XA^FDOFFCUT 1^FS^XZ"), "");
    // sizeof counts the literal's closing zero byte, hence the minus one: 20 bytes of label and CR
    // LF make 22.
    EXPECT_EQ(::read(reader, got, sizeof got), ssize_t(sizeof "^XA^FDOFFCUT 1^FS^XZ\r\n" - 1));

    // Nothing behind the device, or no port: the test print says why, naming it.
    messages.clear();
    // keyClicks() adds to the text already there, so the FIFO's path has to go first.
    device->clear();
    QTest::keyClicks(device, w.home.file("nothing-here"));
    child<QPushButton>(d.get(), "CmdTestPrint")->click();
    port->setCurrentIndex(port->findText("None"));
    EXPECT_FALSE(device->isEnabled());
    child<QPushButton>(d.get(), "CmdTestPrint")->click();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_TRUE(messages[0].text.startsWith("Test label not sent: " + w.home.file("nothing-here")))
        << messages[0].text.toStdString();
    // With no port chosen there is no device to name, so the message speaks of the port setting
    // and comes as a warning.
    EXPECT_EQ(messages[1].kind, UserMessage::Kind::Warning);
    EXPECT_TRUE(messages[1].text.startsWith("Test label not sent: the label printer's port"))
        << messages[1].text.toStdString();
    ::close(reader);

    // OK without a change leaves [RawPorts] as it is; a port the window does not offer is kept.
    d.reset();
    // USB001 is not one of the list's own entries. The dialog has to add it for display, or an
    // untouched Apply would replace it by something else.
    w.home.write("QUORLB.INI",
                 w.home.read("QUORLB.INI").replace("PrinterPort=COM2:", "PrinterPort=USB001"));
    const QByteArray before = w.home.read("QUORLB.INI");
    SerialPortDialog again(*w.app, w.window->sawFeed(), {}, w.window.get());
    EXPECT_EQ(child<QComboBox>(&again, "PrinterPort")->currentText(), "USB001");
    EXPECT_FALSE(child<QLineEdit>(&again, "PrinterDevice")->isEnabled());
    again.apply();
    const QByteArray after = w.home.read("QUORLB.INI");
    // From [RawPorts] to the end of the file the bytes must be identical; what stands before that
    // section is not compared.
    EXPECT_EQ(after.mid(after.indexOf("[RawPorts]")), before.mid(before.indexOf("[RawPorts]")));
}

}  // namespace
}  // namespace varnook
