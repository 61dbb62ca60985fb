/*
 * Runs the layer checking script as a child process and judges it by exit code and error text. One
 * test runs it over the project's own sources and expects success. The other builds a fresh
 * temporary tree with a single file for each case, so the verdict rests on that file's folder and
 * includes alone.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>

#include "TestSupport.h"

namespace varnook {
namespace {

// The default exit code of -1 stands for a script that gave no verdict, and so matches neither the
// 0 nor the 1 expected below.
struct LayerRun {
    int exitCode = -1;
    QString err;
};

// Runs scripts/check-layers over a source folder, as .ci/run does over src/.
LayerRun checkLayers(const QString& srcDir) {
    QProcess p;
    p.start(QStringLiteral(VARNOOK_SOURCE_DIR "/scripts/check-layers"), {srcDir});
    // waitForFinished also returns false when the script could not be started, so that, a run over
    // 60 seconds and a crash all yield -1 with no text.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit) return {};
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardError())};
}

TEST(CheckLayers, TheSourcesFollowTheLayerOrder) {
    const LayerRun run = checkLayers(QStringLiteral(VARNOOK_SOURCE_DIR "/src"));
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
}

TEST(CheckLayers, AnIncludeAgainstTheOrderFailsAndIsNamed) {
    struct Case {
        const char* file;
        const char* text;
        const char* error;  // "" when the tree passes
    };
    const Case cases[] = {
        {"cnc/Reader.cpp", "#include \"surface/PrintSurface.h\"\n#include \"base/Numbers.h\"\n",
         ""},
        {"ui/Dialog.cpp", "#include \"printing/PrintJob.h\"\n", ""},
        {"cnc/Reader.cpp", "\n#include \"printing/PrintJob.h\"\n",
         "cnc/Reader.cpp:2: includes printing/PrintJob.h, but cnc/ may not include printing/"},
        {"labeldoc/Doc.h", "#  include \"ui/LabelView.h\"\n",
         "labeldoc/Doc.h:1: includes ui/LabelView.h"},
        {"sawfeed/ui/Window.cpp", "#include \"shell/AppState.h\"\n",
         "sawfeed/ui/ may not include shell/"},
        {"shell/AppState.cpp", "#include \"printing/printer/PrinterOutput.h\"\n",
         "shell/ may not include printing/printer/"},
        {"widgets/Thing.cpp", "#include \"base/Numbers.h\"\n",
         "the folder widgets/ has no place in the layer order"},
        {"base/Numbers.cpp", "#include \"elsewhere/Numbers.h\"\n",
         "base/ may not include elsewhere/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        test::TempHome src;
        const QString file = QString::fromLatin1(c.file);
        // Drops the file name to get the folder: sawfeed/ui/Window.cpp gives sawfeed/ui.
        ASSERT_TRUE(QDir(src.path()).mkpath(file.section(QLatin1Char('/'), 0, -2)));
        src.write(file, c.text);
        const LayerRun run = checkLayers(src.path());
        if (*c.error == 0) {
            EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        } else {
            EXPECT_EQ(run.exitCode, 1);
            EXPECT_TRUE(run.err.contains(QString::fromLatin1(c.error))) << run.err.toStdString();
        }
    }
}

}  // namespace
}  // namespace varnook
