#pragma once

#include <vector>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "printing/PrintJob.h"

namespace varnook {

/// Labels printed before, to be printed again: the label as it printed (the file's content then,
/// not the file as it is now) and each label's record.
struct ReprintLabels {
    QByteArray labelContent;
    QString labelPath;             ///< where the label was; its folder holds the label's pictures
    QString dataName;              ///< the data source the records came from
    QStringList fieldNames;        ///< field 1 first
    std::vector<QStringList> records;  ///< one record per label, field 1 first
};

/// Turns base (this run's settings: preferences, machine fields, CNC folder and spindles, printer
/// offset) into the job that prints the labels again: one label per record, as many as given
/// (a quantity field does not multiply them), from the sheet's first place on. Returns a message
/// naming the label when its content cannot be read, and leaves input alone then.
QString makeReprintInput(PrintJobInput& input, const ReprintLabels& labels);

/// Puts each label on a page of its own, the label's size, with no page header: a picture of one
/// label (a reprint's preview).
void printLabelsAlone(PrintJobInput& input);

}  // namespace varnook
