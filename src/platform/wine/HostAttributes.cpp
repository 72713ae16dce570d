/*
 * Maps host file state to Windows attribute words and writes them back. attributeWord builds a
 * word from a stat, the stored hidden and system bits and the name. openEntry takes a handle on
 * the entry itself, and setFileAttributes applies a word through that handle: write permission
 * bits stand for read-only, and user.DOSATTRIB holds hidden and system. openEntry comes first, and
 * its stat is the `before` that setFileAttributes needs.
 */
#include "HostAttributes.h"

#include "platform/Attributes.h"
#include "platform/WinNames.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/xattr.h>

namespace platform::wine {

namespace {

constexpr const char *kDosAttribName = "user.DOSATTRIB";
constexpr int kStoredBits = Attr::Hidden | Attr::System;
constexpr mode_t kAnyWrite = S_IWUSR | S_IWGRP | S_IWOTH;

} // namespace

int attributeWord(const struct stat &followed, std::optional<int> storedBits, std::u16string_view name)
{
    // A folder starts as Directory, a regular file as Archive, and anything else as
    // kSystemEntryWord.
    int word = S_ISDIR(followed.st_mode) ? Attr::Directory : S_ISREG(followed.st_mode) ? Attr::Archive : kSystemEntryWord;
    // Wine shows a dot name hidden whatever is stored (checked with Wine 8's attrib).
    word |= storedBits.value_or(0) | (isDotName(name) ? Attr::Hidden : 0);
    // Read-only only when owner, group and others all lack write; 0444 is read-only, 0644 is not.
    if ((followed.st_mode & kAnyWrite) == 0)
        word |= Attr::ReadOnly;
    return word;
}

UniqueFd openEntry(int folderFd, const char *hostName, struct stat &st)
{
    // O_NOFOLLOW with O_PATH opens a link itself, never its target.
    UniqueFd entry(::openat(folderFd, hostName, O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (entry.valid() && ::fstat(entry.get(), &st) != 0) {
        // Kept across the close, so the caller sees fstat's error.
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
    const std::string self = "/proc/self/fd/" + std::to_string(entry);
    // Read-only clears every write bit (0664 becomes 0444); otherwise only the owner's is added
    // (0444 becomes 0644).
    const mode_t mode = (attributes & Attr::ReadOnly) ? (before.st_mode & ~kAnyWrite) : (before.st_mode | S_IWUSR);
    // chmod runs only when the permission bits actually change.
    if ((mode & 07777) != (before.st_mode & 07777) && ::chmod(self.c_str(), mode & 07777) != 0)
        return errno;
    const int bits = attributes & kStoredBits;
    if (bits == 0) {
        // An absent attribute or a file system without xattrs already stores nothing.
        if (::removexattr(self.c_str(), kDosAttribName) != 0 && errno != ENODATA && errno != ENOTSUP)
            return errno;
    } else {
        char value[16];
        // Hex text with a 0x prefix, the form storedBitsOf parses.
        const int length = std::snprintf(value, sizeof value, "0x%x", unsigned(bits));
        if (::setxattr(self.c_str(), kDosAttribName, value, std::size_t(length), 0) != 0)
            return errno;
    }
    // `after` shows the mode as the change left it.
    if (::fstat(entry, &after) != 0)
        return errno;
    return 0;
}

} // namespace platform::wine
