// Built into the test programs under ThreadSanitizer only (QM_TSAN).
//
// Qt 6.4 starts a QProcess child with clone(CLONE_VM | CLONE_VFORK) from its own code, which the
// sanitizer does not see. The child shares the parent's memory and thread pointer until it
// executes the program, and the sanitizer's interceptors it calls meanwhile (close, dup2, write)
// work on the parent's bookkeeping as if the parent's thread had made them: every report of the
// parent after its first child is noise, on any object. This clone() takes the place of the C
// library's for these programs and starts such a child with fork(), which the sanitizer follows.
// QProcess sees no difference: its child writes nothing of the parent's, and the descriptor of
// pidfd_open() is the one CLONE_PIDFD gives. Every other clone goes to the C library.
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <dlfcn.h>
#include <sched.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern "C" int clone(int (*fn)(void*), void* stack, int flags, void* arg, ...)
{
    va_list more;
    va_start(more, arg);
    auto* parentTid = va_arg(more, pid_t*);
    void* tls = va_arg(more, void*);
    auto* childTid = va_arg(more, pid_t*);
    va_end(more);

    constexpr int SharedChild = CLONE_VM | CLONE_VFORK;
    if ((flags & SharedChild) != SharedChild || (flags & CLONE_THREAD)) {
        using Clone = int (*)(int (*)(void*), void*, int, void*, ...);
        static const auto next = reinterpret_cast<Clone>(dlsym(RTLD_NEXT, "clone"));
        if (!next) {
            errno = ENOSYS;
            return -1;
        }
        return next(fn, stack, flags, arg, parentTid, tls, childTid);
    }

    const pid_t pid = fork();
    if (pid == 0)
        _exit(fn(arg));
    if (pid < 0)
        return -1;
    if (flags & CLONE_PIDFD) {
        const auto pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
        if (pidfd < 0) {
            const int error = errno;
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            errno = error;
            return -1;
        }
        *reinterpret_cast<int*>(parentTid) = pidfd;
    }
    return pid;
}
