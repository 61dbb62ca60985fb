#pragma once

#include <QString>
#include <array>

#include "base/Settings.h"

namespace varnook {

/// The machine field entries, in storage order: field prefix (SF standard, BF back, FF front)
/// followed by the zone letter.
enum MachineField : int {
    SFN,
    SFM,
    SFS,
    SFA,
    SFT,
    SFR,
    BFN,
    BFM,
    FFN,
    FFM,
    BFS,
    BFA,
    BFT,
    BFR,
    FFS,
    FFA,
    FFT,
    FFR,
    kMachineFieldCount
};

/// The names of the entries ("SFN", ...), in storage order.
QString machineFieldName(int entry);
/// The longest code an entry takes: 5 for the front field's S, A, T and R, else 3.
int machineFieldMaxLength(int entry);

/// The CNC machine's table: a letter code and an enable flag per zone, and the half limits.
struct MachineFieldSetup {
    struct Entry {
        QString code;
        int flag = 0;  ///< 0 off, 1 on, 2 greyed; only 1 counts
    };
    std::array<Entry, kMachineFieldCount> entries{};
    QString halfLimitX;  ///< millimetres, as typed
    QString halfLimitY;

    bool enabled(int entry) const {
        return entry == SFN || entry == SFM || entries[static_cast<size_t>(entry)].flag == 1;
    }
    /// Reads [MachineFields]. An absent key keeps the value of the entry before it in the same
    /// pass (an empty code and a cleared flag for the first), as the window always loaded them.
    static MachineFieldSetup load(const Settings& settings);
    /// Writes every entry (codes upper-cased, flag 1 for SFN and SFM) and the half limits.
    void save(Settings& settings) const;
};

/// MachineFieldCode: which zone of the table a part goes to, for one print job.
class MachineFieldCoder {
public:
    /// The set-up made once at the start of every job.
    explicit MachineFieldCoder(const MachineFieldSetup& setup);

    /// The code of a part: three letters, "O1" when the zone's code is longer, then "M" for a
    /// mirrored part (any mirror state but 0) or "S".
    QString code(int mirrorState, float width, float length);

private:
    const MachineFieldSetup& setup_;
    float halfX_;
    float halfY_;
    bool alternation_ = false;
    bool firstCall_ = true;
};

}  // namespace varnook
