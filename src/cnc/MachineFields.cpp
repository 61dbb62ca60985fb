/*
 * Keeps the machine field table in the settings and picks from it the zone code for each part of a
 * print job. A set-up is loaded, possibly edited and saved, then handed to a coder that is asked
 * once per part. The coder carries an alternation state from call to call, so a part's code
 * depends on the parts before it as well as on its size.
 */
#include "cnc/MachineFields.h"

#include "base/Numbers.h"

namespace varnook {

// The list of codes must have the enum's order and at least its length, since the entry is the
// index.
QString machineFieldName(int entry) {
    return (entry >= 0 && entry < kMachineFieldCount) ? Settings::machineFieldCodes().at(entry)
                                                      : QString();
}

// Load and save do not apply this limit.
int machineFieldMaxLength(int entry) {
    return (entry == FFS || entry == FFA || entry == FFT || entry == FFR) ? 5 : 3;
}

MachineFieldSetup MachineFieldSetup::load(const Settings& settings) {
    MachineFieldSetup setup;
    QString code;
    int flag = 0;
    for (int i = 0; i < kMachineFieldCount; ++i) {
        const QString name = machineFieldName(i);
        // Code and flag carry over separately, so an entry may store one and inherit the other.
        if (const auto stored = settings.machineFieldCode(name)) code = *stored;
        if (const auto stored = settings.machineFieldFlag(name)) flag = *stored;
        setup.entries[static_cast<size_t>(i)].code = code;
        // The forced 1 stays out of the carried flag: SFS with no stored flag inherits what was
        // read, not this 1.
        setup.entries[static_cast<size_t>(i)].flag = (i == SFN || i == SFM) ? 1 : flag;
    }
    setup.halfLimitX = settings.halfLimitX();
    setup.halfLimitY = settings.halfLimitY();
    return setup;
}

void MachineFieldSetup::save(Settings& settings) const {
    for (int i = 0; i < kMachineFieldCount; ++i) {
        const Entry& e = entries[static_cast<size_t>(i)];
        settings.setMachineField(machineFieldName(i), e.code.toUpper(),
                                 (i == SFN || i == SFM) ? 1 : e.flag);
    }
    settings.setHalfLimits(halfLimitX, halfLimitY);
}

// The set-up is held by reference and must outlive the coder; the half limits are parsed only
// here.
MachineFieldCoder::MachineFieldCoder(const MachineFieldSetup& setup)
    : setup_(setup),
      halfX_(static_cast<float>(leadingNumber(setup.halfLimitX))),
      halfY_(static_cast<float>(leadingNumber(setup.halfLimitY))) {}

QString MachineFieldCoder::code(int mirrorState, float width, float length) {
    const bool mirrored = mirrorState != 0;
    // Small numbers are inches against limits in millimetres.
    const float factor = (width < 60.0f && length < 140.0f) ? 0.03937f : 1.0f;
    // The comparison is strict. A limit of 700 becomes about 27.56 for a 24 x 48 part, so width 24
    // fits.
    const bool narrowFits = halfY_ * factor > width;
    const bool shortFits = halfX_ * factor > length;
    const bool bothFit = narrowFits && shortFits;

    if (firstCall_ && mirrored) {
        const bool noFrontBack = !setup_.enabled(FFA) && !setup_.enabled(BFA);
        // With no A zone usable, this part gets its R zone either way; starting at true makes the
        // flip below leave the next part the "Off" order.
        if ((noFrontBack || (!narrowFits && shortFits)) && (!setup_.enabled(SFA) || !shortFits))
            alternation_ = true;
    }
    struct Choice {
        int entry;
        char condition;  // 'B' both fit, 'S' short fits, 'N' narrow fits
    };
    static const Choice mirroredOn[] = {{FFR, 'B'}, {BFR, 'B'}, {SFR, 'S'}, {FFA, 'B'},
                                        {BFA, 'B'}, {SFA, 'S'}, {FFM, 'N'}, {BFM, 'N'}};
    static const Choice mirroredOff[] = {{FFA, 'B'}, {BFA, 'B'}, {SFA, 'S'}, {FFR, 'B'},
                                         {BFR, 'B'}, {SFR, 'S'}, {FFM, 'N'}, {BFM, 'N'}};
    static const Choice normalOn[] = {{FFT, 'B'}, {BFT, 'B'}, {SFT, 'S'}, {FFS, 'B'},
                                      {BFS, 'B'}, {FFN, 'N'}, {BFN, 'N'}, {SFS, 'S'}};
    static const Choice normalOff[] = {{FFS, 'B'}, {BFS, 'B'}, {SFS, 'S'}, {FFT, 'B'},
                                       {BFT, 'B'}, {SFT, 'S'}, {FFN, 'N'}, {BFN, 'N'}};
    const Choice* order = mirrored ? (alternation_ ? mirroredOn : mirroredOff)
                                   : (alternation_ ? normalOn : normalOff);
    int chosen = mirrored ? SFM : SFN;  // the fall-back needs no box and no condition
    for (int i = 0; i < 8; ++i) {
        const Choice& c = order[i];
        const bool holds = c.condition == 'B'   ? bothFit
                           : c.condition == 'S' ? shortFits
                                                : narrowFits;
        if (setup_.enabled(c.entry) && holds) {
            chosen = c.entry;
            break;
        }
    }
    // Flips even after a fall-back. With FFS and FFT enabled and fitting, two normal parts get
    // FFS, then FFT.
    alternation_ = !alternation_;
    firstCall_ = false;

    const QString letters = setup_.entries[static_cast<size_t>(chosen)].code;
    // "AB" gives "AB S" for a normal part, "ABCD" gives "ABCO1S".
    QString code = letters.left(3).leftJustified(3, QLatin1Char(' '));
    if (letters.size() >= 4) code += QStringLiteral("O1");
    code += mirrored ? QLatin1Char('M') : QLatin1Char('S');
    return code;
}

}  // namespace varnook
