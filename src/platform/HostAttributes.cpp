#include "HostAttributes.h"

#include "Attributes.h"

#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <sys/stat.h>
#include <sys/xattr.h>

namespace platform {

namespace {

constexpr const char *dosAttribName = "user.DOSATTRIB";
constexpr int storedBits = Attr::Hidden | Attr::System;
constexpr mode_t anyWrite = S_IWUSR | S_IWGRP | S_IWOTH;

// Hidden and system from user.DOSATTRIB ("0x2", Samba's text form), nullopt when it is absent.
std::optional<int> storedDosBits(const QByteArray &hostPath)
{
    char value[65] = {};
    const ssize_t length = ::getxattr(hostPath.constData(), dosAttribName, value, sizeof value - 1);
    if (length < 0)
        return std::nullopt;
    if (length > 2 && value[0] == '0' && (value[1] == 'x' || value[1] == 'X'))
        return int(std::strtoul(value + 2, nullptr, 16)) & storedBits;
    return 0;
}

bool isDotName(QStringView name)
{
    return name.startsWith(u'.') && name != u"." && name != u"..";
}

int hiddenAndSystem(const QByteArray &hostPath, QStringView name)
{
    if (const auto stored = storedDosBits(hostPath))
        return *stored;
    return isDotName(name) ? Attr::Hidden : 0;
}

int typeBits(mode_t mode)
{
    if (S_ISDIR(mode))
        return Attr::Directory;
    return S_ISREG(mode) ? Attr::Archive : Attr::Archive | Attr::System;
}

// stat() following links; a dangling link is reported by `dangling` instead of a failure.
bool statFollowing(const QByteArray &hostPath, struct stat &st, bool &dangling, int &error)
{
    dangling = false;
    if (::stat(hostPath.constData(), &st) == 0)
        return true;
    error = errno;
    struct stat link {};
    if ((error == ENOENT || error == ELOOP) && ::lstat(hostPath.constData(), &link) == 0 && S_ISLNK(link.st_mode)) {
        dangling = true;
        return true;
    }
    return false;
}

} // namespace

std::optional<int> hostAttributes(const QByteArray &hostPath, QStringView name, int &error)
{
    return hostAttributes(hostPath, name, error, KnownHostFacts{});
}

std::optional<int> hostAttributes(const QByteArray &hostPath, QStringView name, int &error, const KnownHostFacts &known)
{
    struct stat st {};
    bool dangling = false;
    if (!statFollowing(hostPath, st, dangling, error))
        return std::nullopt;
    if (dangling)
        return Attr::Archive | Attr::System;
    int word = typeBits(st.st_mode) | (known.hiddenAndSystem ? *known.hiddenAndSystem : hiddenAndSystem(hostPath, name));
    if ((st.st_mode & anyWrite) == 0)
        word |= Attr::ReadOnly;
    return word;
}

std::optional<int> listingAttributes(const QByteArray &hostPath, QStringView name, unsigned char direntType)
{
    if (direntType == DT_DIR)
        return Attr::Directory | hiddenAndSystem(hostPath, name);
    if (direntType == DT_REG)
        return Attr::Archive | hiddenAndSystem(hostPath, name);
    int error = 0;
    auto word = hostAttributes(hostPath, name, error);
    if (word)
        *word &= ~Attr::ReadOnly;
    return word;
}

int setHostAttributes(const QByteArray &hostPath, QStringView name, int attributes)
{
    struct stat st {};
    if (::stat(hostPath.constData(), &st) != 0)
        return errno;
    const mode_t mode = (attributes & Attr::ReadOnly) ? (st.st_mode & ~anyWrite) : (st.st_mode | S_IWUSR);
    if ((mode & 07777) != (st.st_mode & 07777) && ::chmod(hostPath.constData(), mode & 07777) != 0)
        return errno;
    const int bits = attributes & storedBits;
    // A dot name would turn hidden again without the stored word, so it keeps one.
    if (bits == 0 && !isDotName(name)) {
        if (::removexattr(hostPath.constData(), dosAttribName) != 0 && errno != ENODATA && errno != ENOTSUP)
            return errno;
        return 0;
    }
    const QByteArray value = "0x" + QByteArray::number(bits, 16);
    if (::setxattr(hostPath.constData(), dosAttribName, value.constData(), size_t(value.size()), 0) != 0)
        return errno;
    return 0;
}

} // namespace platform
