#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

namespace varnook {
namespace {

// The core folders from the bottom up: each includes only itself and the folders before it, so
// there are no cycles and the label document never reaches the print job. ui/ folders and app/
// may include any of them.
const QStringList kFolderOrder = {"base",     "barcode", "printing/surface", "labeldoc", "partdata", "cnc",
                                  "printing", "printing/printer", "sawfeed", "shell", "journal"};

TEST(FolderOrder, CoreFoldersIncludeOnlyTheFoldersBelowThem) {
    const QString src = QStringLiteral(VARNOOK_SOURCE_DIR "/src/");
    const QRegularExpression include(QStringLiteral(R"(^\s*#\s*include\s+"([^"]+)\/[^/"]+")"),
                                     QRegularExpression::MultilineOption);
    int files = 0;
    QStringList wrong;
    QDirIterator it(src, {"*.h", "*.cpp"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = path.mid(src.size());
        const QString folder = relative.section(QLatin1Char('/'), 0, -2);
        if (folder == QLatin1String("app") || folder.endsWith(QLatin1String("/ui"))) continue;
        const qsizetype level = kFolderOrder.indexOf(folder);
        if (level < 0) {
            wrong << relative + QStringLiteral(": a core folder without a place in the order");
            continue;
        }
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        ++files;
        for (const auto& m : include.globalMatch(QString::fromUtf8(file.readAll()))) {
            const qsizetype included = kFolderOrder.indexOf(m.captured(1));
            if (included < 0 || included > level) wrong << relative + QStringLiteral(" includes ") + m.captured(1) + "/";
        }
    }
    EXPECT_GT(files, 100);
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join(QLatin1Char('\n')).toStdString();
}

}  // namespace
}  // namespace varnook
