// libFuzzer target: the settings file, read from a real file as the program reads it (in
// /dev/shm when there is one, so the disk is not worn). Build and run with scripts/fuzz.
#include <QDir>
#include <QTemporaryDir>

#include "FuzzMain.h"

namespace {
QString settingsPath;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const QString base =
        QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    static QTemporaryDir dir(base + QStringLiteral("/varnook-fuzz-XXXXXX"));
    if (!dir.isValid()) std::abort();
    settingsPath = dir.filePath(QStringLiteral("QUORLB.INI"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    varnook::fuzz::require(
        varnook::fuzz::checkSettingsFile(varnook::fuzz::bytesOf(data, size), settingsPath));
    return 0;
}
