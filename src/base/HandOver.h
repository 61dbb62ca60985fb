#pragma once

#include <QMetaObject>
#include <QObject>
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

#if defined(__SANITIZE_THREAD__)
inline void handedOver(void* mark) {
    __tsan_release(mark);
}
inline void takenOver(void* mark) {
    __tsan_acquire(mark);
}
#else
inline void handedOver(void*) {}
inline void takenOver(void*) {}
#endif

/// A task whose hand-over to the pool's thread ThreadSanitizer sees. Qt is not instrumented, so
/// it cannot see QThreadPool's queue: marked here, before anything of the task is read there.
class PoolTask : public QRunnable {
public:
    explicit PoolTask(std::function<void()> work) : work_(std::move(work)) { handedOver(this); }
    void run() override {
        takenOver(this);
        work_();
    }

private:
    std::function<void()> work_;
};

/// A posted call, marked as handed over once it lies where the event queue keeps it (its last
/// move), taken over before anything of it is read on the receiving thread, and handed back after
/// it ran for whichever thread drops it: Qt's event queue and the slot object's count, which order
/// all that, are inside Qt, where ThreadSanitizer cannot see them.
template <class F>
class PostedCall {
public:
    explicit PostedCall(F f) : f_(std::move(f)) {}
    PostedCall(PostedCall&& other) : f_(std::move(other.f_)) { handedOver(this); }
    PostedCall(const PostedCall& other) : f_(other.f_) { handedOver(this); }
    ~PostedCall() { takenOver(this); }
    void operator()() {
        takenOver(this);
        f_();
        handedOver(this);
    }

private:
    F f_;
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

/// Calls f on context's thread from its event loop (QMetaObject::invokeMethod, queued), a hand-over
/// ThreadSanitizer sees.
template <class F>
void postTo(QObject* context, F f) {
    QMetaObject::invokeMethod(context, detail::PostedCall<F>(std::move(f)), Qt::QueuedConnection);
}

}  // namespace varnook
