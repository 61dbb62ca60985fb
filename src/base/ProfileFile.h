#pragma once

#include <QMutex>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>

namespace varnook {

/// A Windows profile (INI) file with the semantics shop settings files rely on: section and key
/// names compare without regard to case, values are trimmed, reads go through an 80-character
/// buffer, lines without "=" are ignored. A missing file reads as empty and is created by the
/// first write; every write replaces the file atomically (temporary file and rename) and keeps the
/// file's encoding (UTF-8 or Windows-1252) and each line's own line end, so lines a write did not
/// touch stay byte for byte as they were. A file that
/// is there but cannot be read (not a regular file, larger than 4 MB, no permission) also reads as
/// empty, and is never written: replacing it would lose what the user keeps in it.
class ProfileFile {
public:
    static constexpr int kBufferSize = 80;  ///< characters, including the terminating NUL
    static inline const QString kEndMarker = QStringLiteral("END.-");

    explicit ProfileFile(QString path);

    const QString& path() const { return path_; }

    /// Why the file cannot be used, naming it; empty when it is readable or absent.
    QString problem() const;

    /// The profile read: the key's value cut to 79 characters, or defaultText when the key
    /// (or its section, or the file) is absent. An empty value is present and reads as "".
    QString readRaw(const QString& section, const QString& key, const QString& defaultText) const;

    /// ReadSetting: an absent key, an empty value and a value of exactly "END.-" read as "".
    QString read(const QString& section, const QString& key) const;

    /// The whole value, not cut to the read buffer (values no 80-character buffer was meant for,
    /// such as a database connection); empty when absent.
    QString readWhole(const QString& section, const QString& key) const;

    /// The numeric value of the leading number of read(); empty or non-numeric reads as 0.
    double readNumber(const QString& section, const QString& key) const;

    /// True when reading with the "END.-" default gives something else: enumerations stop at
    /// the first key for which this is false.
    bool present(const QString& section, const QString& key) const;

    /// WriteSetting: creates the file, section or key as needed. Returns false when the file
    /// could not be written (callers may ignore it, as the settings writers do); a value that a
    /// Windows-1252 file cannot hold is refused, and the file stays as it was.
    bool write(const QString& section, const QString& key, const QString& value);

    /// Told, with a message naming the file, the key and the value, when a write is refused
    /// because the file's code page cannot hold the value.
    void setRefusalHandler(std::function<void(const QString& message)> handler) {
        refused_ = std::move(handler);
    }

    /// Writes a number with one leading space when it is not negative.
    bool writeNumber(const QString& section, const QString& key, double value);

    /// Removes one key; a missing key is not an error.
    bool removeKey(const QString& section, const QString& key);

    /// Removes a whole section with all its keys.
    bool removeSection(const QString& section);

    /// The key names of a section, in file order.
    QStringList keys(const QString& section) const;

private:
    struct Lines {
        QStringList lines;  ///< split at line feeds; a line read with a carriage return keeps it
        QString newline = QStringLiteral("\n");  ///< the end given to new lines
        bool endsWithNewline = true;  ///< false when the file's last line had no line end
        bool windows1252 = false;     ///< the file was read as Windows-1252, so it is written so
        QByteArray marks;  ///< the byte-order marks the reader dropped, written back as they were
        bool unreadable = false;  ///< present but not readable: must not be replaced
    };
    Lines load() const;
    Lines readLines() const;
    bool save(const Lines& lines) const;
    std::optional<QString> find(const QString& section, const QString& key) const;

    QString path_;
    std::function<void(const QString&)> refused_;
    mutable bool encodingRefused_ = false;  ///< the last save failed for the code page
    /// The lines last read, with what identified the file then (device, inode, size, times): a
    /// file that is still the same is not read and decoded again for every key.
    struct Cache {
        std::array<qint64, 7> identity{};
        Lines lines;
    };
    mutable std::optional<Cache> cache_;
    mutable QMutex cacheLock_;
};

}  // namespace varnook
