#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThread>
#include <deque>

#include "JobFixtures.h"
#include "printing/PrintJobRunner.h"

namespace varnook {
namespace {

using test::jobInput;
using test::jobLabel;
using test::RecordingSink;
using test::texts;

TEST(PrintJobRunner, StreamsToASinkWithoutKeepingPages) {
    PrintJobRunner runner;
    RecordingSink* sink = nullptr;
    QSignalSpy finished(&runner, &PrintJobRunner::finished);
    QSignalSpy progress(&runner, &PrintJobRunner::progress);
    ASSERT_TRUE(runner.startStreaming(jobInput(10, 4), [&sink] {
        auto made = std::make_unique<RecordingSink>();
        sink = made.get();
        return made;
    }));
    EXPECT_FALSE(runner.startStreaming(jobInput(10, 4), {}));  // one job at a time
    ASSERT_TRUE(finished.wait(30000));
    EXPECT_EQ(runner.result().pagesPut, 3);
    EXPECT_EQ(runner.result().labels, 10);
    EXPECT_EQ(runner.result().outputError, "");
    EXPECT_EQ(runner.document().pageCount(), 0);
    EXPECT_EQ(progress.size(), 10);
    // A preview job afterwards keeps its pages as before.
    ASSERT_TRUE(runner.start(jobInput(10, 4)));
    runner.wait();
    EXPECT_EQ(runner.document().pageCount(), 3);
}

/// What a sink was left with when the runner, which owns it, let it go after its job.
struct SinkOutcome {
    std::vector<QStringList> pageTexts;
    bool finished = false, cancelled = false;
};
struct OutcomeSink : RecordingSink {
    explicit OutcomeSink(SinkOutcome& outcome) : outcome_(outcome) {}
    ~OutcomeSink() override { outcome_ = {pageTexts, finished, cancelled}; }
    SinkOutcome& outcome_;
};

TEST(PrintJobRunner, WholeJobsOneAfterAnotherRunOnOneThreadOfItsOwn) {
    PrintJobRunner runner;
    std::vector<QThread*> threads;
    std::deque<SinkOutcome> sinks;  // one for every sink made, read once the job is done
    const auto makeSink = [&](int failAt) {
        return [&, failAt] {
            threads.push_back(QThread::currentThread());
            auto made = std::make_unique<OutcomeSink>(sinks.emplace_back());
            made->failAt = failAt;
            return made;
        };
    };
    QSignalSpy finished(&runner, &PrintJobRunner::finished);
    ASSERT_TRUE(runner.startWhole(jobInput(10, 4), makeSink(-1)));
    EXPECT_FALSE(runner.startWhole(jobInput(10, 4), makeSink(-1)));  // one job at a time
    ASSERT_TRUE(finished.wait(30000));
    EXPECT_EQ(runner.result().pagesPut, 3);
    EXPECT_EQ(runner.result().outputError, "");
    EXPECT_FALSE(runner.result().aborted);
    EXPECT_TRUE(sinks.back().finished);
    PageDocument recorded;
    runPrintJob(jobInput(10, 4), recorded);
    ASSERT_EQ(sinks.back().pageTexts.size(), 3u);
    EXPECT_EQ(sinks.back().pageTexts[2], texts(recorded.page(2)));
    // A second job, whose output fails at its second page, runs on the same thread.
    ASSERT_TRUE(runner.startWhole(jobInput(10, 4), makeSink(1)));
    ASSERT_TRUE(finished.wait(30000));
    EXPECT_EQ(runner.result().outputError, "Cannot write the sink.");
    EXPECT_EQ(runner.result().pagesPut, 1);
    EXPECT_TRUE(sinks.back().cancelled);
    ASSERT_EQ(threads.size(), 2u);
    EXPECT_EQ(threads[0], threads[1]);
    EXPECT_NE(threads[0], QThread::currentThread());
}

TEST(PrintJobRunner, AJobWaitedForDoesNotEndTheNextOne) {
    PrintJobRunner runner;
    ASSERT_TRUE(runner.start(jobInput(10, 4)));
    runner.wait();
    // The next job's output waits until the test lets it go on.
    struct HeldSink : RecordingSink {
        QSemaphore* go = nullptr;
        bool begin(QSizeF paper) override {
            go->tryAcquire(1, 30000);
            return RecordingSink::begin(paper);
        }
    };
    QSemaphore go;
    QSignalSpy finished(&runner, &PrintJobRunner::finished);
    ASSERT_TRUE(runner.startStreaming(jobInput(7, 4), [&go] {
        auto made = std::make_unique<HeldSink>();
        made->go = &go;
        return made;
    }));
    QCoreApplication::processEvents();  // the waited-for job's own end comes in now
    EXPECT_TRUE(runner.running());
    EXPECT_EQ(finished.size(), 0);
    go.release();
    ASSERT_TRUE(finished.wait(30000));
    EXPECT_EQ(finished.size(), 1);
    EXPECT_EQ(runner.result().labels, 7);
    EXPECT_EQ(runner.result().pagesPut, 2);
}

}  // namespace
}  // namespace varnook
