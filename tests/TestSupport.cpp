/*
 * Gives the tests their surroundings: temporary folders and sample files, a disk that can be
 * filled, PostgreSQL servers and databases, a socket that never answers, runs of the program, and
 * readers for its PDF and CUPS output. External tools run as child processes with a time limit,
 * and many helpers report trouble as an empty or false result that the caller has to check. The
 * sample writers and the helpers that start the program agree on fixed file names, so they belong
 * together. Around a print job, clearCupsOutput() comes before and waitForCupsOutput() after.
 */
#include "TestSupport.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>
#include <atomic>

namespace varnook::test {

TempHome::TempHome() = default;

// Ends in a slash, so a file name can be appended directly.
QString TempHome::path() const {
    return dir_.path() + QLatin1Char('/');
}

// Creates the parent folders first, so a name with subfolders works. An existing file is replaced,
// and a failure to open is not reported.
void TempHome::write(const QString& name, const QByteArray& bytes) const {
    QFile f(file(name));
    QDir().mkpath(QFileInfo(f.fileName()).path());
    if (f.open(QIODevice::WriteOnly)) f.write(bytes);
}

// Growing the file by resize() writes no data, so a huge size costs little on file systems with
// sparse files. The asserts end only this function; the calling test runs on after a failure.
void makeSparse(const QString& path, qint64 size) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_TRUE(f.resize(size));
}

// A missing file and an empty one give the same result.
QByteArray TempHome::read(const QString& name) const {
    QFile f(file(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

SmallDisk::SmallDisk(int kilobytes) {
    // Mounting needs root. Without it no disk is set up, and the destructor has nothing to undo.
    if (::geteuid() != 0) return;
    QProcess mount;
    mount.start(
        QStringLiteral("mount"),
        {"-t", "tmpfs", "-o", QStringLiteral("size=%1k").arg(kilobytes), "tmpfs", dir_.path()});
    mounted_ = mount.waitForFinished(20000) && mount.exitStatus() == QProcess::NormalExit &&
               mount.exitCode() == 0;
}

SmallDisk::~SmallDisk() {
    if (!mounted_) return;
    QProcess umount;
    // The lazy option detaches the disk even while a file on it is still open. This runs before
    // dir_ is destroyed, as members go after the destructor's body.
    umount.start(QStringLiteral("umount"), {"-l", dir_.path()});
    umount.waitForFinished(20000);
}

// Writes until the file system that holds path() has no room left, so call it only when the mount
// succeeded.
void SmallDisk::fill() const {
    QFile f(path() + ".fill");
    // Unbuffered, so that write() itself meets the full disk instead of filling a buffer first.
    // Append lets a second call carry on where the first one stopped.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) return;
    const QByteArray block(4096, 'x');
    while (f.write(block) > 0) {
    }
    // What a full block leaves is taken byte by byte.
    while (f.write("x", 1) > 0) {
    }
}

void SmallDisk::unfill() const {
    QFile::remove(path() + ".fill");
}

QString pgServerDir() {
    return QStringLiteral(VARNOOK_PG_DIR);
}

OwnPgServer::~OwnPgServer() {
    script(QStringLiteral("stop"));
}

// True only if the script ended normally with exit code 0 within two minutes. The server's folder
// goes along as the second argument, so each object drives its own server.
bool OwnPgServer::script(const QString& command) const {
    QProcess p;
    p.start(QStringLiteral(VARNOOK_PG_SCRIPT), {command, dir_.path()});
    return p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

bool OwnPgServer::start() {
    return script(QStringLiteral("start"));
}

bool OwnPgServer::down() {
    return script(QStringLiteral("down"));
}

bool OwnPgServer::up() {
    return script(QStringLiteral("up"));
}

// Reads the file anew on each call; empty if it cannot be opened.
QString OwnPgServer::connection() const {
    QFile file(dir_.path() + "/connection");
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll()).trimmed();
}

// Makes an empty database on the shared server and returns its connection string, or an empty
// string on failure. Process id and counter make up the name, as in t4711_0 and then t4711_1, so
// test processes running side by side do not collide.
QString freshPgDatabase() {
    QFile file(pgServerDir() + "/connection");
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QString connection = QString::fromUtf8(file.readAll()).trimmed();
    static std::atomic<int> count{0};
    const QString name =
        QStringLiteral("t%1_%2").arg(QCoreApplication::applicationPid()).arg(count.fetch_add(1));
    {
        // The inner block destroys the query and the database handle before removeDatabase(),
        // which expects the connection to be out of use.
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("fresh-") + name);
        db.setConnectOptions(connection);
        if (!db.open()) return {};
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("CREATE DATABASE ") + name)) return {};
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fresh-") + name);
    QString result = connection;
    // Relies on the shared string naming its database exactly this way; otherwise the result would
    // still point at the shared one.
    result.replace(QStringLiteral("dbname=journal"), QStringLiteral("dbname=") + name);
    return result;
}

QString examplesDir() {
    return QStringLiteral(VARNOOK_SOURCE_DIR "/examples/");
}

// A missing example fails the test but does not stop it: an empty file is written and the run goes
// on.
void copyExample(const TempHome& home, const QString& example, const QString& name) {
    QFile file(examplesDir() + example);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << example.toStdString();
    home.write(name, file.readAll());
}

// Writes the two names that printArguments() passes on.
void writeKitchenShop(const TempHome& home) {
    copyExample(home, QStringLiteral("labels/CABINET PARTS.LBL"), QStringLiteral("label.lbl"));
    copyExample(home, QStringLiteral("parts/kitchen.csv"), QStringLiteral("parts.csv"));
}

// Prepares the label and output folder that startFeed() expects. The page size is changed by text
// replacement: perPage 2 turns "LabPerPage=20" into "LabPerPage=2".
void writeFeedHome(const TempHome& home, int perPage) {
    QDir().mkpath(home.file("out"));
    QDir().mkpath(home.file("in"));
    QFile label(examplesDir() + "labels/CABINET PARTS.LBL");
    EXPECT_TRUE(label.open(QIODevice::ReadOnly));
    home.write("cab.lbl", label.readAll().replace("LabPerPage=20",
                                                  "LabPerPage=" + QByteArray::number(perPage)));
}

// Collects into err, so text split over two reads is still found, as is text from an earlier call.
// The process must have standard error as its read channel, as startFeed() arranges, because
// waitForReadyRead() watches only that channel. The text is looked for before the process state,
// so the last words of an ended process count.
bool waitForError(QProcess& process, QString& err, const QString& text, int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        if (process.waitForReadyRead(50)) err += QString::fromUtf8(process.readAllStandardError());
        if (err.contains(text)) return true;
        if (process.state() == QProcess::NotRunning) return false;
    }
    return false;
}

void startFeed(QProcess& feed, const TempHome& home) {
    feed.setReadChannel(QProcess::StandardError);
    feed.start(QStringLiteral(VARNOOK_BINARY),
               {"feed", "--home", home.path(), "--label", home.file("cab.lbl"), "--pdf-dir",
                home.file("out")});
}

SilentServer::SilentServer() : socket_(::socket(AF_INET, SOCK_STREAM, 0)) {
    if (socket_ < 0) return;
    // The port stays zero, which lets the system pick a free one; getsockname() then tells which.
    // Clients can connect through the listen queue, but nothing here accepts or replies. If any
    // step fails, port_ is not set.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(socket_, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
        ::listen(socket_, 16) == 0 &&
        ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port_ = ntohs(address.sin_port);
}

SilentServer::~SilentServer() {
    close();
}

void SilentServer::close() {
    if (socket_ >= 0) ::close(socket_);
    // Makes a second close harmless: the destructor calls this again after an explicit close(),
    // and by then the number could belong to another descriptor.
    socket_ = -1;
}

QStringList printArguments(const TempHome& home, const QStringList& more) {
    return QStringList{"print",
                       "--home",
                       home.path(),
                       "--label",
                       home.file("label.lbl"),
                       "--data",
                       home.file("parts.csv")} +
           more;
}

QByteArray runProgram(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    // Failing to start and running past a minute both give an empty result. The exit code is not
    // looked at.
    if (!process.waitForFinished(60000)) return {};
    return process.readAllStandardOutput();
}

// Covers the first page only, in points measured from its top left corner. A box from 10,20 to
// 50,32 becomes a rectangle at 10,20 of size 40 by 12. Of a repeated word the last box wins unless
// firstOfEach is set. Words keep their HTML escapes, so an ampersand appears as "&amp;".
QHash<QString, QRectF> pdfWordBoxes(const QString& pdf, bool firstOfEach) {
    const QString html =
        QString::fromUtf8(runProgram("pdftotext", {"-bbox", "-f", "1", "-l", "1", pdf, "-"}));
    static const QRegularExpression word(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" "
        "yMax=\"([\\d.]+)\">([^<]*)</word>");
    QHash<QString, QRectF> boxes;
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        if (firstOfEach && boxes.contains(m.captured(5))) continue;
        const double x0 = m.captured(1).toDouble(), y0 = m.captured(2).toDouble();
        boxes.insert(m.captured(5),
                     QRectF(x0, y0, m.captured(3).toDouble() - x0, m.captured(4).toDouble() - y0));
    }
    return boxes;
}

VarnookRun runVarnook(const QStringList& arguments, const QString& shellPrefix) {
    QProcess p;
    if (shellPrefix.isEmpty()) {
        p.start(QStringLiteral(VARNOOK_BINARY), arguments);
    } else {
        // bash -c 'PREFIX; exec "$0" "$@"' varnook arguments...
        p.start("bash", QStringList{"-c", shellPrefix + "; exec \"$0\" \"$@\"",
                                    QStringLiteral(VARNOOK_BINARY)} +
                            arguments);
    }
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return {};
    }
    // A crash is reported as -1, since there is no meaningful exit code then.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardError()),
            QString::fromUtf8(p.readAllStandardOutput())};
}

void expectGolden(const QString& actual, const QString& goldenPath) {
    QFile expected(goldenPath);
    // Any value switches this on, even an empty one. The golden file is then overwritten and
    // nothing is compared.
    if (qEnvironmentVariableIsSet("VARNOOK_UPDATE_GOLDEN")) {
        ASSERT_TRUE(expected.open(QIODevice::WriteOnly | QIODevice::Truncate));
        expected.write(actual.toUtf8());
        return;
    }
    ASSERT_TRUE(expected.open(QIODevice::ReadOnly)) << goldenPath.toStdString();
    EXPECT_EQ(actual, QString::fromUtf8(expected.readAll())) << goldenPath.toStdString();
}

QString pdfText(const QString& pdfPath) {
    return QString::fromUtf8(runProgram(QStringLiteral("pdftotext"),
                                        {QStringLiteral("-layout"), pdfPath, QStringLiteral("-")}));
}

QString cupsOutput() {
    return qEnvironmentVariable("VARNOOK_CUPS_DIR") + "/out/label.pdf";
}

void clearCupsOutput() {
    // Let jobs of earlier tests land first, so the next output is the caller's.
    QElapsedTimer timer;
    timer.start();
    // Empty output means no unfinished jobs, but also that lpstat failed. After 30 seconds the
    // file is removed even if jobs remain.
    while (timer.elapsed() < 30000 && !runProgram("lpstat", {"-o", "Labels"}).isEmpty())
        QThread::msleep(100);
    QFile::remove(cupsOutput());
}

bool waitForCupsOutput() {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 30000) {
        const QFileInfo info(cupsOutput());
        // The file alone is not enough, as it may still be growing; the empty queue shows that the
        // job is done.
        if (info.exists() && info.size() > 0 && runProgram("lpstat", {"-o", "Labels"}).isEmpty())
            return true;
        QThread::msleep(100);
    }
    return false;
}

// Counts one line per job, finished ones included, so compare the numbers before and after an
// action.
int cupsJobsEver() {
    return static_cast<int>(runProgram("lpstat", {"-W", "all", "-o", "Labels"}).count('\n'));
}

QByteArray pdfWithoutDates(QByteArray pdf) {
    // Turns "(D:12345678Z)" into "(D:)". That shortens the data and shifts the PDF's byte offsets,
    // so use the result for comparison only.
    static const QRegularExpression date(QStringLiteral("\\(D:[0-9]{4,14}[^)]*\\)"));
    // Latin-1 keeps every byte, binary streams included.
    return QString::fromLatin1(pdf).replace(date, QStringLiteral("(D:)")).toLatin1();
}

}  // namespace varnook::test
