#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <QFile>
#include <functional>

#include "TestSupport.h"
#include "base/Settings.h"
#include "partdata/PartListLoader.h"
#include "printing/PrintJob.h"
#include "shell/AppState.h"
#include "surface/PageDocument.h"

namespace varnook {
namespace {

constexpr int kLabels = 40;

/// Counts the opens of one file name in a folder through inotify, whoever opens it; a file
/// replaced by rename is still seen.
class OpenCounter {
public:
    OpenCounter(const QString& folder, const QString& name) : name_(name.toUtf8()) {
        fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (fd_ >= 0) inotify_add_watch(fd_, QFile::encodeName(folder).constData(), IN_OPEN);
    }
    ~OpenCounter() {
        if (fd_ >= 0) close(fd_);
    }
    OpenCounter(const OpenCounter&) = delete;
    OpenCounter& operator=(const OpenCounter&) = delete;
    bool ok() const { return fd_ >= 0; }

    /// The opens since the last call.
    int take() {
        int opens = 0;
        alignas(inotify_event) char buffer[8192];
        for (;;) {
            const ssize_t n = read(fd_, buffer, sizeof buffer);
            if (n <= 0) return opens;
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->len > 0 && QByteArray(event->name) == name_) ++opens;
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
    }

private:
    QByteArray name_;
    int fd_ = -1;
};

/// A label of a PDF417 set of up to two symbols of each part's program, over a list of kLabels
/// parts.
struct SnapshotShop {
    SnapshotShop() {
        home.write("cnc/.keep", "");
        QByteArray parts;
        for (int n = 1; n <= kLabels; ++n) {
            home.write(QString("cnc/P%1.NC").arg(n),
                       "N1 G1 X" + QByteArray::number(n) + " Y20\r\nN2 G0 Z5\r\n");
            parts += "P" + QByteArray::number(n) + ".NC,LIST\r\n";
        }
        home.write("parts.csv", parts);
        home.write(
            "set.lbl",
            R"({"format":"tallimo-label","version":1,"pageWidth":11520,"pageHeight":2880,"objects":[
{"name":"Lab","kind":12,"x":-1000,"y":-1000,"width":0,"height":0,"data":"","attributes":"DataSet=Custom CSV;KFd1= 1;KFd8= 2;LabPerPage=1;PLoLabWidth=8;PLoLabHeight=2;PLoTop=0.25;PLoLeft=0.25;PLoHeight=2.5;PLoWidth=8.5;"},
{"name":"PDF1","kind":7,"x":100,"y":100,"width":5000,"height":2600,"data":"pdf.bmp","attributes":"Tpe=111;Itm=32;Lim=2;SeqNum=1;"},
{"name":"PDF2","kind":7,"x":5500,"y":100,"width":5000,"height":2600,"data":"pdf.bmp","attributes":"Tpe=111;Itm=32;Lim=2;SeqNum=2;"}
]})");
    }

    /// What `varnook print` would hand the job with the settings file as it is now.
    PrintJobInput input() const {
        AppState app(home.path());
        app.loadSettings();
        EXPECT_TRUE(app.openLabel(home.file("set.lbl")));
        EXPECT_TRUE(app.importPartList(loadPartList(home.file("parts.csv"), app.dataTypeCode())));
        app.partTable().setAllMarked(true);
        app.chooseCncFolder(home.file("cnc"));
        app.setFolderListMode(true);
        return app.printJobInput({});
    }

    test::TempHome home;
};

/// The pages as far as the settings can change them: texts (the page header), each symbol's
/// module image and place, and the error list.
/// halfway, when given, runs when the job begins its middle label.
QStringList printed(const PrintJobInput& in, const std::function<void()>& halfway = {}) {
    PageDocument doc;
    PrintJobProgress progress;
    if (halfway)
        progress.label = [&halfway](int label, int, const QString&) {
            if (label == kLabels / 2) halfway();
        };
    const PrintJobResult r = runPrintJob(in, doc, nullptr, progress);
    QStringList out = r.errors;
    for (int p = 0; p < doc.pageCount(); ++p) {
        const Page& page = doc.page(p);
        out << QStringLiteral("page %1").arg(p + 1);
        for (const PageOp& op : page.ops) {
            if (const auto* text = std::get_if<TextOp>(&op))
                out << QStringLiteral("text ") + page.text(*text);
            if (const auto* picture = std::get_if<PictureOp>(&op)) {
                // Module by module: the padding at the end of a one-bit image's lines is no part of
                // it.
                const QImage image =
                    page.picture(*picture)->convertToFormat(QImage::Format_Grayscale8);
                QByteArray modules;
                for (int y = 0; y < image.height(); ++y)
                    modules.append(reinterpret_cast<const char*>(image.constScanLine(y)),
                                   image.width());
                out << QStringLiteral("symbol %1x%2 at %3,%4 modules %5")
                           .arg(image.width())
                           .arg(image.height())
                           .arg(picture->left)
                           .arg(picture->top)
                           .arg(QString::fromLatin1(modules.toBase64()));
            }
        }
    }
    return out;
}

TEST(JobSnapshot, AJobPrintsAsItsInputSaysWhateverTheSettingsFileBecomes) {
    const QByteArray before =
        "[Preferences]\r\nECL=100\r\nHeader=0\r\n[PDFPrinting]\r\nPDFScale=\r\n";
    struct Case {
        const char* what;
        QByteArray after;  // empty: the file is removed
        bool duringJob;    // changed while the job runs, halfway through its labels
    };
    const Case cases[] = {
        {"changed", "[Preferences]\r\nECL=\r\nHeader=1\r\n[PDFPrinting]\r\nPDFScale=500\r\n",
         false},
        {"removed", {}, false},
        {"changed during the job",
         "[Preferences]\r\nECL=\r\nHeader=1\r\n[PDFPrinting]\r\nPDFScale=500\r\n", true},
    };
    for (const Case& c : cases) {
        SnapshotShop shop;
        shop.home.write(Settings::kFileName, before);
        const PrintJobInput input = shop.input();
        const QStringList expected = printed(input);
        ASSERT_EQ(expected.first(), kNoErrorsReported);
        ASSERT_EQ(expected.filter(QStringLiteral("symbol ")).size(),
                  kLabels);  // a program fits one symbol

        OpenCounter opens(shop.home.path(), Settings::kFileName);
        ASSERT_TRUE(opens.ok());
        const auto change = [&] {
            if (c.after.isEmpty())
                ASSERT_TRUE(QFile::remove(shop.home.file(Settings::kFileName)));
            else
                shop.home.write(Settings::kFileName, c.after);
            opens.take();
        };
        if (c.duringJob) {
            bool changed = false;
            EXPECT_EQ(printed(input,
                              [&] {
                                  EXPECT_EQ(opens.take(), 0)
                                      << "the job opened the settings file before the change";
                                  change();
                                  changed = true;
                              }),
                      expected)
                << c.what;
            EXPECT_TRUE(changed);
        } else {
            change();
            EXPECT_EQ(printed(input), expected) << c.what;
        }
        EXPECT_EQ(opens.take(), 0) << c.what << ": the job opened the settings file";

        // The new settings do change what a new job prints, so the comparison above would see
        // a job that read them; and the counter sees a reader.
        const PrintJobInput fresh = shop.input();
        EXPECT_NE(printed(fresh), expected) << c.what;
        if (!c.after.isEmpty()) {
            EXPECT_GT(opens.take(), 0) << c.what;
        }
    }
}

}  // namespace
}  // namespace varnook
