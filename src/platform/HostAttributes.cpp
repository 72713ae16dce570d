#include "HostAttributes.h"

#include "Attributes.h"
#include "WinNames.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/xattr.h>

namespace platform {

namespace {

constexpr const char *kDosAttribName = "user.DOSATTRIB";
constexpr int kStoredBits = Attr::Hidden | Attr::System;
constexpr mode_t kAnyWrite = S_IWUSR | S_IWGRP | S_IWOTH;

} // namespace

int attributeWord(const struct stat &followed, std::optional<int> storedBits, QStringView name)
{
    int word = S_ISDIR(followed.st_mode) ? Attr::Directory : S_ISREG(followed.st_mode) ? Attr::Archive : kSystemEntryWord;
    // Wine shows a dot name hidden whatever is stored (checked with Wine 8's attrib).
    word |= storedBits.value_or(0) | (isDotName(name) ? Attr::Hidden : 0);
    if ((followed.st_mode & kAnyWrite) == 0)
        word |= Attr::ReadOnly;
    return word;
}

UniqueFd openEntry(int folderFd, const QByteArray &hostName, struct stat &st)
{
    UniqueFd entry(::openat(folderFd, hostName.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (entry.valid() && ::fstat(entry.get(), &st) != 0) {
        const int error = errno;
        entry = UniqueFd();
        errno = error;
    }
    return entry;
}

int setFileAttributes(int entry, const struct stat &before, int attributes, struct stat &after)
{
    // Through the descriptor's own link in /proc: the change reaches the file it holds, never one
    // that the name leads to by now.
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(entry);
    const mode_t mode = (attributes & Attr::ReadOnly) ? (before.st_mode & ~kAnyWrite) : (before.st_mode | S_IWUSR);
    if ((mode & 07777) != (before.st_mode & 07777) && ::chmod(self.constData(), mode & 07777) != 0)
        return errno;
    const int bits = attributes & kStoredBits;
    if (bits == 0) {
        if (::removexattr(self.constData(), kDosAttribName) != 0 && errno != ENODATA && errno != ENOTSUP)
            return errno;
    } else {
        const QByteArray value = "0x" + QByteArray::number(bits, 16);
        if (::setxattr(self.constData(), kDosAttribName, value.constData(), size_t(value.size()), 0) != 0)
            return errno;
    }
    if (::fstat(entry, &after) != 0)
        return errno;
    return 0;
}

} // namespace platform
