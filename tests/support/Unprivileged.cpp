/*
 * Runs work directly unless the effective user is root. For root it forks: the child drops its
 * supplementary groups, then its group, then its user, runs work and exits with the result. The
 * parent turns that exit status into the return value.
 */
#include "Unprivileged.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr uid_t kNobody = 65534;
constexpr gid_t kNoGroup = 65534;

} // namespace

int runUnprivileged(const std::function<int()> &work)
{
    if (::geteuid() != 0)
        return work();
    const pid_t child = ::fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        // The groups and gid must change while still root; after setuid the process may no longer
        // change them. Exit status 255 signals that the drop failed.
        if (::setgroups(0, nullptr) != 0 || ::setgid(kNoGroup) != 0 || ::setuid(kNobody) != 0)
            ::_exit(255);
        ::_exit(work() & 0xFF);
    }
    int status = 0;
    // Only the low 8 bits of work's result survive the exit: 256 arrives as 0, and a result of 255
    // (or -1) is indistinguishable from a failed drop, so it also gives -1.
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) == 255)
        return -1;
    return WEXITSTATUS(status);
}
