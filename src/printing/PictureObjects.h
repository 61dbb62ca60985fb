#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <unordered_map>

#include <QImage>
#include <QString>

#include "labeldoc/LabelObject.h"

namespace varnook {

struct LabelObjectContext;

/// A graphic name from part data may only name a file inside its folder: no separator, no "..",
/// no absolute path, no NUL.
bool isPlainGraphicName(const QString& name);

/// Pictures decoded once per print job, however many labels show them. Holds the most recently
/// used pictures up to a memory budget; a picture that cannot be read is remembered as such.
class PictureCache {
public:
    explicit PictureCache(qint64 budgetBytes = 256LL << 20) : budget_(budgetBytes) {}

    struct Entry {
        std::shared_ptr<const QImage> image;  ///< null when the file cannot be read
        QString error;                        ///< why, naming the file
    };
    /// The picture of an existing file.
    const Entry& get(const QString& path);
    /// Files decoded so far (each once while it stays in the cache).
    int decodes() const { return decodes_; }

private:
    qint64 budget_;
    qint64 held_ = 0;
    int decodes_ = 0;
    std::list<QString> order_;  // most recent first
    struct Slot {
        Entry entry;
        std::list<QString>::iterator at;
    };
    std::unordered_map<QString, Slot> slots_;
};

/// "IMG", "GPH" and "GP6": a fixed picture or the picture that the part data names, stretched
/// into the object's rectangle at (x, y); a missing one prints the program name small and adds
/// an error line.
void drawPictureObject(const LabelObject& object, double x, double y, LabelObjectContext& context);

/// "CUP" and "CU6": the hinge-cup table read from the program's cup lines, a column per cup,
/// from right to left on a mirrored face.
void drawCupTableObject(const LabelObject& object, double x, double y, LabelObjectContext& context);

}  // namespace varnook
