// Linked into every program of the ThreadSanitizer tree only.
//
// QProcess starts programs with clone(CLONE_VM | CLONE_VFORK): the child runs on the parent's
// memory and thread-local storage until it execs. ThreadSanitizer's clone interceptor then
// runs its after-fork code in that child, which marks the parent itself as a forked child of
// a multi-threaded process (its next new thread dies) and makes the starting thread ignore
// every access and lock for the rest of the run. Turning such a clone into a plain fork, as
// the runtime already does for vfork, keeps the child's bookkeeping in the child's own copy.
#include <dlfcn.h>
#include <sched.h>
#include <sys/types.h>

#include <cstdarg>

extern "C" int clone(int (*fn)(void*), void* stack, int flags, void* arg, ...) {
    va_list extra;
    va_start(extra, arg);
    pid_t* parentTid = va_arg(extra, pid_t*);
    void* tls = va_arg(extra, void*);
    pid_t* childTid = va_arg(extra, pid_t*);
    va_end(extra);

    constexpr int kVforkLike = CLONE_VM | CLONE_VFORK;
    if ((flags & kVforkLike) == kVforkLike && !(flags & CLONE_THREAD))
        flags &= ~kVforkLike;
    // The next definition is the sanitizer's interceptor, which goes on to the C library's.
    using Clone = int (*)(int (*)(void*), void*, int, void*, ...);
    const auto next = reinterpret_cast<Clone>(dlsym(RTLD_NEXT, "clone"));
    return next(fn, stack, flags, arg, parentTid, tls, childTid);
}
