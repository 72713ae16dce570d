#include "TemporaryFile.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace platform::wine {

namespace {

// What the handler needs, in storage it may touch.
struct Pending
{
    std::atomic<int> active{0};
    int folderFd = -1;
    char name[64] = {};
    struct sigaction previous[NSIG] = {};
    bool caught[NSIG] = {};
};
Pending pending;

static_assert(std::atomic<int>::is_always_lock_free, "the handler reads it");

// Every signal that ends the process unless it is caught or ignored, and that can be caught.
const sigset_t &endingSignals()
{
    static const sigset_t set = [] {
        sigset_t s;
        sigemptyset(&s);
        for (const int signal : {SIGHUP,  SIGINT,  SIGQUIT, SIGILL,  SIGTRAP,   SIGABRT, SIGBUS, SIGFPE,
                                 SIGUSR1, SIGSEGV, SIGUSR2, SIGPIPE, SIGALRM,   SIGTERM, SIGXCPU, SIGXFSZ,
                                 SIGVTALRM, SIGPROF, SIGIO, SIGSYS
#ifdef SIGSTKFLT
                                 , SIGSTKFLT
#endif
#ifdef SIGPWR
                                 , SIGPWR
#endif
             })
            sigaddset(&s, signal);
        for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal)
            sigaddset(&s, signal);
        return s;
    }();
    return set;
}

extern "C" void removeTemporaryAndEnd(int signal)
{
    const int savedErrno = errno;
    if (pending.active.exchange(0))
        ::unlinkat(pending.folderFd, pending.name, 0);
    // Raised again under the disposition it had: delivered once this handler returns, and by
    // default it ends the process as it would have without the temporary file.
    ::sigaction(signal, &pending.previous[signal], nullptr);
    ::raise(signal);
    errno = savedErrno;
}

void catchEndingSignals(const sigset_t &ending)
{
    struct sigaction handler {};
    handler.sa_handler = removeTemporaryAndEnd;
    handler.sa_mask = ending;
    handler.sa_flags = SA_RESTART;
    for (int signal = 1; signal < NSIG; ++signal) {
        pending.caught[signal] = false;
        if (sigismember(&ending, signal) != 1 || ::sigaction(signal, nullptr, &pending.previous[signal]) != 0)
            continue;
        // An ignored signal ends nothing, and must not start to.
        const struct sigaction &previous = pending.previous[signal];
        if (!(previous.sa_flags & SA_SIGINFO) && previous.sa_handler == SIG_IGN)
            continue;
        pending.caught[signal] = ::sigaction(signal, &handler, nullptr) == 0;
    }
}

void restoreDispositions()
{
    for (int signal = 1; signal < NSIG; ++signal) {
        if (pending.caught[signal])
            ::sigaction(signal, &pending.previous[signal], nullptr);
        pending.caught[signal] = false;
    }
}

} // namespace

TemporaryFile::TemporaryFile(int folderFd, const std::function<std::string(int attempt)> &names)
    : m_folderFd(folderFd)
{
    // Held back on this thread from before the file exists until the handlers know of it.
    const sigset_t &ending = endingSignals();
    sigset_t maskBefore;
    ::pthread_sigmask(SIG_BLOCK, &ending, &maskBefore);
    catchEndingSignals(ending);
    createUnderFreeName(names);
    ::pthread_sigmask(SIG_SETMASK, &maskBefore, nullptr);
}

void TemporaryFile::createUnderFreeName(const std::function<std::string(int attempt)> &names)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = names(attempt);
        if (name.size() >= sizeof pending.name) {
            m_error = ENAMETOOLONG;
            return;
        }
        pending.active = 0;
        std::memcpy(pending.name, name.c_str(), name.size() + 1);
        pending.folderFd = m_folderFd;
        // Known to the handler before it exists, so that a signal taken on another thread right
        // after it is made still removes it. A file already under the name is a temporary too.
        pending.active = 1;
        m_fd = UniqueFd(::openat(m_folderFd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (m_fd.valid())
            return;
        m_error = errno;
        pending.active = 0;
        if (m_error != EEXIST)
            return;
    }
}

TemporaryFile::~TemporaryFile()
{
    const sigset_t &ending = endingSignals();
    sigset_t before;
    ::pthread_sigmask(SIG_BLOCK, &ending, &before);
    if (pending.active.exchange(0))
        ::unlinkat(m_folderFd, pending.name, 0);
    restoreDispositions();
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

const char *TemporaryFile::name() const noexcept
{
    return pending.name;
}

void TemporaryFile::release() noexcept
{
    pending.active = 0;
}

} // namespace platform::wine
