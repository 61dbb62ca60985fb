#pragma once

#include <QString>
#include <array>

namespace varnook {

/// The drilling head's spindles as the machine parameter file gives them: an x and a y offset in
/// millimetres for spindles 1 to 80. Nothing gives their diameters, so every spindle counts as
/// diameter 0. The G-code reader places multi-spindle holes with it.
struct SpindleTable {
    static constexpr int kSpindles = 80;
    struct Spindle {
        float x = 0;
        float y = 0;
        bool operator==(const Spindle&) const = default;
    };
    std::array<Spindle, kSpindles> spindles{};  ///< spindle n is spindles[n - 1]

    bool operator==(const SpindleTable&) const = default;
};

/// Where the machine parameter file of a CNC program folder lies: beside the folder, in the
/// parent's "USER" folder (programs in .../PROG use .../USER/Ostrin1.par). Empty for a folder
/// without a parent.
QString machineParameterFilePath(const QString& programFolder);

/// ReadMachineParameters: the spindle table of a program folder's machine parameter file (found
/// ignoring letter case). A folder without the file gives an all-zero table, so one folder's
/// spindles never carry over to the next; a file that exists but cannot be read does too, and
/// error names it.
SpindleTable readMachineParameters(const QString& programFolder, QString* error = nullptr);

/// The table held in the bytes of a machine parameter file: spindle k's x offset at byte
/// 1 + 4 (k - 1), its y offset at byte 321 + 4 (k - 1), little-endian single precision. A short
/// file fills the spindles it reaches.
SpindleTable spindleTableFromBytes(const QByteArray& bytes);

}  // namespace varnook
