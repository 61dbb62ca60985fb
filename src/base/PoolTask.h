#pragma once

#include <QRunnable>
#include <QThreadPool>
#include <functional>
#include <future>
#include <memory>
#include <type_traits>
#include <utility>

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#endif

namespace varnook {

namespace detail {

/// A task whose hand-over to the pool's thread ThreadSanitizer sees. Qt is not instrumented, so
/// it cannot see QThreadPool's queue: marked here, before anything of the task is read there.
class PoolTask : public QRunnable {
public:
    explicit PoolTask(std::function<void()> work) : work_(std::move(work)) {
#if defined(__SANITIZE_THREAD__)
        __tsan_release(this);
#endif
    }
    void run() override {
#if defined(__SANITIZE_THREAD__)
        __tsan_acquire(this);
#endif
        work_();
    }

private:
    std::function<void()> work_;
};

}  // namespace detail

/// Runs f on pool and gives its result (or what it threw) through a std::future, whose hand-over,
/// like the task's, is one ThreadSanitizer sees (a QFuture's is inside Qt).
template <class F>
std::future<std::invoke_result_t<F&>> runOnPool(QThreadPool& pool, F f) {
    using Result = std::invoke_result_t<F&>;
    auto task = std::make_shared<std::packaged_task<Result()>>(std::move(f));
    std::future<Result> result = task->get_future();
    pool.start(new detail::PoolTask([task] { (*task)(); }));
    return result;
}

}  // namespace varnook
