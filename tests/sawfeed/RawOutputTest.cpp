// The file-scan feed's watched file, in a real folder; time is passed in.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>

#include "TestSupport.h"
#include "sawfeed/FeedEngine.h"
#include "sawfeed/RawOutput.h"
#include "sawfeed/SawFeed.h"

namespace varnook {
namespace {

TEST(RawOutput, WritesOnlyToWhatIsThere) {
    test::TempHome home;
    RawPortSettings ports;
    ports.printerPort = "LPT1:";
    // No device named for LPT1.
    EXPECT_TRUE(
        sendOffcutLabel(ports, "^XA^XZ").startsWith("Offcut label not sent: no device for LPT1"));
    // A missing path is never created.
    ports.lpt[0] = home.file("lp0");
    EXPECT_TRUE(sendOffcutLabel(ports, "^XA^XZ").startsWith("Offcut label not sent: "));
    EXPECT_FALSE(QFileInfo::exists(home.file("lp0")));
    // A regular file, even the label, is never a port: refused and left as it was; so is a folder.
    home.write("cab.lbl", "a label");
    home.write("QUORLB.INI", "[RawPorts]\n");
    QDir().mkpath(home.file("folder"));
    for (const char* name : {"cab.lbl", "QUORLB.INI", "folder"}) {
        ports.lpt[0] = home.file(name);
        const QString error = sendOffcutLabel(ports, "^XA^FDOFFCUT^FS^XZ");
        EXPECT_TRUE(error.contains("not a device or FIFO") && error.contains(name))
            << error.toStdString();
    }
    EXPECT_EQ(home.read("cab.lbl"), "a label");
    EXPECT_EQ(home.read("QUORLB.INI"), "[RawPorts]\n");
    // A FIFO with a reader gets the job and a line end; so does a character device.
    const QString fifo = home.file("lp0");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const int reader = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    ports.lpt[0] = fifo;
    EXPECT_EQ(sendOffcutLabel(ports, "^XA^FDOFFCUT^FS^XZ"), QString());
    char got[64] = {};
    EXPECT_EQ(QByteArray(got, int(::read(reader, got, sizeof got))),
              QByteArray("^XA^FDOFFCUT^FS^XZ\r\n"));
    ::close(reader);
    ports.lpt[0] = "/dev/null";
    EXPECT_EQ(sendOffcutLabel(ports, "^XA^FDOFFCUT^FS^XZ"), QString());
    // A port that is none of the four names.
    ports.printerPort = "usb://zebra";
    EXPECT_TRUE(sendOffcutLabel(ports, "^XA^XZ").contains("none of LPT1, LPT2, COM1, COM2"));
}

TEST(RawOutput, FifoWithoutReaderOrThatStopsReadingIsGivenUp) {
    test::TempHome home;
    const QString fifo = home.file("fifo");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_TRUE(writeRawDevice(fifo, "x", 200).contains("nothing is reading"));
    // A reader that never reads: the pipe fills and the write is dropped after the time limit.
    const int reader = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    const QString error = writeRawDevice(fifo, QByteArray(1 << 20, 'x'), 200);
    EXPECT_TRUE(error.contains("did not finish")) << error.toStdString();
    ::close(reader);
}

TEST(RawPorts, DevicesFromSettings) {
    test::TempHome home;
    home.write("QUORLB.INI", "[RawPorts]\nCOM2=/dev/pts/7\nLPT1=/dev/usb/lp0\nPrinterPort=LPT1:\n");
    ProfileFile file(home.file("QUORLB.INI"));
    const RawPortSettings r = Settings(file).rawPorts();
    EXPECT_EQ(r.sawPortDevice(2), "/dev/pts/7");
    EXPECT_EQ(r.sawPortDevice(1), "/dev/ttyS0");
    EXPECT_EQ(r.sawPortDevice(4), "/dev/ttyS3");
    EXPECT_EQ(r.device("lpt1"), "/dev/usb/lp0");
    EXPECT_EQ(r.device("LPT2"), "");
    EXPECT_EQ(r.printerPort, "LPT1:");
}

}  // namespace
}  // namespace varnook
