#pragma once

#include <QString>

namespace varnook {

/// The field data of a label-printer job: the text between each "^FD" and the next "^FS" (exact
/// case), each followed by a comma; empty when the job has no "^FD". A "^FD" without a "^FS"
/// after it is dropped. "^XA^FDP-17^FS^FD600 x 400^FS^XZ" gives "P-17,600 x 400,".
QString labelJobFieldData(const QString& job);

/// True when a job's field data name an offcut (the word OFFCUT in any letter case): such a label
/// goes to the label printer's port unchanged instead of becoming a record.
bool isOffcutLabel(const QString& fieldData);

/// The raw port an offcut label goes to for the label printer's port name (such as "LPT1:"): the
/// first of LPT1, LPT2, COM1, COM2 that the upper-cased name contains; empty when none.
QString offcutPortName(const QString& printerPort);

}  // namespace varnook
