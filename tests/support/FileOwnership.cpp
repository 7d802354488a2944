/*
 * Backs the two helpers declared in the header. HeldLocked probes a file with a non-blocking
 * exclusive flock. RunInNewPidNamespace forks a child, which enters a new PID namespace and forks
 * again so that the namespace's first process runs the work; the child then exits with that
 * process's code. A failure inside either child reaches the caller as one errno written into a
 * pipe. An empty read means success.
 */
#include "support/FileOwnership.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

bool HeldLocked(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // Only EWOULDBLOCK counts as held; any other flock failure gives false. A lock this call does
    // get is dropped again by the close.
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

namespace {
bool WriteFile(const char* path, const std::string& text)
{
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    ::close(fd);
    return ok;
}

// A new PID namespace for the children of the calling process: as root
// directly, otherwise inside a new user namespace that maps this user to
// itself (so files keep their owner). 0, or the errno of the failure.
int UnsharePid()
{
    // unshare(CLONE_NEWPID) puts only later children in the new namespace, not the caller, which
    // is why RunInNewPidNamespace forks once more afterwards.
    if (::unshare(CLONE_NEWPID) == 0)
        return 0;
    // Kept so that, if the user-namespace route fails as well, the caller sees why the direct
    // attempt failed.
    const int direct = errno;
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    if (::unshare(CLONE_NEWUSER | CLONE_NEWPID) != 0)
        return direct;
    // The kernel lets an unprivileged process write gid_map only after setgroups is "deny". A
    // short write leaves errno at 0, so EPERM is reported instead and the result is never 0 on
    // failure.
    if (!WriteFile("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1") ||
        !WriteFile("/proc/self/setgroups", "deny") ||
        !WriteFile("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1"))
        return errno ? errno : EPERM;
    return 0;
}

// A process killed by a signal gives 128 plus the signal number, e.g. SIGKILL (9) gives 137.
int ExitCode(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status); }
} // namespace

std::optional<int> RunInNewPidNamespace(const std::function<int()>& work, std::string& why)
{
    // The child tells through the pipe why it made no namespace.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
        why = std::string("pipe: ") + std::strerror(errno);
        return std::nullopt;
    }
    // Taken before forking, so the namespace's first process can probe this process's number from
    // inside.
    const pid_t caller = ::getpid();
    const pid_t child = ::fork();
    if (child < 0) {
        why = std::string("fork: ") + std::strerror(errno);
        ::close(report[0]);
        ::close(report[1]);
        return std::nullopt;
    }
    if (child == 0) {
        ::close(report[0]);
        // After reporting, the child exits with 0; the parent tells failure from success by
        // whether an int arrived, not by the exit code.
        if (const int err = UnsharePid(); err != 0) {
            [[maybe_unused]] const ssize_t n = ::write(report[1], &err, sizeof err);
            ::_exit(0);
        }
        // The namespace takes the next child, which is its process 1.
        const pid_t first = ::fork();
        if (first == 0) {
            // kill with signal 0 only tests for the process. If a process with the caller's number
            // is visible, the namespace does not hide it, so EEXIST is reported and the work is
            // not run.
            if (::kill(caller, 0) == 0) {
                const int seen = EEXIST;
                [[maybe_unused]] const ssize_t n = ::write(report[1], &seen, sizeof seen);
                ::_exit(0);
            }
            ::_exit(work());
        }
        int status = 0;
        // Also covers the second fork failing, with its errno; a lost wait is reported as ECHILD.
        if (first < 0 || ::waitpid(first, &status, 0) != first) {
            const int err = first < 0 ? errno : ECHILD;
            [[maybe_unused]] const ssize_t n = ::write(report[1], &err, sizeof err);
            ::_exit(0);
        }
        ::_exit(ExitCode(status));
    }
    ::close(report[1]);
    int err = 0;
    // The grandchild also holds the write end, so this read returns only when an error int is
    // written or every write end is closed. It therefore waits until the work finishes. A read of
    // 0 bytes means no failure was reported.
    const bool failed = ::read(report[0], &err, sizeof err) == ssize_t(sizeof err);
    ::close(report[0]);
    int status = 0;
    // Reaps the intermediate child, whose exit code is that of the namespace's first process.
    if (::waitpid(child, &status, 0) != child) {
        why = "the child was lost";
        return std::nullopt;
    }
    if (failed) {
        why = err == EEXIST ? "the new PID namespace still sees this process"
                            : std::string("no PID namespace can be made here: ") + std::strerror(err);
        return std::nullopt;
    }
    // Between 0 and 255 for a normal exit; signals are mapped as in ExitCode.
    return ExitCode(status);
}
