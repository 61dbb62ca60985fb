#pragma once

#include <QDialog>
#include <QStringList>

#include "printing/PrintTarget.h"

class QPlainTextEdit;

namespace varnook {

/// The end of a print job: one short line ("22 pages sent to Labels, 3 errors") above the job's
/// error list, which scrolls and can be selected and copied, however long it is.
class PrintReportDialog : public QDialog {
    Q_OBJECT
public:
    PrintReportDialog(const QString& title, const QString& summary, const QStringList& errors,
                      QWidget* parent = nullptr);
    QPlainTextEdit* list() const { return list_; }

private:
    QPlainTextEdit* list_;
};

/// "22 pages sent to Labels", or "... written to FILE" for a PDF file, followed by ", 3 errors"
/// when there were any.
QString printSummary(int pages, const PrintTarget& target, int errors = 0);

/// Asks where the "PDF file" printer writes, starting at a suggested path; ".pdf" is added to a
/// name without a suffix. Empty for Cancel.
QString askPdfFileName(QWidget* parent, const QString& suggested);

}  // namespace varnook
