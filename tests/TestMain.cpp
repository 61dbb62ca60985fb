#include <gtest/gtest.h>

#include <QApplication>

#if defined(__SANITIZE_THREAD__)
#include <dlfcn.h>
#include <linux/sched.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdarg>

// QProcess starts its children with vfork semantics (clone with CLONE_VM | CLONE_VFORK): the
// child then runs ThreadSanitizer's interceptors on the parent's own state and leaves it blind to
// the calling thread's locks, so every test that ran a program reported races that are none.
// Under ThreadSanitizer the tests' children are forked (its fork keeps its own locks sound), with
// the pidfd the caller asked for.
extern "C" int clone(int (*fn)(void*), void* stack, int flags, void* arg, ...) {
    va_list more;
    va_start(more, arg);
    pid_t* parentTid = va_arg(more, pid_t*);
    void* tls = va_arg(more, void*);
    pid_t* childTid = va_arg(more, pid_t*);
    va_end(more);
    if ((flags & CLONE_VM) && (flags & CLONE_VFORK)) {
        const pid_t pid = fork();
        if (pid == 0) _exit(fn(arg));
        if (pid > 0 && (flags & CLONE_PIDFD))
            *parentTid = static_cast<pid_t>(syscall(SYS_pidfd_open, pid, 0));
        return pid;
    }
    using Clone = int (*)(int (*)(void*), void*, int, void*, ...);
    static const auto real = reinterpret_cast<Clone>(dlsym(RTLD_NEXT, "clone"));
    return real(fn, stack, flags, arg, parentTid, tls, childTid);
}
#endif

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Printers come from the private CUPS server of the test run, never the machine's own.
    qputenv("CUPS_SERVER", VARNOOK_CUPS_DIR "/cups.sock");
    qputenv("VARNOOK_CUPS_DIR", VARNOOK_CUPS_DIR);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tallimo"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
