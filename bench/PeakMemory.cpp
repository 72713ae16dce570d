#include "PeakMemory.h"

#include <QFile>

#include <chrono>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

long selfPeakKilobytes()
{
    rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

namespace {

// The current environment with one setting added (replacing one of the same name).
std::vector<QByteArray> environmentWith(const QByteArray &setting)
{
    const QByteArray name = setting.left(setting.indexOf('=') + 1);
    std::vector<QByteArray> entries;
    for (char **entry = environ; *entry; ++entry) {
        if (!QByteArray(*entry).startsWith(name))
            entries.emplace_back(*entry);
    }
    entries.push_back(setting);
    return entries;
}

std::vector<char *> pointers(std::vector<QByteArray> &texts)
{
    std::vector<char *> result;
    for (QByteArray &text : texts)
        result.push_back(text.data());
    result.push_back(nullptr);
    return result;
}

} // namespace

std::optional<ChildRun> runChild(const QString &program, const QStringList &arguments, const QString &environmentSetting)
{
    std::vector<QByteArray> argv{QFile::encodeName(program)};
    for (const QString &argument : arguments)
        argv.push_back(QFile::encodeName(argument));
    std::vector<QByteArray> envp = environmentWith(QFile::encodeName(environmentSetting));
    std::vector<char *> argvPointers = pointers(argv);
    std::vector<char *> envpPointers = pointers(envp);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, argvPointers[0], &actions, nullptr, argvPointers.data(), envpPointers.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return std::nullopt;

    int status = 0;
    rusage usage {};
    if (::wait4(pid, &status, 0, &usage) != pid)
        return std::nullopt;
    const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
    return ChildRun{WIFEXITED(status) ? WEXITSTATUS(status) : -1, elapsed.count(), usage.ru_maxrss};
}
