#pragma once
// The libFuzzer entry point of one target: FUZZ_TARGET(check) runs check on every input and
// stops with the broken property when it returns a text.

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "FuzzChecks.h"

namespace varnook::fuzz {
inline void require(const QString& broken) {
    if (broken.isEmpty()) return;
    std::fprintf(stderr, "fuzz check failed: %s\n", qPrintable(broken));
    std::abort();
}
inline QByteArray bytesOf(const uint8_t* data, size_t size) {
    // A copy, as a file read gives: QByteArray's own storage, ending in a NUL.
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}
}  // namespace varnook::fuzz

#define FUZZ_TARGET(check)                                                                \
    extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {             \
        varnook::fuzz::require(varnook::fuzz::check(varnook::fuzz::bytesOf(data, size))); \
        return 0;                                                                         \
    }
