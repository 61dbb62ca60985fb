// The feed's windows and the main window's feed strip, found by their control names.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QThread>
#include <QTimer>

#include "sawfeed/RawOutput.h"
#include "sawfeed/SawFeed.h"
#include "sawfeed/ui/DataSourceDialog.h"
#include "sawfeed/ui/SerialPortDialog.h"
#include "shell/WindowFixture.h"

namespace varnook {
namespace {

template <typename T>
T* child(QWidget* w, const char* name) {
    T* c = w->findChild<T*>(QLatin1String(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

QString section(const QByteArray& ini) {
    const qsizetype at = ini.indexOf("[CommSpecs]");
    return QString::fromUtf8(ini.mid(at));
}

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
    EXPECT_EQ(child<QRadioButton>(&d, "optParity0")->text(), " Even");
    EXPECT_TRUE(child<QRadioButton>(&d, "optParity0")->isChecked());
    EXPECT_TRUE(child<QRadioButton>(&d, "optDataBit3")->isChecked());
    EXPECT_EQ(child<QRadioButton>(&d, "optDataBit3")->text(), "   7");
    EXPECT_TRUE(child<QRadioButton>(&d, "optStopBit2")->isChecked());
    EXPECT_TRUE(child<QCheckBox>(&d, "RTS")->isChecked());
    EXPECT_FALSE(child<QCheckBox>(&d, "XonXoff")->isChecked());
    EXPECT_EQ(child<QLabel>(&d, "SPStat")->text(), "Serial Port Closed");
    EXPECT_FALSE(child<QPushButton>(&d, "CmdClr")->isVisibleTo(&d));
    EXPECT_EQ(portSettingsText(d.values()), "9600,E,7,2");
}

TEST(SerialPortWindow, DesignedChoicesWhenNothingIsStoredAndOkStoresTheSameAgain) {
    test::StartedWindow w;
    {
        SerialPortDialog d(*w.app, w.window->sawFeed(), {}, w.window.get());
        EXPECT_EQ(portSettingsText(d.values()), "9600,N,8,1");
        EXPECT_EQ(d.values().port, 1);
    }
    w.home.write("QUORLB.INI",
                 w.home.read("QUORLB.INI") +
                     "[CommSpecs]\nPort= "
                     "2\nBaudRate=19200\nParity=Odd\nBits=8\nStopBits=1.5\nHandShake= 3\n");
    std::vector<UserMessage> messages;
    SerialPortDialog d(
        *w.app, w.window->sawFeed(), [&](const UserMessage& m) { messages.push_back(m); },
        w.window.get());
    d.show();
    child<QPushButton>(&d, "CmdOK")->click();
    const QString stored = section(w.home.read("QUORLB.INI"));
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
    for (int i = 0; i < 200 && !(QFileInfo::exists(a) && QFileInfo::exists(b)); ++i)
        QThread::msleep(20);
    w.home.write(
        "QUORLB.INI",
        w.home.read("QUORLB.INI") +
            "[CommSpecs]\nPort= 1\nBaudRate=9600\nParity=None\nBits=8\nStopBits=1\nDataMethod= "
            "1\n[RawPorts]\nCOM1=" +
            a.toUtf8() + "\n");
    w.app->loadSettings();
    SerialPortDialog d(*w.app, w.window->sawFeed(), {}, w.window.get());
    d.show();
    d.appendTestText("old");
    child<QPushButton>(&d, "CmdAply")->click();
    EXPECT_EQ(d.testText(), "");  // Apply empties the test window first
    EXPECT_EQ(child<QLabel>(&d, "SPStat")->text(), "Serial Port Open");
    const int fd = ::open(QFile::encodeName(b).constData(), O_WRONLY | O_NOCTTY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "AB\r\n", 4), 4);
    for (int i = 0; i < 50 && d.testText().isEmpty(); ++i) {
        QThread::msleep(20);
        w.window->sawFeed().tick();
    }
    EXPECT_EQ(d.testText(), "AB\r\n");
    EXPECT_TRUE(child<QPushButton>(&d, "CmdClr")->isVisibleTo(&d));
    child<QPushButton>(&d, "ASCC")->click();
    EXPECT_EQ(d.testText(), "AB\r\n\r\n 65 66 13 10");
    EXPECT_FALSE(w.window->sawFeed().hasWork());  // never printed
    // The test window keeps bounded text.
    d.appendTestText(QString(100000, 'x'));
    EXPECT_EQ(d.testText().size(), SerialPortDialog::kMaxTestText);
    child<QPushButton>(&d, "CmdClr")->click();
    EXPECT_EQ(child<QPlainTextEdit>(&d, "ViewIn")->toPlainText(), "");
    // Bytes above 127: "@" gives the byte values that came down the line, not the characters'.
    ASSERT_EQ(::write(fd, "\x80\xE9Z\r\n", 5), 5);
    for (int i = 0; i < 50 && d.testText().isEmpty(); ++i) {
        QThread::msleep(20);
        w.window->sawFeed().tick();
    }
    EXPECT_EQ(d.testText(), QString::fromUtf8("\u20AC\u00E9Z\r\n"));  // shown as Windows-1252
    child<QPushButton>(&d, "ASCC")->click();
    EXPECT_TRUE(d.testText().endsWith("\r\n 128 233 90 13 10")) << d.testText().toStdString();
    ::close(fd);
    socat.terminate();
    socat.waitForFinished();
}

TEST(SerialPortWindow, OffersTheDataBitsAPortCanTake) {
    test::StartedWindow w("[CommSpecs]\nBits=4\n");
    SerialPortDialog d(*w.app, w.window->sawFeed(), {}, w.window.get());
    QStringList bits;
    for (QRadioButton* b : child<QGroupBox>(&d, "FrameDataBit")->findChildren<QRadioButton*>())
        bits.append(b->text().trimmed());
    EXPECT_EQ(bits, QStringList({"5", "6", "7", "8"}));
    // A stored 4, which no port takes, shows the designed 8.
    EXPECT_TRUE(child<QRadioButton>(&d, "optDataBit4")->isChecked());
    EXPECT_EQ(d.values().bits, "8");
}

TEST(SerialPortWindow, TheWindowAndTheStripTellOneStatusWhole) {
    test::StartedWindow w;
    const QString a = w.home.file("ttyA"), b = w.home.file("ttyB");
    QProcess socat;
    socat.start("socat", {"pty,raw,echo=0,link=" + a, "pty,raw,echo=0,link=" + b});
    for (int i = 0; i < 200 && !(QFileInfo::exists(a) && QFileInfo::exists(b)); ++i)
        QThread::msleep(20);
    w.home.write("QUORLB.INI",
                 w.home.read("QUORLB.INI") +
                     "[CommSpecs]\nCSVFromSerialPort= 1\nDataMethod= 1\nPort= 1\nBaudRate=96OO\n"
                     "Parity=None\nBits=8\nStopBits=1\n[RawPorts]\nCOM1=" +
                     a.toUtf8() + "\n");
    w.app->loadSettings();
    w.window->addSawFeedError("LABEL DATA MISSING");
    w.window->sawFeed().tick();  // the feed tries the port and fails on the stored baud rate
    const QString why = "Reported error. " + a + ": Invalid baud rate \"96OO\"";
    EXPECT_EQ(w.text("ErrLab"), " * LABEL DATA MISSING * " + why);
    // However narrow the strip, its tooltip holds every error whole.
    EXPECT_EQ(w.find<QLabel>("ErrLab")->toolTip(), "LABEL DATA MISSING\n" + why);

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
    auto d = std::make_unique<SerialPortDialog>(
        *w.app, w.window->sawFeed(), [&](const UserMessage& m) { messages.push_back(m); },
        w.window.get());
    d->show();
    auto* port = child<QComboBox>(d.get(), "PrinterPort");
    auto* device = child<QLineEdit>(d.get(), "PrinterDevice");
    EXPECT_EQ(port->currentText(), "LPT1");
    EXPECT_EQ(device->text(), "/dev/usb/lp0");

    // A FIFO with a reader stands in for the printer's port.
    const QString fifo = w.home.file("printer.fifo");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const int reader = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    port->setCurrentIndex(port->findText("COM2"));
    EXPECT_EQ(device->text(), "");
    EXPECT_TRUE(device->isEnabled());
    device->setFocus();
    QTest::keyClicks(device, fifo);
    child<QPushButton>(d.get(), "CmdTestPrint")->click();
    char got[256] = {};
    const ssize_t n = ::read(reader, got, sizeof got);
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
    EXPECT_EQ(sendOffcutLabel(stored, "^XA^FDOFFCUT 1^FS^XZ"), "");
    EXPECT_EQ(::read(reader, got, sizeof got), ssize_t(sizeof "^XA^FDOFFCUT 1^FS^XZ\r\n" - 1));

    // Nothing behind the device, or no port: the test print says why, naming it.
    messages.clear();
    device->clear();
    QTest::keyClicks(device, w.home.file("nothing-here"));
    child<QPushButton>(d.get(), "CmdTestPrint")->click();
    port->setCurrentIndex(port->findText("None"));
    EXPECT_FALSE(device->isEnabled());
    child<QPushButton>(d.get(), "CmdTestPrint")->click();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_TRUE(messages[0].text.startsWith("Test label not sent: " + w.home.file("nothing-here")))
        << messages[0].text.toStdString();
    EXPECT_EQ(messages[1].kind, UserMessage::Kind::Warning);
    EXPECT_TRUE(messages[1].text.startsWith("Test label not sent: the label printer's port"))
        << messages[1].text.toStdString();
    ::close(reader);

    // OK without a change leaves [RawPorts] as it is; a port the window does not offer is kept.
    d.reset();
    w.home.write("QUORLB.INI",
                 w.home.read("QUORLB.INI").replace("PrinterPort=COM2:", "PrinterPort=USB001"));
    const QByteArray before = w.home.read("QUORLB.INI");
    SerialPortDialog again(*w.app, w.window->sawFeed(), {}, w.window.get());
    EXPECT_EQ(child<QComboBox>(&again, "PrinterPort")->currentText(), "USB001");
    EXPECT_FALSE(child<QLineEdit>(&again, "PrinterDevice")->isEnabled());
    again.apply();
    const QByteArray after = w.home.read("QUORLB.INI");
    EXPECT_EQ(after.mid(after.indexOf("[RawPorts]")), before.mid(before.indexOf("[RawPorts]")));
}

TEST(DataSourceWindow, OpensOnDiskOnlyWithTheSawFrameDisabled) {
    test::StartedWindow w(
        "[CommSpecs]\nCSVFromSerialPort= 0\nCSVFromFileScan= 0\nDataMethod= 2\nDataFieldNumber= "
        "4\nFileScanPath=/tmp/saw.txt\n");
    DataSourceDialog d(*w.app, {}, w.window.get());
    EXPECT_EQ(d.windowTitle(), "Data Source");
    EXPECT_TRUE(child<QCheckBox>(&d, "Disk")->isChecked());
    EXPECT_FALSE(child<QGroupBox>(&d, "FrameSaw")->isEnabled());
    EXPECT_FALSE(child<QLineEdit>(&d, "FSPath")->isEnabled());
    EXPECT_EQ(child<QLineEdit>(&d, "FSPath")->text(), "/tmp/saw.txt");
    EXPECT_TRUE(child<QRadioButton>(&d, "DMUID")->isChecked());
    EXPECT_EQ(child<QRadioButton>(&d, "DMUID")->text(), "Index by  Unique ID");
    EXPECT_EQ(child<QSpinBox>(&d, "DFN")->value(), 4);
    EXPECT_FALSE(w.find<QFrame>("FrameSerIn")->isVisible());
}

TEST(DataSourceWindow, ChoicesActAtOnceCancelRestoresOkStores) {
    test::StartedWindow w("[CommSpecs]\nDataMethod= 1\n");
    {
        DataSourceDialog d(*w.app, {}, w.window.get());
        d.show();
        child<QCheckBox>(&d, "Disk")->click();  // unchecked: the saw frame comes back
        EXPECT_TRUE(child<QGroupBox>(&d, "FrameSaw")->isEnabled());
        child<QRadioButton>(&d, "FScan")->click();
        EXPECT_TRUE(w.app->feed().fromFileScan);
        EXPECT_TRUE(w.find<QFrame>("FrameSerIn")->isVisible());
        EXPECT_TRUE(w.find<QLabel>("FileScan")->isVisible());
        EXPECT_FALSE(w.find<QLabel>("SerialScan")->isVisible());
        EXPECT_TRUE(w.window->sawFeed().fileScanOn());  // the running feed follows before OK
        child<QPushButton>(&d, "BtnCan")->click();
    }
    EXPECT_FALSE(w.app->feed().fromFileScan);
    EXPECT_FALSE(section(w.home.read("QUORLB.INI")).contains("CSVFromFileScan"));

    DataSourceDialog d(*w.app, {}, w.window.get());
    d.show();
    child<QCheckBox>(&d, "Disk")->click();
    child<QRadioButton>(&d, "SerPort")->click();
    child<QRadioButton>(&d, "DMPN")->click();
    EXPECT_EQ(w.app->feed().dataMethod, 3);
    child<QSpinBox>(&d, "DFN")->setValue(2);
    child<QLineEdit>(&d, "FSPath")->setText("/srv/saw/in.txt");
    child<QPushButton>(&d, "BtnOK")->click();
    const QString stored = section(w.home.read("QUORLB.INI"));
    for (const char* line : {"CSVFromSerialPort= 1", "CSVFromFileScan= 0",
                             "FileScanPath=/srv/saw/in.txt", "DataMethod= 3", "DataFieldNumber= 2"})
        EXPECT_TRUE(stored.contains(line)) << line << " in " << stored.toStdString();
    EXPECT_TRUE(w.find<QLabel>("SerialScan")->isVisible());
}

TEST(FeedWindow, WatchedPathNamingAFileTheProgramReadsIsRefused) {
    test::StartedWindow w("[CommSpecs]\nDataMethod= 1\n", "LabPerPage=1");
    const QString label = w.home.file("labels/DOOR.LBL");
    const QByteArray labelBytes = w.home.read("labels/DOOR.LBL");
    const QByteArray ini = w.home.read("QUORLB.INI");
    QFile::link(label, w.home.file("saw-link.txt"));

    // The Data Source dialog refuses it at OK and stores nothing.
    for (const QString& path : {w.home.file("QUORLB.INI"), label, w.home.file("saw-link.txt")}) {
        QStringList alerts;
        DataSourceDialog::Hooks hooks;
        hooks.alert = [&](const QString& text) { alerts.append(text); };
        DataSourceDialog d(*w.app, hooks, w.window.get());
        d.show();
        child<QCheckBox>(&d, "Disk")->click();
        child<QRadioButton>(&d, "FScan")->click();
        child<QLineEdit>(&d, "FSPath")->setText(path);
        child<QPushButton>(&d, "BtnOK")->click();
        ASSERT_EQ(alerts.size(), 1) << path.toStdString();
        EXPECT_TRUE(alerts[0].contains(path) && alerts[0].contains("Choose another file to watch"))
            << alerts[0].toStdString();
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(w.home.read("QUORLB.INI"), ini);
        child<QPushButton>(&d, "BtnCan")->click();
    }

    // The main window's feed does not watch it and says so once; the label stays.
    FeedSettings f = w.app->feed();
    f.fromFileScan = true;
    f.fileScanPath = w.home.file("saw-link.txt");
    w.app->setFeed(f);
    for (int i = 0; i < 4; ++i) w.window->sawFeed().tick();
    EXPECT_EQ(w.text("ErrLab").count("the label"), 1) << w.text("ErrLab").toStdString();
    EXPECT_EQ(w.home.read("labels/DOOR.LBL"), labelBytes);
    EXPECT_FALSE(QFileInfo::exists(w.home.file("saw-link.txt.reading")));
}

TEST(FeedWindow, ALabelThatCannotPrintKeepsTheFeedFromReading) {
    for (const char* perPage : {"LabPerPage=0", "LabPerPage=97", "LabPerPage=abc"}) {
        test::StartedWindow w(
            "[CommSpecs]\nCSVFromFileScan= 1\nDataMethod= 1\nFileScanPath=saw.txt\n", perPage);
        // Refused at start, once, in a box and on the error line.
        EXPECT_EQ(w.messages.size(), 1) << perPage << w.messages.join("|").toStdString();
        EXPECT_TRUE(w.messages.value(0).contains("cannot print from the saw"))
            << w.messages.value(0).toStdString();
        EXPECT_TRUE(w.text("ErrLab").contains("LabPerPage")) << perPage;
        EXPECT_FALSE(w.window->sawFeed().fileScanOn());
        // Switching the feed on again is refused the same way; the saw's file is left for later.
        FeedSettings f = w.app->feed();
        f.fileScanPath = w.home.file("saw.txt");
        w.app->setFeed(f);
        w.home.write("saw.txt", "Q0001,CAB,PRG1,600,400,18,Oak,YN\r\n");
        w.window->sawFeed().tick();
        w.window->sawFeed().tick();
        EXPECT_FALSE(w.window->sawFeed().hasWork());
        EXPECT_EQ(w.home.read("saw.txt"), "Q0001,CAB,PRG1,600,400,18,Oak,YN\r\n");
        EXPECT_EQ(w.messages.size(), 1) << "told once";
    }
    // A label that prints lets the feed read.
    test::StartedWindow w("[CommSpecs]\nCSVFromFileScan= 1\nDataMethod= 1\nFileScanPath=saw.txt\n",
                          "LabPerPage=96");
    EXPECT_TRUE(w.messages.isEmpty());
    EXPECT_TRUE(w.window->sawFeed().fileScanOn());
}

TEST(FeedWindow, ALabelPrintingToAPdfFileKeepsTheFeedFromReadingUntilAPrinterIsChosen) {
    test::StartedWindow w("[CommSpecs]\nCSVFromFileScan= 1\nDataMethod= 1\nFileScanPath=saw.txt\n",
                          "Printer=PDF file");
    EXPECT_EQ(w.messages.size(), 1) << w.messages.join("|").toStdString();
    EXPECT_TRUE(w.messages.value(0).contains("asks for a file name"))
        << w.messages.value(0).toStdString();
    EXPECT_TRUE(w.text("ErrLab").contains("PDF file"));
    EXPECT_FALSE(w.window->sawFeed().fileScanOn());
    w.home.write("saw.txt", "Q0001,CAB,PRG1,600,400,18,Oak,YN\r\n");
    w.window->sawFeed().tick();
    EXPECT_EQ(w.home.read("saw.txt"), "Q0001,CAB,PRG1,600,400,18,Oak,YN\r\n")
        << "the saw's file is left for later";
    // A label printer chosen for the label lets the feed read again.
    w.app->setLabelPrinter(QStringLiteral("Labels"));
    EXPECT_TRUE(w.window->sawFeed().fileScanOn());
    EXPECT_EQ(w.messages.size(), 1) << "told once";
}

TEST(FeedWindow, AWindowOfAnotherHomeLeavesAWatchedFileToTheFeedReadingIt) {
    test::StartedWindow w;
    test::TempHome other;
    const QString watched = other.file("saw.txt");
    other.write("QUORLB.INI", "[CommSpecs]\nCSVFromFileScan= 1\nDataMethod= 1\nFileScanPath=" +
                                  watched.toUtf8() + "\n");
    QDir().mkpath(other.file("out"));
    QProcess feed;
    feed.setReadChannel(QProcess::StandardError);
    feed.start(QStringLiteral(VARNOOK_BINARY),
               {"feed", "--home", other.path(), "--label", w.home.file("labels/DOOR.LBL"),
                "--pdf-dir", other.file("out")});
    QString err;
    for (int i = 0;
         i < 400 && !err.contains("varnook feed:") && feed.state() != QProcess::NotRunning; ++i)
        if (feed.waitForReadyRead(50)) err += QString::fromUtf8(feed.readAllStandardError());
    ASSERT_TRUE(err.contains("varnook feed: file scan")) << err.toStdString();
    // Its first look at the folder takes the file's lock; the window then leaves the file alone.
    for (int i = 0; i < 100 && !QFileInfo::exists(watched + ".feed.lock"); ++i) QThread::msleep(20);
    FeedSettings f = w.app->feed();
    f.fromFileScan = true;
    f.dataMethod = 1;
    f.fileScanPath = watched;
    w.app->setFeed(f);
    ASSERT_TRUE(w.window->sawFeed().fileScanOn());
    for (int i = 0; i < 400 && !w.text("ErrLab").contains("another feed reads it"); ++i)
        QTest::qWait(10);
    EXPECT_TRUE(w.text("ErrLab").contains("is left alone: another feed reads it (process "))
        << w.text("ErrLab").toStdString();
    feed.terminate();
    ASSERT_TRUE(feed.waitForFinished(20000));
}

TEST(FeedWindow, TheWindowAndVarnookFeedAreOneFeedPerHome) {
    test::StartedWindow w;  // no feed on: the window alone is no feed
    const QByteArray ini = "[CommSpecs]\nCSVFromFileScan= 1\nDataMethod= 1\nFileScanPath=" +
                           w.home.file("saw.txt").toUtf8() + "\n";
    w.home.write("QUORLB.INI", ini);
    QDir().mkpath(w.home.file("out"));
    const auto startFeed = [&](QProcess& p) {
        p.setReadChannel(QProcess::StandardError);
        p.start(QStringLiteral(VARNOOK_BINARY),
                {"feed", "--home", w.home.path(), "--label", w.home.file("labels/DOOR.LBL"),
                 "--pdf-dir", w.home.file("out")});
        QString err;
        for (int i = 0;
             i < 400 && !err.contains("varnook feed:") && p.state() != QProcess::NotRunning; ++i)
            if (p.waitForReadyRead(50)) err += QString::fromUtf8(p.readAllStandardError());
        p.waitForFinished(200);
        return err + QString::fromUtf8(p.readAllStandardError());
    };
    {
        QProcess feed;
        const QString said = startFeed(feed);
        ASSERT_TRUE(said.contains("varnook feed: file scan")) << said.toStdString();
        // Switching the window's feed on while varnook feed runs: refused, nothing read.
        FeedSettings f = w.app->feed();
        f.fromFileScan = true;
        f.dataMethod = 1;
        f.fileScanPath = w.home.file("saw.txt.window");
        w.app->setFeed(f);
        EXPECT_FALSE(w.window->sawFeed().fileScanOn());
        ASSERT_EQ(w.messages.size(), 1);
        EXPECT_TRUE(w.messages[0].contains("another feed runs for the program home"))
            << w.messages[0].toStdString();
        EXPECT_TRUE(w.text("ErrLab").contains("another feed runs"));
        feed.terminate();
        ASSERT_TRUE(feed.waitForFinished(20000));
    }
    // Once it has stopped the window's feed may run, and then varnook feed may not.
    w.app->setFeed(w.app->feed());
    EXPECT_TRUE(w.window->sawFeed().fileScanOn());
    QProcess second;
    const QString said = startFeed(second);
    EXPECT_EQ(second.exitCode(), 2);
    EXPECT_TRUE(said.contains("another feed runs for the program home")) << said.toStdString();
    // The window's feed off: the home is free again.
    FeedSettings off = w.app->feed();
    off.fromFileScan = false;
    w.app->setFeed(off);
    QProcess third;
    EXPECT_TRUE(startFeed(third).contains("varnook feed: file scan"));
    third.terminate();
    third.waitForFinished(20000);
}

TEST(FeedWindow, APageThatCannotBePrintedKeepsItsRecordsAndSaysWhich) {
    test::StartedWindow w("[CommSpecs]\nCSVFromFileScan= 1\nDataMethod= 1\nFileScanPath=saw.txt\n",
                          "LabPerPage=2");
    FeedSettings f = w.app->feed();
    f.fileScanPath = w.home.file("saw.txt");
    w.app->setFeed(f);
    w.home.write("saw.txt",
                 "Q0001,CAB,PRG1,600,400,18,Oak,YN\r\nQ0002,CAB,PRG2,600,400,18,Oak,YN\r\n");
    w.window->sawFeed().tick();
    for (int i = 0; i < 500 && !w.text("ErrLab").contains("Not printed"); ++i) {
        QThread::msleep(20);
        QApplication::processEvents();
    }
    const QString line = w.text("ErrLab");
    EXPECT_TRUE(
        line.contains("Not printed, tried again in 5 s") && line.contains("Print Error: ") &&
        line.contains("Q0001,CAB,PRG1,600,400,18,Oak,YN | Q0002,CAB,PRG2,600,400,18,Oak,YN"))
        << line.toStdString();
    EXPECT_EQ(w.window->sawFeed().unprinted(), (QStringList{"Q0001,CAB,PRG1,600,400,18,Oak,YN",
                                                            "Q0002,CAB,PRG2,600,400,18,Oak,YN"}));
}

TEST(FeedWindow, ErrorLineStaysBounded) {
    test::StartedWindow w(
        "[CommSpecs]\nCSVFromFileScan= 1\nDataMethod= 1\nFileScanPath=/nonexistent/x\n");
    for (int i = 0; i < 500; ++i)
        w.window->addSawFeedError(QStringLiteral("error number %1").arg(i));
    EXPECT_LE(w.text("ErrLab").size(), 2000);
    EXPECT_TRUE(w.text("ErrLab").endsWith("error number 499"));
}

}  // namespace
}  // namespace varnook
