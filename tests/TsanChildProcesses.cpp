// Under ThreadSanitizer only: QProcess starts programs with clone(CLONE_VM | CLONE_VFORK), a
// child that runs on the parent's memory and thread-local state until it execs. ThreadSanitizer
// cannot follow that: the child's calls leave the parent thread's sanitizer state changed, and
// from then on every lock that thread takes goes unseen, so each later access to data guarded by
// a mutex is reported as a race. The test programs start many processes; under the sanitizer such
// a child is made with fork() instead (ThreadSanitizer handles fork), as Qt itself does where the
// kernel has no pidfd.
#if defined(__SANITIZE_THREAD__)

#include <dlfcn.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdarg>

extern "C" int clone(int (*fn)(void*), void* stack, int flags, void* arg, ...) {
    va_list rest;
    va_start(rest, arg);
    pid_t* parentTid = va_arg(rest, pid_t*);
    void* tls = va_arg(rest, void*);
    pid_t* childTid = va_arg(rest, pid_t*);
    va_end(rest);
    if ((flags & CLONE_VM) && (flags & CLONE_VFORK)) {
        const pid_t pid = fork();
        if (pid == 0) _exit(fn(arg));
        if (pid > 0 && (flags & CLONE_PIDFD))
            *reinterpret_cast<int*>(parentTid) = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
        return pid;
    }
    using Clone = int (*)(int (*)(void*), void*, int, void*, ...);
    static const auto real = reinterpret_cast<Clone>(dlsym(RTLD_NEXT, "clone"));
    return real(fn, stack, flags, arg, parentTid, tls, childTid);
}

#endif
