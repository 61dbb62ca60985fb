#include "base/ProfileFile.h"

#include <sys/stat.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "base/FileRead.h"
#include "base/Numbers.h"
#include "base/TextCodec.h"

namespace varnook {

namespace {

// Names are views into the lines, not copies: every read looks through the file's lines.

/// The section name of a "[name]" line, or nothing for other lines.
std::optional<QStringView> sectionOf(QStringView line) {
    const QStringView t = line.trimmed();
    if (!t.startsWith(QLatin1Char('['))) return std::nullopt;
    const qsizetype close = t.indexOf(QLatin1Char(']'));
    return (close < 0 ? t.mid(1) : t.mid(1, close - 1)).trimmed();
}

/// The key of a "key=value" line, or nothing for other lines.
std::optional<QStringView> keyOf(QStringView line) {
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq < 0) return std::nullopt;
    return line.left(eq).trimmed();
}

/// The value of a "key=value" line.
QString valueOf(QStringView line) {
    QStringView value = line.mid(line.indexOf(QLatin1Char('=')) + 1).trimmed();
    // A value wrapped in matching quotes loses them, as the Windows functions do.
    if (value.size() >= 2) {
        const QChar q = value.front();
        if ((q == QLatin1Char('"') || q == QLatin1Char('\'')) && value.back() == q)
            value = value.mid(1, value.size() - 2);
    }
    return value.toString();
}

bool same(QStringView a, QStringView b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

/// Lines of the first section of that name: its header line and one past its last line;
/// header is -1 when there is no such section (later sections of the same name are ignored).
struct SectionRange {
    qsizetype header = -1;
    qsizetype end = -1;
};

SectionRange sectionRange(const QStringList& lines, const QString& section) {
    SectionRange r;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (const auto s = sectionOf(lines[i])) {
            if (r.header >= 0) {
                r.end = i;
                return r;
            }
            if (same(*s, section)) r.header = i;
        }
    }
    if (r.header >= 0) r.end = lines.size();
    return r;
}

}  // namespace

ProfileFile::ProfileFile(QString path) : path_(std::move(path)) {}

namespace {

/// A missing file is an empty profile; a dangling link counts as present, since writing through
/// it would replace the link.
bool absent(const QString& path) {
    const QFileInfo info(path);
    return !info.exists() && !info.isSymLink();
}

}  // namespace

QString ProfileFile::problem() const {
    if (absent(path_)) return {};
    return readRegularFile(path_, kSettingsFileLimit).error;
}

namespace {

/// What identifies the file's present content, or nothing when it is not a regular file.
std::optional<std::array<qint64, 7>> identityOf(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return std::array<qint64, 7>{qint64(st.st_dev),          qint64(st.st_ino),
                                 qint64(st.st_size),         qint64(st.st_mtim.tv_sec),
                                 qint64(st.st_mtim.tv_nsec), qint64(st.st_ctim.tv_sec),
                                 qint64(st.st_ctim.tv_nsec)};
}

}  // namespace

ProfileFile::Lines ProfileFile::load() const {
    // Every read asks the file, so edits made outside show at once; an unchanged file is
    // answered from the lines read last time.
    const auto identity = identityOf(path_);
    QMutexLocker lock(&cacheLock_);
    if (identity && cache_ && cache_->identity == *identity) return cache_->lines;
    Lines lines = readLines();
    // A file changed within the last moments may change again without its times showing it.
    const bool settled = identity && QDateTime::currentSecsSinceEpoch() - (*identity)[3] >= 2;
    if (settled && !lines.unreadable)
        cache_ = Cache{*identity, lines};
    else
        cache_.reset();
    return lines;
}

ProfileFile::Lines ProfileFile::readLines() const {
    Lines result;
    if (absent(path_)) return result;
    FileBytes file = readRegularFile(path_, kSettingsFileLimit);
    if (!file.ok()) {
        result.unreadable = true;
        return result;
    }
    const QByteArray bytes = std::move(file.bytes);
    if (bytes.contains("\r\n")) result.newline = QStringLiteral("\r\n");
    QString text = decodeText(bytes);
    // The marks the decoder dropped go back on a write: without them a file's first line (a
    // section after a second mark) would read differently once the program wrote to the file.
    static constexpr char kMark[] = "\xEF\xBB\xBF";
    qsizetype marks = 0;
    while (bytes.mid(marks * 3, 3) == kMark) ++marks;
    qsizetype kept = 0;
    while (kept < text.size() && text[kept] == QChar(0xFEFF)) ++kept;
    // Read as Windows-1252, every byte (a mark's too) stayed a character: nothing was dropped.
    const bool dropped = marks > kept && text.size() < bytes.size();
    if (dropped) result.marks = QByteArray(kMark).repeated(marks - kept);
    result.windows1252 = !isValidUtf8(bytes);
    // Lines keep their carriage returns (the readers trim them away), so a write gives back
    // every line it did not touch exactly as it was, whatever mix of line ends the file has.
    result.lines = text.split(QLatin1Char('\n'));
    if (result.lines.back().isEmpty())
        result.lines.removeLast();
    else
        result.endsWithNewline = false;
    return result;
}

bool ProfileFile::save(const Lines& lines) const {
    encodingRefused_ = false;
    if (lines.unreadable) return false;
    QString text = lines.lines.join(QLatin1Char('\n'));
    if (lines.endsWithNewline && !lines.lines.isEmpty()) text += QLatin1Char('\n');
    QByteArray bytes;
    if (lines.windows1252) {
        // A character the code page lacks would come back as another: such a write is refused,
        // not the whole file re-encoded.
        bytes = encodeWindows1252(text);
        if (decodeWindows1252(bytes) != text) {
            encodingRefused_ = true;
            return false;
        }
        // Without the bytes that told it from UTF-8 (the write replaced them), the file would
        // read as UTF-8 and its other values differently: then only UTF-8 keeps every value.
        if (decodeText(bytes) != text) bytes = text.toUtf8();
    } else {
        bytes = lines.marks + text.toUtf8();
    }
    QSaveFile file(path_);
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write(bytes);
    const bool written = file.commit();
    QMutexLocker lock(&cacheLock_);
    cache_.reset();
    return written;
}

std::optional<QString> ProfileFile::find(const QString& section, const QString& key) const {
    const Lines l = load();
    const SectionRange r = sectionRange(l.lines, section);
    for (qsizetype i = r.header + 1; r.header >= 0 && i < r.end; ++i)
        if (const auto k = keyOf(l.lines[i]); k && same(*k, key)) return valueOf(l.lines[i]);
    return std::nullopt;
}

QString ProfileFile::readRaw(const QString& section, const QString& key,
                             const QString& defaultText) const {
    QString value = find(section, key).value_or(defaultText);
    const qsizetype nul = value.indexOf(QChar(0));
    if (nul >= 0) value.truncate(nul);
    if (value.size() > kBufferSize - 1) value.truncate(kBufferSize - 1);
    return value;
}

QString ProfileFile::read(const QString& section, const QString& key) const {
    const QString value = readRaw(section, key, kEndMarker);
    return value == kEndMarker ? QString() : value;
}

QString ProfileFile::readWhole(const QString& section, const QString& key) const {
    return find(section, key).value_or(QString());
}

double ProfileFile::readNumber(const QString& section, const QString& key) const {
    return leadingNumber(read(section, key));
}

bool ProfileFile::present(const QString& section, const QString& key) const {
    return readRaw(section, key, kEndMarker) != kEndMarker;
}

namespace {

/// A line with its line end, apart from the line feed that joins the lines.
QString withEnd(const QString& text, const QString& newline) {
    return newline.size() > 1 ? text + QLatin1Char('\r') : text;
}

/// Lines are about to follow the file's last line: it gets its line end.
void endLastLine(QStringList& lines, bool& endsWithNewline, const QString& newline) {
    if (!endsWithNewline && !lines.isEmpty()) lines.back() = withEnd(lines.back(), newline);
    endsWithNewline = true;
}

}  // namespace

bool ProfileFile::write(const QString& section, const QString& key, const QString& value) {
    Lines l = load();
    const QString newLine = key + QLatin1Char('=') + value;
    const auto save = [&](const Lines& lines) {
        if (this->save(lines)) return true;
        if (encodingRefused_ && refused_)
            refused_(QCoreApplication::translate(
                         "ProfileFile",
                         "%1 is written in Windows-1252, which cannot hold \"%2\": [%3] %4 keeps "
                         "its old value. Save the file as UTF-8 to keep such names.")
                         .arg(path_, value, section, key));
        return false;
    };
    const SectionRange r = sectionRange(l.lines, section);
    if (r.header < 0) {
        endLastLine(l.lines, l.endsWithNewline, l.newline);
        if (!l.lines.isEmpty() && !l.lines.back().trimmed().isEmpty())
            l.lines.append(withEnd({}, l.newline));
        l.lines.append(withEnd(QLatin1Char('[') + section + QLatin1Char(']'), l.newline));
        l.lines.append(withEnd(newLine, l.newline));
        return save(l);
    }
    qsizetype lastKeyLine = r.header;  // new keys go after the section's last non-blank line
    for (qsizetype i = r.header + 1; i < r.end; ++i) {
        if (const auto k = keyOf(l.lines[i]); k && same(*k, key)) {
            const bool cr = l.lines[i].endsWith(QLatin1Char('\r'));
            l.lines[i] = cr ? newLine + QLatin1Char('\r') : newLine;
            return save(l);
        }
        if (!l.lines[i].trimmed().isEmpty()) lastKeyLine = i;
    }
    if (lastKeyLine + 1 == l.lines.size()) endLastLine(l.lines, l.endsWithNewline, l.newline);
    l.lines.insert(lastKeyLine + 1, withEnd(newLine, l.newline));
    return save(l);
}

bool ProfileFile::writeNumber(const QString& section, const QString& key, double value) {
    return write(section, key, settingsNumberText(value));
}

bool ProfileFile::removeKey(const QString& section, const QString& key) {
    Lines l = load();
    const SectionRange r = sectionRange(l.lines, section);
    for (qsizetype i = r.header + 1; r.header >= 0 && i < r.end; ++i) {
        if (const auto k = keyOf(l.lines[i]); k && same(*k, key)) {
            l.lines.removeAt(i);
            return save(l);
        }
    }
    return !l.unreadable;
}

bool ProfileFile::removeSection(const QString& section) {
    Lines l = load();
    const SectionRange r = sectionRange(l.lines, section);
    if (r.header < 0) return !l.unreadable;
    l.lines.remove(r.header, r.end - r.header);
    return save(l);
}

QStringList ProfileFile::keys(const QString& section) const {
    const Lines l = load();
    const SectionRange r = sectionRange(l.lines, section);
    QStringList result;
    for (qsizetype i = r.header + 1; r.header >= 0 && i < r.end; ++i)
        if (const auto k = keyOf(l.lines[i])) result.append(k->toString());
    return result;
}

}  // namespace varnook
