/*
 * Decides how a list too wide for one page is printed. tableFitFor compares the number of fields
 * that fit across a page with the table's field count, and calls askTableFit only when some are
 * left over. The answer comes back as a TableFit, or as nullopt when the user backs out.
 */
#include "printing/ui/TableFitQuestion.h"

#include <QMessageBox>
#include <QPushButton>

namespace varnook {

std::optional<TableFit> askTableFit(QWidget* parent, int fieldsOnPage, int fields) {
    QMessageBox box(QMessageBox::Question, QStringLiteral("Printing "),
                    QObject::tr("The list has %1 columns, and %2 of them fit across a page.\n"
                                "How should it be printed?")
                        .arg(fields)
                        .arg(fieldsOnPage),
                    QMessageBox::NoButton, parent);
    box.setObjectName(QStringLiteral("TableFit"));
    auto* across = box.addButton(QObject::tr("Pages Across"), QMessageBox::AcceptRole);
    across->setObjectName(QStringLiteral("FitAcross"));
    auto* landscape = box.addButton(QObject::tr("Landscape"), QMessageBox::AcceptRole);
    landscape->setObjectName(QStringLiteral("FitLandscape"));
    auto* shrink = box.addButton(QObject::tr("Shrink to Fit"), QMessageBox::AcceptRole);
    shrink->setObjectName(QStringLiteral("FitShrink"));
    box.addButton(QMessageBox::Cancel)->setObjectName(QStringLiteral("FitCancel"));
    box.setDefaultButton(across);
    box.exec();
    // The three choices share AcceptRole, so the role cannot tell them apart; the clicked button
    // is compared by pointer instead. Cancel matches none of them and falls through to nullopt.
    if (box.clickedButton() == across) return TableFit::PagesAcross;
    if (box.clickedButton() == landscape) return TableFit::Landscape;
    if (box.clickedButton() == shrink) return TableFit::ShrinkToFit;
    return std::nullopt;
}

std::optional<TableFit> tableFitFor(QWidget* parent, const PartTable& table, bool marks) {
    const int onPage = partTableFieldsOnPage(table, marks);
    // With 8 fields and room for 8 or more there is no question; with room for 5 the user is asked
    // about 5 of 8.
    if (onPage >= table.fieldCount()) return TableFit::PagesAcross;
    return askTableFit(parent, onPage, table.fieldCount());
}

}  // namespace varnook
