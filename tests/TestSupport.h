#pragma once

#include <QByteArray>
#include <QHash>
#include <QRectF>
#include <QString>
#include <QTemporaryDir>
#include <ostream>

class QProcess;

namespace varnook::test {

/// A fresh temporary folder used as the program home; path() ends with "/".
class TempHome {
public:
    TempHome();
    QString path() const;
    QString file(const QString& name) const { return path() + name; }
    void write(const QString& name, const QByteArray& bytes) const;
    QByteArray read(const QString& name) const;

private:
    QTemporaryDir dir_;
};

/// Makes a file of that size out of nothing (sparse): instant at any size.
void makeSparse(const QString& path, qint64 size);

/// A small tmpfs mounted at a folder of its own (only where the tests run as root): a real disk
/// that fills up. fill() takes every free block, so the next write finds the disk full.
class SmallDisk {
public:
    explicit SmallDisk(int kilobytes = 64);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    bool mounted() const { return mounted_; }
    /// The mount point; ends with "/".
    QString path() const { return dir_.path() + QLatin1Char('/'); }
    void fill() const;
    /// Frees the disk again.
    void unfill() const;

private:
    QTemporaryDir dir_;
    bool mounted_ = false;
};

/// The folder of the bundled example shop.
QString examplesDir();

/// Copies an example file (a path under examplesDir()) into the home as name.
void copyExample(const TempHome& home, const QString& example, const QString& name);
/// The example label "CABINET PARTS.LBL" as label.lbl and the kitchen list as parts.csv.
void writeKitchenShop(const TempHome& home);
/// `varnook print` of the home's label.lbl with its parts.csv, then more.
QStringList printArguments(const TempHome& home, const QStringList& more = {});
/// A saw feed's home: the folders out/ and in/, the example label as cab.lbl with perPage labels
/// a page.
void writeFeedHome(const TempHome& home, int perPage);
/// Reads a process's standard error into err until it holds text; false when the process ends or
/// ms pass first.
bool waitForError(QProcess& process, QString& err, const QString& text, int ms);
/// Starts `varnook feed` on a feed home's cab.lbl, writing PDF files into out/; its standard error
/// is the channel read.
void startFeed(QProcess& feed, const TempHome& home);

/// A loopback port that takes connections and never answers: a database server that is down.
class SilentServer {
public:
    SilentServer();
    ~SilentServer();
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;
    bool listening() const { return port_ != 0; }
    int port() const { return port_; }
    /// Closes the port: connections are refused from then on.
    void close();

private:
    int socket_ = -1;
    int port_ = 0;
};

/// Runs a program and returns its standard output; empty on failure.
QByteArray runProgram(const QString& program, const QStringList& arguments);

/// Word boxes of the first page of a PDF as pdftotext -bbox gives them, in points from the page's
/// top-left; a word met again keeps its last box, or its first with firstOfEach.
QHash<QString, QRectF> pdfWordBoxes(const QString& pdf, bool firstOfEach = false);

/// What a run of the built varnook program gave.
struct VarnookRun {
    int exitCode = -1;  ///< -1 when it did not end normally within a minute
    QString err;        ///< its standard error
    QString out;        ///< its standard output
};

/// Runs the built varnook program with arguments.
/// Runs the built varnook program with arguments; a run that does not end in time (a window that
/// opened) is killed. A shell prefix ("ulimit -f 8") runs in bash before the program.
VarnookRun runVarnook(const QStringList& arguments, const QString& shellPrefix = {});

/// Compares a text with a golden file; with VARNOOK_UPDATE_GOLDEN=1 set, rewrites the file instead
/// (review the diff by hand before committing).
void expectGolden(const QString& actual, const QString& goldenPath);

/// The text of a PDF file as pdftotext reads it.
QString pdfText(const QString& pdfPath);

/// A database of its own on the test run's PostgreSQL server (scripts/pg-test-server), empty, as a
/// libpq connection string; empty when the server is not running.
QString freshPgDatabase();
/// The test run's PostgreSQL server: its folder for scripts/pg-test-server.
QString pgServerDir();

/// A PostgreSQL server of the test's own (scripts/pg-test-server in a temporary folder), to stop
/// and start again; stopped and removed however the test ends.
class OwnPgServer {
public:
    ~OwnPgServer();
    bool start();
    bool down();                 ///< stops it, keeping its data: a server gone away
    bool up();                   ///< starts it again on the same data and socket
    QString connection() const;  ///< its libpq connection string, once started

private:
    bool script(const QString& command) const;
    QTemporaryDir dir_;
};

/// Where the test run's CUPS queue "Labels" writes its jobs.
QString cupsOutput();
/// Removes the queue's last output; call before printing.
void clearCupsOutput();
/// Waits until the queue has written its output and has no job left.
bool waitForCupsOutput();
/// How many jobs the queue "Labels" was ever given, finished ones included.
int cupsJobsEver();
/// A PDF's bytes with every date ("(D:20270102001459Z)") blanked, to compare two writes of a job.
QByteArray pdfWithoutDates(QByteArray pdf);

}  // namespace varnook::test

/// Readable QString values in test failure messages.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList& list, std::ostream* out) {
    *out << '[' << list.join(QStringLiteral("|")).toStdString() << ']';
}
