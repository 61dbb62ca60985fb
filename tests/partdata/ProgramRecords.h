/*
 * Builds index records byte by byte and lists a row's columns as texts, for the scan tests.
 */
#pragma once

#include <QByteArray>
#include <QStringList>
#include <QtEndian>

#include "partdata/ProgramIndex.h"
#include "partdata/ProgramList.h"

namespace varnook::test {

/// One 82-byte index record.
inline QByteArray indexRecord(const QByteArray& name, const QByteArray& comment,
                              const QByteArray& date, char units, float length, float width,
                              float thickness) {
    // leftJustified cuts as well as pads, so each text keeps its field's width and the later
    // offsets hold whatever length is given. Bytes 49 to 52 are not set and stay zero; the sizes
    // are little-endian floats at 54, 58 and 62.
    QByteArray r(kProgramIndexRecord, '\0');
    r.replace(0, 12, name.leftJustified(12, ' ', true));
    r[12] = 'x';
    r.replace(13, 25, comment.leftJustified(25, ' ', true));
    r.replace(38, 8, date.leftJustified(8, ' ', true));
    r.replace(46, 3, "abc");
    r[53] = units;
    qToLittleEndian<float>(length, r.data() + 54);
    qToLittleEndian<float>(width, r.data() + 58);
    qToLittleEndian<float>(thickness, r.data() + 62);
    r.replace(66, 14, "ZZZZZZZZZZZZZZ");
    r.replace(80, 2, "\r\n");
    return r;
}

/// The row's texts, column by column.
inline QStringList columns(const ProgramRow& row) {
    QStringList list;
    for (int c = 1; c <= kProgramListColumns; ++c) list << row.column(c);
    return list;
}

}  // namespace varnook::test
