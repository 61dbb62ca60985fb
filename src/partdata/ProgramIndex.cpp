/*
 * Turns the fixed-width binary records of an index file into program rows. readProgramIndex loads
 * the file under the size limit and hands its bytes to parseProgramIndex, which cuts each field
 * from a fixed offset of its record.
 */
#include "partdata/ProgramIndex.h"

#include <QtEndian>

#include "base/FileRead.h"
#include "base/Numbers.h"
#include "base/TextCodec.h"

namespace varnook {

namespace {

QString textAt(const char* record, int offset, int width) {
    // fromRawData wraps the bytes without copying them, so the record must stay alive while it is
    // decoded.
    return decodeWindows1252(QByteArray::fromRawData(record + offset, width));
}

QString floatAt(const char* record, int offset) {
    // The float offsets need no alignment, since qFromLittleEndian reads from raw bytes.
    return singleNumberText(qFromLittleEndian<float>(record + offset));
}

}  // namespace

std::vector<ProgramRow> parseProgramIndex(const QByteArray& bytes) {
    // Integer division: 200 bytes give 2 records, and the last 36 bytes are left unread.
    const qsizetype records = bytes.size() / kProgramIndexRecord;
    std::vector<ProgramRow> rows;
    rows.reserve(static_cast<size_t>(records));
    for (qsizetype r = 0; r < records; ++r) {
        const char* record = bytes.constData() + r * kProgramIndexRecord;
        ProgramRow row;
        row.name = textAt(record, 0, 12);
        row.comment = textAt(record, 13, 25);
        row.date = textAt(record, 38, 8);
        row.units = textAt(record, 53, 1);
        row.length = floatAt(record, 54);
        row.width = floatAt(record, 58);
        row.thickness = floatAt(record, 62);
        rows.push_back(std::move(row));
    }
    return rows;
}

ProgramIndexResult readProgramIndex(const QString& path) {
    ProgramIndexResult result;
    const FileBytes file = readRegularFile(path, kProgramIndexLimit);
    if (!file.ok()) {
        result.error = file.error;
        return result;
    }
    result.rows = parseProgramIndex(file.bytes);
    return result;
}

}  // namespace varnook
