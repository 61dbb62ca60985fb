#pragma once

#include <QString>
#include <vector>

#include "labeldoc/LabelDocument.h"
#include "labeldoc/ObjectTools.h"

namespace varnook {

/// An object that prints its text cut, and what the designer's tip says about it.
struct CutText {
    QString object;  ///< the object's name (a group for a cut member)
    QString tip;     ///< "Program: 3 of 24 values do not fit; longest B600DL needs 0.62 in"
};

/// The objects of a label whose printed text is cut: data fields (also as group members) with
/// values of the loaded part list (values; none without a list) that printing's own cut
/// (fitFieldText) shortens, and fixed texts cut to their box (measured with measure, as the
/// designer fits them). In the label's order.
std::vector<CutText> cutTexts(const LabelDocument& label, const FieldValues& values,
                              const TextMeasure& measure = measureTextTwips);

/// A width in twips as the tips give it: inches, rounded up to a hundredth ("0.62 in").
QString neededInches(double twips);

}  // namespace varnook
