#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include "TestSupport.h"
#include "printing/PrintJobRunner.h"
#include "sawfeed/FeedHost.h"
#include "sawfeed/SawFeed.h"
#include "shell/AppState.h"
#include "surface/PageDocument.h"

namespace varnook {
namespace {

/// What the sink of a job does.
enum class Output { Written, Fails, AbortsTheJob, Refused };

/// A sink that counts its pages; it fails, or aborts the job it belongs to, when asked to.
class TestSink : public PageSink {
public:
    TestSink(Output output, PrintJobRunner& runner) : output_(output), runner_(runner) {}
    bool begin(QSizeF) override {
        if (output_ == Output::AbortsTheJob) runner_.abort();  // as a second SIGTERM would
        return true;
    }
    bool addPage(const Page&) override {
        if (output_ == Output::Fails) return fail(QStringLiteral("The disk is full."));
        ++pages_;
        return true;
    }
    bool finish() override { return true; }
    void cancel() override {}

private:
    Output output_;
    PrintJobRunner& runner_;
};

bool runEventsUntil(const std::function<bool()>& done) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// One sheet of two records through the host, the program state and a real print job: a sheet
// put out whole is done with; one whose output failed, was refused or was aborted keeps its
// records for the retry, and its report comes before the feed names them.
TEST(FeedHost, ASheetIsDoneWithOnlyWhenItsOutputIsWhole) {
    struct Case {
        const char* what;
        Output output;
        bool written;
        const char* errorLine;  // the feed's line naming the records, "" when none
    };
    const Case cases[] = {
        {"written", Output::Written, true, ""},
        {"a failed output", Output::Fails, false, "Print Error: The disk is full."},
        {"an aborted job", Output::AbortsTheJob, false, "the job was aborted"},
        {"a refused output", Output::Refused, false, "Print Error: That folder is not for labels."},
    };
    const QStringList records{"Q0001,CAB,PRG1,600,400,18,Oak,YN",
                              "Q0002,CAB,PRG2,600,400,18,Oak,YN"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempHome home;
        AppState app(home.path());
        app.setPrinterListProvider([] { return QStringList{}; });
        ASSERT_TRUE(app.openLabel(test::examplesDir() + "labels/CABINET PARTS.LBL"));
        SawFeed feed;
        FeedSettings settings;
        settings.dataMethod = 1;
        feed.configure(settings, {}, {}, 2);
        QStringList lines;
        QObject::connect(&feed, &SawFeed::errorLine,
                         [&](const QString& line) { lines.append(line); });
        PrintJobRunner runner;
        std::vector<FeedHost::Ended> ended;
        QStringList unprintedAtReport;
        FeedHost::Hooks hooks;
        hooks.input = [&](const FeedJob& job) { return app.feedJobInput(job); };
        hooks.output = [&](const PrintJobInput&) {
            FeedHost::Output out;
            out.name = QStringLiteral("test sink");
            if (c.output == Output::Refused)
                out.refusal = QStringLiteral("That folder is not for labels.");
            out.makeSink = [&, output = c.output] {
                return std::make_unique<TestSink>(output, runner);
            };
            return out;
        };
        hooks.ended = [&](const FeedHost::Ended& e) {
            ended.push_back(e);
            unprintedAtReport = feed.unprinted();
        };
        bool nextAsked = false;
        hooks.next = [&] { nextAsked = true; };
        FeedHost host(feed, runner, std::move(hooks));

        feed.engine().receive((records.join("\r\n") + "\r\n").toUtf8(), 0);
        feed.dispatch();
        ASSERT_TRUE(host.running());
        ASSERT_TRUE(runEventsUntil([&] { return nextAsked; }));
        EXPECT_FALSE(host.running());
        ASSERT_EQ(ended.size(), 1u);
        EXPECT_EQ(ended[0].written, c.written);
        EXPECT_EQ(ended[0].job.records, records);
        EXPECT_EQ(ended[0].output, "test sink");
        EXPECT_EQ(app.partTable().rowCount(), 2);  // the sheet's records were the job's table
        if (c.written) {
            EXPECT_EQ(ended[0].result.pagesPut, 1);
            EXPECT_TRUE(unprintedAtReport.isEmpty());  // done with before it was reported
            EXPECT_TRUE(feed.unprinted().isEmpty());
            EXPECT_TRUE(lines.isEmpty()) << lines.join('\n').toStdString();
        } else {
            EXPECT_EQ(unprintedAtReport, records);
            EXPECT_EQ(feed.unprinted(), records);  // kept for the retry
            ASSERT_FALSE(lines.isEmpty());
            EXPECT_TRUE(lines.join('\n').contains(QString::fromLatin1(c.errorLine)))
                << lines.join('\n').toStdString();
        }
    }
}

}  // namespace
}  // namespace varnook
