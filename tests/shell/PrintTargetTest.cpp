/*
 * Checks the wording of the line that reports a finished print, through a table of page counts,
 * targets and error counts handed to printSummary.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include "TestSupport.h"
#include "WindowFixture.h"
#include "journal/PrintJournal.h"
#include "journal/ui/JournalHitsModel.h"
#include "journal/ui/ReprintWindow.h"
#include "partdata/PartListLoader.h"
#include "partdata/ui/SelCncWindow.h"
#include "printing/PrintJob.h"
#include "printing/PrintJobRunner.h"
#include "printing/ui/PreviewWindow.h"
#include "printing/ui/PrintReportDialog.h"
#include "surface/PageDocument.h"
#include "ui/SmallDialogs.h"

namespace varnook {
namespace {

// The second member of the target decides the wording: when it is empty the pages are "sent to"
// the name, otherwise they are "written to" that path and the name is left out.
TEST(PrintTarget, SummaryNamesThePagesTheTargetAndTheErrors) {
    const struct {
        int pages;
        PrintTarget target;
        // Zero leaves the error part off, 1 gives "1 error" and larger counts the plural, as 6000
        // does.
        int errors;
        const char* text;
    } cases[] = {
        {1, {"Labels", {}}, 0, "1 page sent to Labels"},
        {22, {"Labels", {}}, 0, "22 pages sent to Labels"},
        {22, {"Labels", {}}, 1, "22 pages sent to Labels, 1 error"},
        {3, {"Labels", {}}, 6000, "3 pages sent to Labels, 6000 errors"},
        {2, {"PDF file", "/tmp/x.pdf"}, 0, "2 pages written to /tmp/x.pdf"},
        {2, {"PDF file", "/tmp/x.pdf"}, 4, "2 pages written to /tmp/x.pdf, 4 errors"},
    };
    for (const auto& c : cases) EXPECT_EQ(printSummary(c.pages, c.target, c.errors), c.text);
}

}  // namespace
}  // namespace varnook
