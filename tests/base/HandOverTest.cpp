#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QThreadPool>
#include <future>
#include <numeric>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "base/HandOver.h"

namespace varnook {
namespace {

// Plain memory written on one thread and read on the other, only through the hand-overs: under
// ThreadSanitizer (scripts/sanitize thread) each would be a reported race if the hand-over were
// one it cannot see, as QtConcurrent::run's and a queued invokeMethod's are.

TEST(HandOver, APoolTaskSeesWhatWasWrittenBeforeAndItsResultIsSeenAfter) {
    QThreadPool pool;
    pool.setMaxThreadCount(2);
    std::vector<std::future<std::vector<int>>> results;
    for (int t = 0; t < 16; ++t) {
        std::vector<int> numbers(1000);
        std::iota(numbers.begin(), numbers.end(), t);
        results.push_back(runOnPool(pool, [numbers = std::move(numbers)]() mutable {
            for (int& n : numbers) n *= 2;
            return numbers;
        }));
    }
    for (int t = 0; t < 16; ++t) {
        const std::vector<int> doubled = results[static_cast<size_t>(t)].get();
        ASSERT_EQ(doubled.size(), 1000u);
        EXPECT_EQ(doubled.front(), 2 * t);
        EXPECT_EQ(doubled.back(), 2 * (t + 999));
    }
}

TEST(HandOver, WhatAPoolTaskThrowsComesBackThroughItsResult) {
    QThreadPool pool;
    std::future<int> result = runOnPool(pool, []() -> int { throw std::runtime_error("no"); });
    EXPECT_THROW(result.get(), std::runtime_error);
}

TEST(HandOver, PostedCallsRunOnTheContextsThreadInTheirOrder) {
    QObject context;
    std::vector<std::string> seen;
    std::vector<Qt::HANDLE> threads;
    std::promise<void> taken;
    // The poster waits until every call ran: nothing but the event queue orders them.
    std::thread poster([&context, &seen, &threads, done = taken.get_future()] {
        for (int i = 0; i < 20; ++i)
            postTo(&context,
                   [&seen, &threads, text = std::string(200, static_cast<char>('a' + i))] {
                       seen.push_back(text);
                       threads.push_back(QThread::currentThreadId());
                   });
        done.wait();
    });
    while (seen.size() < 20) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    taken.set_value();
    poster.join();
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(seen[static_cast<size_t>(i)], std::string(200, static_cast<char>('a' + i)));
    for (const Qt::HANDLE t : threads) EXPECT_EQ(t, QThread::currentThreadId());
}

}  // namespace
}  // namespace varnook
