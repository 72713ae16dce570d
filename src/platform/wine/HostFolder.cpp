#include "HostFolder.h"

#include "HostNames.h"

#include "platform/Attributes.h"
#include "platform/WinNames.h"

#include <algorithm>
#include <array>
#include <atomic>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace platform::wine {

namespace {

constexpr const char *kDosAttribName = "user.DOSATTRIB";
constexpr std::int8_t kNothingStored = -2;

bool orderLess(const FolderEntry &a, const FolderEntry &b)
{
    return listingLessWithUpper(a.upper, a.name, b.upper, b.name);
}

// An ASCII name, the usual case, is widened and upper-cased in one pass; false, with nothing
// promised of `name` and `upper`, at the first byte that is not ASCII.
bool widenAscii(std::string_view hostName, char16_t *name, char16_t *upper)
{
    for (const char c : hostName) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80)
            return false;
        *name++ = byte;
        *upper++ = (byte >= 'a' && byte <= 'z') ? char16_t(byte - ('a' - 'A')) : char16_t(byte);
    }
    return true;
}

EntryKind kindOfMode(mode_t mode)
{
    if (S_ISDIR(mode))
        return EntryKind::Folder;
    return S_ISREG(mode) ? EntryKind::File : EntryKind::Special;
}

// FUSE file systems without inode numbers of their own list every entry with this one; their stat
// gives another.
constexpr std::uint64_t kFuseUnknownInode = 0xFFFFFFFF;

std::uint64_t listedInode(std::uint64_t inode)
{
    return inode == kFuseUnknownInode ? 0 : inode;
}

bool isDotEntry(const char *name)
{
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// getxattrat (Linux 6.13): the stored word read relative to the folder's descriptor, without a walk
// of the whole path per entry. Older kernels lack it and the path is read instead. Its number is
// not in every system's headers; it is the same on every x86-64 kernel that has it.
#if defined(SYS_getxattrat)
constexpr long kGetxattrat = SYS_getxattrat;
#elif defined(__x86_64__)
constexpr long kGetxattrat = 464;
#else
constexpr long kGetxattrat = -1;
#endif

struct XattrArgs
{
    std::uint64_t value;
    std::uint32_t size;
    std::uint32_t flags;
};

std::atomic<bool> g_getxattratMissing{kGetxattrat < 0};

// What a failed read of the stored word means: nothing is stored, or the word could not be read.
bool nothingStored(int error)
{
    // ERANGE: a value longer than any attribute word (Samba's binary form, say) holds no word to read.
    return error == ENODATA || error == ENOTSUP || error == ERANGE;
}

// The stored word's length, or -1 with errno set. A call refused for any other reason than "nothing
// stored" (a seccomp profile answering EPERM, say) is made again by path, so that a hidden file
// never passes for an ordinary one because one way of asking was barred.
template <typename HostPath>
ssize_t readStoredWord(int folderFd, const char *hostName, HostPath hostPath, char *value, std::size_t size)
{
    if (!g_getxattratMissing.load(std::memory_order_relaxed)) {
        XattrArgs args{std::uint64_t(reinterpret_cast<std::uintptr_t>(value)), std::uint32_t(size), 0};
        const long got = ::syscall(kGetxattrat, folderFd, hostName, 0, kDosAttribName, &args, sizeof args);
        if (got >= 0 || nothingStored(errno))
            return ssize_t(got);
        if (errno == ENOSYS)
            g_getxattratMissing = true;
    }
    return ::getxattr(hostPath().c_str(), kDosAttribName, value, size);
}

} // namespace

FileIdentity FileIdentity::of(const struct stat &st) noexcept
{
    return {std::uint64_t(st.st_dev),        std::uint64_t(st.st_ino),         std::int64_t(st.st_size),
            std::int64_t(st.st_mtim.tv_sec), std::int64_t(st.st_mtim.tv_nsec), std::int64_t(st.st_ctim.tv_sec),
            std::int64_t(st.st_ctim.tv_nsec)};
}

// --- NameStorage ----------------------------------------------------------------------------------

void NameStorage::reserve(std::size_t units)
{
    if (units <= m_left)
        return;
    m_blocks.push_back(std::make_unique_for_overwrite<char16_t[]>(units));
    m_next = m_blocks.back().get();
    m_left = units;
}

char16_t *NameStorage::take(std::size_t units)
{
    reserve(units);
    char16_t *const taken = m_next;
    m_next += units;
    m_left -= units;
    return taken;
}

// --- FolderReading ------------------------------------------------------------------------------

bool FolderReading::indexLess(int a, int b) const
{
    return orderLess(m_entries[std::size_t(a)], m_entries[std::size_t(b)]);
}

void FolderReading::reserveNames(std::size_t count, std::size_t hostBytes)
{
    // Each entry takes its host name with a NUL, then its listed name and that name's upper-case
    // form, neither longer than the host name.
    m_names.reserve(hostBytes / 2 + count + 1 + 2 * hostBytes);
}

FolderEntry &FolderReading::add(std::string_view hostName, unsigned char direntType, std::uint64_t inode)
{
    const std::size_t length = hostName.size();
    auto *host = reinterpret_cast<char *>(m_names.take(NameStorage::unitsForBytes(length + 1)));
    std::memcpy(host, hostName.data(), length);
    host[length] = '\0';
    char16_t *const name = m_names.take(2 * length);
    char16_t *const upper = name + length;
    std::size_t units = length;
    if (!widenAscii(hostName, name, upper)) {
        units = listedNameInto(hostName, name);
        std::transform(name, name + units, upper, upperChar);
    }

    FolderEntry &entry = m_entries.emplace_back();
    entry.hostName = std::string_view(host, length);
    entry.name = std::u16string_view(name, units);
    entry.upper = std::u16string_view(upper, units);
    entry.inode = inode;
    entry.direntType = direntType;
    entry.isLink = direntType == DT_LNK;
    if (m_ordered) {
        const int index = int(m_entries.size() - 1);
        const auto less = [this](int a, int b) { return indexLess(a, b); };
        m_order.insert(std::upper_bound(m_order.begin(), m_order.end(), index, less), index);
    }
    return entry;
}

namespace {

// An entry as the sort sees it: the first eight code units of its upper-case form packed, so that
// most comparisons are two of integers. No name holds a NUL, so a shorter name's padding sorts
// first, as the name itself does.
struct SortKey
{
    std::uint64_t high = 0;
    std::uint64_t low = 0;
    int index = 0;
};

SortKey sortKeyOf(std::u16string_view upper, int index)
{
    SortKey key{0, 0, index};
    for (std::size_t i = 0; i < 8; ++i) {
        const std::uint64_t unit = i < upper.size() ? upper[i] : 0;
        (i < 4 ? key.high : key.low) |= unit << (16 * (3 - i % 4));
    }
    return key;
}

} // namespace

const std::vector<int> &FolderReading::order() const
{
    if (!m_ordered) {
        std::vector<SortKey> keys;
        keys.reserve(m_entries.size());
        for (std::size_t i = 0; i < m_entries.size(); ++i)
            keys.push_back(sortKeyOf(m_entries[i].upper, int(i)));
        std::sort(keys.begin(), keys.end(), [this](const SortKey &a, const SortKey &b) {
            if (a.high != b.high)
                return a.high < b.high;
            if (a.low != b.low)
                return a.low < b.low;
            return indexLess(a.index, b.index);
        });
        m_order.resize(keys.size());
        for (std::size_t i = 0; i < keys.size(); ++i)
            m_order[i] = keys[i].index;
        m_ordered = true;
    }
    return m_order;
}

std::span<const int> FolderReading::withUpper(std::u16string_view upper) const
{
    const std::vector<int> &sorted = order();
    const auto upperOf = [this](int index) { return m_entries[std::size_t(index)].upper; };
    const auto first = std::lower_bound(sorted.begin(), sorted.end(), upper,
                                        [&](int index, std::u16string_view wanted) { return upperOf(index) < wanted; });
    auto last = first;
    while (last != sorted.end() && upperOf(*last) == upper)
        ++last;
    return {first, last};
}

bool FolderReading::hasUpper(std::u16string_view upper) const
{
    const std::span<const int> found = withUpper(upper);
    return std::any_of(found.begin(), found.end(), [this](int index) { return !m_entries[std::size_t(index)].removed; });
}

int FolderReading::withHostName(std::string_view hostName, std::u16string_view upper) const
{
    for (const int index : withUpper(upper)) {
        const FolderEntry &entry = m_entries[std::size_t(index)];
        if (!entry.removed && entry.hostName == hostName)
            return index;
    }
    return -1;
}

// --- HostFolder -----------------------------------------------------------------------------------

HostFolder::Stamp HostFolder::Stamp::of(const struct stat &st) noexcept
{
    return {std::int64_t(st.st_mtim.tv_sec), std::int64_t(st.st_mtim.tv_nsec), std::int64_t(st.st_ctim.tv_sec),
            std::int64_t(st.st_ctim.tv_nsec)};
}

HostFolder::HostFolder(UniqueFd fd, std::string hostPath, const struct stat &st)
    : m_fd(std::move(fd)), m_hostPath(std::move(hostPath)),
      m_identity{std::uint64_t(st.st_dev), std::uint64_t(st.st_ino)}, m_readStamp(Stamp::of(st))
{
}

std::shared_ptr<HostFolder> HostFolder::opened(UniqueFd fd, std::string hostPath, int &error)
{
    struct stat st {};
    if (!fd.valid() || ::fstat(fd.get(), &st) != 0) {
        error = errno;
        return nullptr;
    }
    return std::shared_ptr<HostFolder>(new HostFolder(std::move(fd), std::move(hostPath), st));
}

std::shared_ptr<HostFolder> HostFolder::openHost(const std::string &hostPath, int &error)
{
    return opened(UniqueFd(::open(hostPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)), hostPath, error);
}

std::shared_ptr<HostFolder> HostFolder::openChild(const HostFolder &parent, std::string_view hostName, int &error)
{
    // Links to folders are followed, as Windows follows them.
    const std::string name(hostName);
    return opened(UniqueFd(::openat(parent.fd(), name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)),
                  parent.childHostPath(hostName), error);
}

void HostFolder::release() noexcept
{
    m_fd = UniqueFd();
    m_reading.reset();
}

std::string HostFolder::childHostPath(std::string_view hostName) const
{
    std::string path;
    path.reserve(m_hostPath.size() + 1 + hostName.size());
    path += m_hostPath;
    if (!m_hostPath.ends_with('/'))
        path += '/';
    path += hostName;
    return path;
}

std::optional<HostFolder::Stamp> HostFolder::stampNow() const
{
    struct stat st {};
    if (::fstat(m_fd.get(), &st) != 0)
        return std::nullopt;
    return Stamp::of(st);
}

int HostFolder::read()
{
    // A descriptor opened for this reading is at its start already.
    if (m_readBefore && ::lseek(m_fd.get(), 0, SEEK_SET) < 0)
        return errno;
    m_readBefore = true;
    auto reading = std::make_shared<FolderReading>();
    alignas(8) std::array<char, 32 * 1024> buffer;
    for (;;) {
        const ssize_t got = ::getdents64(m_fd.get(), buffer.data(), buffer.size());
        if (got < 0)
            return errno;
        if (got == 0)
            break;
        // The names of a batch share one block of storage, measured first.
        std::size_t count = 0;
        std::size_t bytes = 0;
        for (ssize_t offset = 0; offset < got;) {
            const auto *raw = reinterpret_cast<const struct dirent64 *>(buffer.data() + offset);
            offset += raw->d_reclen;
            ++count;
            bytes += std::strlen(raw->d_name);
        }
        reading->reserveNames(count, bytes);
        for (ssize_t offset = 0; offset < got;) {
            const auto *raw = reinterpret_cast<const struct dirent64 *>(buffer.data() + offset);
            offset += raw->d_reclen;
            if (!isDotEntry(raw->d_name))
                reading->add(raw->d_name, raw->d_type, listedInode(raw->d_ino));
        }
    }
    m_reading = std::move(reading);
    return 0;
}

std::shared_ptr<FolderReading> HostFolder::kept(int &error)
{
    if (!m_reading) {
        // The stamp taken when the folder was opened (or last checked) is from before this reading,
        // so a change made while reading shows as a change later.
        if (const int failure = read()) {
            error = failure;
            return nullptr;
        }
    }
    return m_reading;
}

std::shared_ptr<FolderReading> HostFolder::current(int &error, bool *fresh)
{
    if (fresh)
        *fresh = false;
    if (m_reading) {
        const auto now = stampNow();
        if (now && *now == m_readStamp)
            return m_reading;
        if (now)
            m_readStamp = *now;
        m_reading.reset();
    }
    if (fresh)
        *fresh = true;
    return kept(error);
}

void HostFolder::beforeChange()
{
    if (!m_reading)
        return;
    const auto now = stampNow();
    if (!now || *now != m_readStamp)
        m_reading.reset(); // changed by someone else: read it afresh when next asked
}

void HostFolder::afterAdding(std::string_view hostName, EntryKind kind)
{
    if (!m_reading)
        return;
    FolderEntry &entry = m_reading->add(hostName, kind == EntryKind::Folder ? DT_DIR : DT_REG, 0);
    entry.kind = kind;
    keepReadingAsOfNow();
}

void HostFolder::keepReadingAsOfNow()
{
    if (const auto now = stampNow())
        m_readStamp = *now;
    else
        m_reading.reset();
}

void HostFolder::afterRemoving(std::string_view hostName)
{
    if (!m_reading)
        return;
    const int index = m_reading->withHostName(hostName, upperName(listedName(hostName)));
    if (index >= 0)
        m_reading->entries()[std::size_t(index)].removed = true;
    keepReadingAsOfNow();
}

EntryKind HostFolder::kindOf(FolderEntry &entry) const
{
    if (entry.kind != EntryKind::Unknown)
        return entry.kind;
    switch (entry.direntType) {
    case DT_DIR:
        return entry.kind = EntryKind::Folder;
    case DT_REG:
        return entry.kind = EntryKind::File;
    case DT_LNK:
    case DT_UNKNOWN:
        break;
    default:
        return entry.kind = EntryKind::Special;
    }
    const char *const name = entry.hostName.data();
    struct stat st {};
    if (entry.direntType == DT_UNKNOWN) {
        if (::fstatat(m_fd.get(), name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            return entry.kind = EntryKind::Gone;
        if (!S_ISLNK(st.st_mode))
            return entry.kind = kindOfMode(st.st_mode);
        entry.isLink = true;
    }
    if (::fstatat(m_fd.get(), name, &st, 0) == 0)
        return entry.kind = kindOfMode(st.st_mode);
    // The link, not its target, may be what vanished.
    struct stat link {};
    if (::fstatat(m_fd.get(), name, &link, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(link.st_mode))
        return entry.kind = EntryKind::DanglingLink;
    return entry.kind = EntryKind::Gone;
}

std::optional<int> HostFolder::storedBitsOf(FolderEntry &entry, int &error) const
{
    error = 0;
    if (entry.storedBits == -1) {
        char value[65] = {};
        const ssize_t length = readStoredWord(m_fd.get(), entry.hostName.data(),
                                              [&] { return childHostPath(entry.hostName); }, value, sizeof value - 1);
        if (length < 0 && !nothingStored(errno)) {
            error = errno;
            return std::nullopt;
        }
        if (length < 0)
            entry.storedBits = kNothingStored;
        else if (length > 2 && value[0] == '0' && (value[1] == 'x' || value[1] == 'X'))
            entry.storedBits = std::int8_t(int(std::strtoul(value + 2, nullptr, 16)) & (Attr::Hidden | Attr::System));
        else
            entry.storedBits = 0; // Samba's text form only; anything else stores no bits
    }
    if (entry.storedBits == kNothingStored)
        return std::nullopt;
    return entry.storedBits;
}

bool HostFolder::listsEntry(FolderEntry &entry, int attributeFilter, int &error) const
{
    error = 0;
    const EntryKind kind = kindOf(entry);
    if (kind != EntryKind::File && !(kind == EntryKind::Folder && (attributeFilter & Attr::Directory)))
        return false;
    constexpr int both = Attr::Hidden | Attr::System;
    if ((attributeFilter & both) == both)
        return true;
    // In a listing a dot name is hidden whatever user.DOSATTRIB says, as Wine lists it.
    if (isDotName(entry.name) && !(attributeFilter & Attr::Hidden))
        return false;
    const int stored = storedBitsOf(entry, error).value_or(0);
    return error == 0 && (stored & both & ~attributeFilter) == 0;
}

} // namespace platform::wine
