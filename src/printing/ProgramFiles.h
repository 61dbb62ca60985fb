#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <unordered_map>

namespace varnook {

class OutputGuard;

/// ProgramFilePath: where a part's CNC program lies under the CNC program folder. In folder-list
/// mode the file lies in the folder itself; otherwise SRG/<first character>/<rest> with a "."
/// after the 8th character of a longer rest (PANELSIDE12 -> SRG/P/ANELSIDE.12) and SRG/00/<name>
/// for a one-character name. A name that could leave the folder (a separator, "..", an absolute
/// path) gives an empty path and sets refused. An empty name gives an empty path.
QString programFilePath(const QString& folder, const QString& name, bool folderListMode,
                        bool* refused = nullptr);

/// The program's file: the exact path when something is there, else the path found ignoring
/// letter case, folder by folder (programs copied from Windows); empty when there is none.
QString findProgramFile(const QString& folder, const QString& name, bool folderListMode,
                        bool* refused = nullptr);

/// ReadProgramFile: the file's bytes, or empty when there is none or it cannot be read (not a
/// regular file, larger than 16 MB).
QByteArray readProgramFile(const QString& folder, const QString& name, bool folderListMode,
                           bool* refused = nullptr);

/// A program as one label sees it: where its file is and how large, before anything is read.
struct ProgramFile {
    QString path;          ///< the file found; empty when there is none
    qint64 size = 0;       ///< its size in bytes
    bool refused = false;  ///< the name would leave the CNC program folder
    QString error;         ///< why the file cannot be read (names it), once known
    bool found() const { return !path.isEmpty(); }
};

/// The program files of one label. Every object that needs a program (2D barcode, part drawing,
/// cup table) gets it here, so each file is looked up and read at most once per label; a file is
/// read only when its bytes are asked for, so callers can decide from its size first.
class ProgramFileCache {
public:
    ProgramFileCache(QString folder, bool folderListMode, const OutputGuard* outputs = nullptr);

    /// Looks a program up without reading its file.
    const ProgramFile& find(const QString& name);
    /// The program's bytes, read on first use within the program file size limit. Empty when
    /// there is no file or it cannot be read; find(name).error then says why.
    const QByteArray& bytes(const QString& name);
    /// The file a part drawing reads: the program's own file, or, when there is none and its
    /// path has no ".CNC", that path with ".CNC" appended (found ignoring letter case too).
    const ProgramFile& findDrawingProgram(const QString& name);
    /// The bytes of findDrawingProgram's file, read once.
    const QByteArray& drawingProgramBytes(const QString& name);

private:
    struct Entry {
        ProgramFile file;
        QByteArray bytes;
        bool read = false;
    };
    Entry& entry(const QString& name, bool cncFallback);
    const QByteArray& bytesOf(Entry& e);

    QString folder_;
    bool folderListMode_ = false;
    const OutputGuard* outputs_ = nullptr;        ///< a file the job writes is not read
    QHash<QString, QString> paths_;               ///< program name -> key of entries_
    std::unordered_map<QString, Entry> entries_;  ///< by file path; "" no file, "\n" refused
};

}  // namespace varnook
