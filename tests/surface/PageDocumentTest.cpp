/*
 * Checks that a document with a hand-over callback passes on each page as it is finished: newPage
 * delivers the first, endDoc the last.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>

#include "TestSupport.h"
#include "surface/PageDocument.h"
#include "surface/RenderPage.h"

namespace varnook {
namespace {

TEST(PageDocument, HandsFinishedPagesOnAndKeepsNone) {
    PageDocument doc(QSizeF(4320, 2880));
    // Shared ownership keeps the pages readable here after the document has let go of them.
    std::vector<std::shared_ptr<const Page>> handed;
    doc.setPageHandOver([&](std::shared_ptr<const Page> page, QSizeF paper) {
        EXPECT_EQ(paper, QSizeF(4320, 2880));
        handed.push_back(std::move(page));
    });
    doc.startDoc();
    doc.printText("one");
    doc.newPage();
    EXPECT_EQ(handed.size(), 1u);
    EXPECT_EQ(doc.pageCount(), 1);  // only the page being drawn
    doc.printText("two");
    doc.printText("three");
    doc.endDoc();
    ASSERT_EQ(handed.size(), 2u);
    EXPECT_EQ(handed[0]->ops.size(), 1u);
    EXPECT_EQ(handed[1]->ops.size(), 2u);
    // The hand-over total stays at 2 while pageCount, which counts only held pages, drops to 0.
    EXPECT_EQ(doc.pagesHandedOver(), 2);
    EXPECT_EQ(doc.pageCount(), 0);
}

}  // namespace
}  // namespace varnook
