#pragma once

#include <optional>

#include "printing/TablePrint.h"

class QWidget;

namespace varnook {

/// Asks how to print a list whose fields do not all fit across a page: on pages across, in
/// landscape or shrunk to fit. Nothing when the user cancels.
std::optional<TableFit> askTableFit(QWidget* parent, int fieldsOnPage, int fields);

/// The same question only when it is needed: PagesAcross (no question) when every field fits.
std::optional<TableFit> tableFitFor(QWidget* parent, const PartTable& table, bool marks = true);

}  // namespace varnook
