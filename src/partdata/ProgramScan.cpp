/*
 * Turns a CNC program folder into list rows. If the folder has an index file, the rows come from
 * that alone. Otherwise the first bytes of each regular file go from readHead through
 * programHeadLines to recogniseProgram, which knows two kinds of program head and takes units,
 * comment and sizes from them. Trouble with one file is noted as text and the scan goes on, so a
 * result can hold both rows and errors; scanErrorMessage joins the errors into one message.
 */
#include "partdata/ProgramScan.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QLocale>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "base/Paths.h"
#include "base/TextCodec.h"
#include "partdata/ProgramIndex.h"

namespace varnook {

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("ProgramScan", text);
}

// Strips spaces and tabs only, whereas QString::trimmed would also take line breaks and other
// white space.
QString trimmedBlanks(const QString& text) {
    qsizetype a = 0;
    qsizetype b = text.size();
    const auto blank = [&](qsizetype i) {
        return text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t');
    };
    while (a < b && blank(a)) ++a;
    while (b > a && blank(b - 1)) --b;
    return text.mid(a, b - a);
}

/// The number text after the first tag in text; "0" when the tag is missing.
QString numberAfter(const QString& text, QLatin1StringView tag) {
    const qsizetype at = text.indexOf(tag);
    if (at < 0) return QStringLiteral("0");
    return programNumberText(numberAfterTag(QStringView(text).mid(at + tag.size())));
}

// The same for a one-character tag, at its first occurrence: with "G71 X800 Y600.50 Z18", Y gives
// "600.5", as the Z ends the number.
QString numberAfter(const QString& text, QChar tag) {
    const qsizetype at = text.indexOf(tag);
    if (at < 0) return QStringLiteral("0");
    return programNumberText(numberAfterTag(QStringView(text).mid(at + 1)));
}

}  // namespace

// CR, LF and CR LF each end one line, so "A\r\n\nB" gives "A", "" and "B". A line end at the very
// end adds no empty line, and a head cut off inside a line gives that line's beginning.
QStringList programHeadLines(const QByteArray& head, int n) {
    QStringList lines;
    qsizetype i = 0;
    const qsizetype size = head.size();
    while (lines.size() < n && i < size) {
        qsizetype end = i;
        while (end < size && head[end] != '\n' && head[end] != '\r') ++end;
        lines.append(decodeText(head.mid(i, end - i)));
        if (end < size && head[end] == '\r' && end + 1 < size && head[end + 1] == '\n') ++end;
        i = end + 1;
    }
    return lines;
}

std::optional<ProgramRow> recogniseProgram(const QStringList& given, const QString& fileName) {
    // Exactly four lines from here on: a short or empty file is filled up with empty ones, so
    // lines[0] and lines[1] exist.
    QStringList lines = given.mid(0, 4);
    while (lines.size() < 4) lines.append(QString());
    const QString first = trimmedBlanks(lines[0]);
    ProgramRow row;
    row.name = fileName;
    if (first.startsWith(QLatin1String("G71")) || first.startsWith(QLatin1String("G70"))) {
        row.units =
            first.startsWith(QLatin1String("G71")) ? QStringLiteral("M") : QStringLiteral("I");
        const QString& second = lines[1];
        // Taken from the first "(" to the last ")", so inner parentheses survive: "(TOP (A))"
        // gives "TOP (A)". A missing parenthesis extends the comment to that end of the line.
        const qsizetype open = second.indexOf(QLatin1Char('('));
        const qsizetype close = second.lastIndexOf(QLatin1Char(')'));
        const qsizetype from = open < 0 ? 0 : open + 1;
        const qsizetype to = close < 0 ? second.size() : close;
        row.comment = to > from ? second.mid(from, to - from) : QString();
        row.length = numberAfter(first, QLatin1Char('X'));
        row.width = numberAfter(first, QLatin1Char('Y'));
        row.thickness = numberAfter(first, QLatin1Char('Z'));
        return row;
    }
    // Each line, the last included, is followed by a CR, so the search for a comment's end below
    // finds one. The CR also stops a number from running on into the next line.
    QString joined;
    for (const QString& line : lines) joined += line + QLatin1Char('\r');
    const qsizetype un = joined.indexOf(QLatin1String("::UN"));
    if (un < 0) return std::nullopt;
    // Units and sizes are read from "::UN" onwards, so a "DL=" before it is ignored, while the
    // "$=" comment may stand anywhere in the four lines.
    const QString u = joined.mid(un);
    if (u.startsWith(QLatin1String("::UNm")))
        row.units = QStringLiteral("M");
    else if (u.startsWith(QLatin1String("::UNi")))
        row.units = QStringLiteral("I");
    else
        return std::nullopt;
    const qsizetype comment = joined.indexOf(QLatin1String("$="));
    if (comment >= 0) {
        const qsizetype end = joined.indexOf(QLatin1Char('\r'), comment);
        row.comment = joined.mid(comment + 2, end - comment - 2);
    }
    row.length = numberAfter(u, QLatin1String("DL="));
    row.width = numberAfter(u, QLatin1String("DH="));
    row.thickness = numberAfter(u, QLatin1String("DS="));
    return row;
}

std::optional<ProgramRow> recogniseProgram(const QByteArray& head, const QString& fileName) {
    return recogniseProgram(programHeadLines(head, 4), fileName);
}

// Only the first seven characters are kept, whatever the system's date format: "3/4/24 10:15:00"
// becomes "3/4/24 " with its blank.
QString programDateText(const QDateTime& modified) {
    static const QLocale locale = QLocale::system();  // looked up once: a folder has thousands
    return (locale.toString(modified.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
            locale.toString(modified.time(), QLocale::LongFormat))
        .left(7);
}

namespace {

QString systemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

/// Reads the first bytes of a regular file; st is what stat said of it. Only a regular file is
/// opened (a device's open can have effects of its own: /dev/ptmx makes a pseudo-terminal), and
/// the file opened must be the one looked at, so one swapped in between is not read.
bool readHead(const QByteArray& path, const struct stat& st, QByteArray& head, QString& error) {
    if (!S_ISREG(st.st_mode)) {
        error = tr("not a regular file");
        return false;
    }
    // O_NONBLOCK keeps the open from waiting if the path has become a pipe since the stat, and
    // O_NOCTTY keeps a terminal from becoming the controlling one.
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        error = systemError(errno);
        return false;
    }
    // Failures from here on set this flag instead of returning, so that the descriptor is closed
    // on every path.
    bool ok = true;
    struct stat opened;
    if (::fstat(fd, &opened) != 0) {
        error = systemError(errno);
        ok = false;
    } else if (!S_ISREG(opened.st_mode) || opened.st_dev != st.st_dev ||
               opened.st_ino != st.st_ino) {
        error = tr("not a regular file");
        ok = false;
    } else {
        // Sized for the full head first, then cut to what arrived. One read may give fewer bytes
        // than asked, so the loop runs on until the head is full or the file ends; a read broken
        // off by a signal is repeated.
        head.resize(kProgramHeadBytes);
        qsizetype got = 0;
        while (got < kProgramHeadBytes) {
            const ssize_t n =
                ::read(fd, head.data() + got, static_cast<size_t>(kProgramHeadBytes - got));
            if (n < 0) {
                if (errno == EINTR) continue;
                error = systemError(errno);
                ok = false;
                break;
            }
            if (n == 0) break;
            got += n;
        }
        head.resize(got);
    }
    ::close(fd);
    return ok;
}

}  // namespace

ProgramScanResult scanProgramFolder(const QString& given, const ScanProgress& progress,
                                    const std::atomic<bool>* cancel) {
    ProgramScanResult result;
    QString folder = given;
    // An empty folder gets no slash, since that would mean the root; it stands for the current
    // directory.
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');

    const QString index = findIgnoringCase(folder, kProgramIndexName);
    if (!index.isEmpty()) {
        result.fromIndex = true;
        ProgramIndexResult read = readProgramIndex(folder + index);
        // An index that cannot be read is reported, with no fallback to scanning the files.
        if (!read.error.isEmpty()) result.errors.append(read.error);
        result.rows = std::move(read.rows);
        return result;
    }

    const QByteArray encodedFolder = QFile::encodeName(folder);
    DIR* dir = ::opendir(encodedFolder.isEmpty() ? "." : encodedFolder.constData());
    if (!dir) {
        result.errors.append(
            tr("%1: the folder cannot be read: %2").arg(folder, systemError(errno)));
        result.folderListMode = true;
        return result;
    }
    QByteArray path = encodedFolder;
    const qsizetype base = path.size();
    QByteArray head;
    while (const dirent* entry = ::readdir(dir)) {
        // Asked once per entry. The rows found so far are kept and still sorted. Relaxed order is
        // enough, as no other data is passed through the flag.
        if (cancel && cancel->load(std::memory_order_relaxed)) {
            result.cancelled = true;
            break;
        }
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
        // One buffer serves all entries: it is cut back to the folder part and the next name is
        // appended.
        path.truncate(base);
        path.append(name);
        // Spares plain folders the stat call. Links and entries of unknown type go on to the stat
        // below.
        if (entry->d_type == DT_DIR) continue;
        // Looked at before anything is opened (links followed): folders are passed over, and
        // only regular files are read.
        struct stat st;
        const bool statted = ::stat(path.constData(), &st) == 0;
        // Saved at once, because the calls before its use may change errno.
        const int statError = errno;
        if (statted && S_ISDIR(st.st_mode)) continue;
        // Counts each entry that is not a folder, including those that fail or are not recognised
        // later.
        ++result.examined;
        if (progress && result.examined % 250 == 0) progress(result.examined);
        QString fileName = QFile::decodeName(name);
        QString error;
        if (!statted) {
            result.errors.append(QStringLiteral("%1: %2").arg(fileName, systemError(statError)));
            continue;
        }
        if (!readHead(path, st, head, error)) {
            result.errors.append(QStringLiteral("%1: %2").arg(fileName, error));
            continue;
        }
        std::optional<ProgramRow> row = recogniseProgram(head, fileName);
        // A file that is no known program is passed over silently, not reported as an error.
        if (!row) continue;
        if (QFile::encodeName(fileName) != QByteArrayView(name)) {
            // Qt names files in UTF-8: a name of other bytes would be listed and then not found.
            result.errors.append(
                tr("%1: the file's name is not UTF-8 text, so it cannot be printed; rename it.")
                    .arg(decodeText(QByteArray(name))));
            continue;
        }
        row->date = programDateText(QDateTime::fromSecsSinceEpoch(st.st_mtime));
        result.rows.push_back(std::move(*row));
    }
    ::closedir(dir);
    if (progress) progress(result.examined);
    // readdir gives no useful order. Names that differ only in letter case are ordered by
    // character code, "PART" before "Part", so the order does not depend on the file system.
    std::stable_sort(result.rows.begin(), result.rows.end(),
                     [](const ProgramRow& a, const ProgramRow& b) {
                         const int c = a.name.compare(b.name, Qt::CaseInsensitive);
                         return c != 0 ? c < 0 : a.name < b.name;
                     });
    result.folderListMode = !result.cancelled;
    return result;
}

// Twelve errors show ten lines and then "... and 2 more.", which keeps the message short for a
// folder full of unreadable files.
QString scanErrorMessage(const QStringList& errors) {
    if (errors.isEmpty()) return {};
    constexpr int kShown = 10;
    QString text = errors.size() == 1 ? tr("One file could not be read:")
                                      : tr("%1 files could not be read:").arg(errors.size());
    for (int i = 0; i < std::min<int>(kShown, errors.size()); ++i)
        text += QLatin1Char('\n') + errors[i];
    if (errors.size() > kShown)
        text += QLatin1Char('\n') + tr("... and %1 more.").arg(errors.size() - kShown);
    return text;
}

}  // namespace varnook
