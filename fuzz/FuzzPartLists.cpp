// libFuzzer target: both part list loaders on any bytes. Build with scripts/fuzz.
#include <cstddef>
#include <cstdint>

#include "partdata/PartListLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const varnook::PartListResult csv = varnook::parseCustomCsv(bytes);
    (void)csv.table.columnWidths();
    const varnook::PartListResult saw = varnook::parsePxout(bytes, QStringLiteral("fuzz"));
    for (int r = 0; r < saw.table.rowCount() && r < 4; ++r) (void)saw.table.fields(r);
    return 0;
}
