#include "HostFolder.h"

#include "Attributes.h"
#include "WinNames.h"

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

namespace platform {

namespace {

constexpr const char *kDosAttribName = "user.DOSATTRIB";
constexpr qint8 kNothingStored = -2;

bool orderLess(const FolderEntry &a, const FolderEntry &b)
{
    return listingLessWithUpper(a.upper, a.name, b.upper, b.name);
}

FolderEntry entryNamed(QByteArray hostName)
{
    FolderEntry entry;
    entry.name = listedName(hostName);
    entry.upper = upperName(entry.name);
    entry.hostName = std::move(hostName);
    return entry;
}

EntryKind kindOfMode(mode_t mode)
{
    if (S_ISDIR(mode))
        return EntryKind::Folder;
    return S_ISREG(mode) ? EntryKind::File : EntryKind::Special;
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
    quint64 value;
    quint32 size;
    quint32 flags;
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
template<typename HostPath>
ssize_t readStoredWord(int folderFd, const QByteArray &hostName, HostPath hostPath, char *value, std::size_t size)
{
    if (!g_getxattratMissing.load(std::memory_order_relaxed)) {
        XattrArgs args{quint64(reinterpret_cast<quintptr>(value)), quint32(size), 0};
        const long got = ::syscall(kGetxattrat, folderFd, hostName.constData(), 0, kDosAttribName, &args, sizeof args);
        if (got >= 0 || nothingStored(errno))
            return ssize_t(got);
        if (errno == ENOSYS)
            g_getxattratMissing = true;
    }
    return ::getxattr(hostPath().constData(), kDosAttribName, value, size);
}

} // namespace

FileIdentity FileIdentity::of(const struct stat &st) noexcept
{
    return {quint64(st.st_dev),        quint64(st.st_ino),         qint64(st.st_size),
            qint64(st.st_mtim.tv_sec), qint64(st.st_mtim.tv_nsec), qint64(st.st_ctim.tv_sec),
            qint64(st.st_ctim.tv_nsec)};
}

// --- FolderReading ------------------------------------------------------------------------------

bool FolderReading::indexLess(int a, int b) const
{
    return orderLess(m_entries[std::size_t(a)], m_entries[std::size_t(b)]);
}

void FolderReading::add(FolderEntry entry)
{
    m_entries.push_back(std::move(entry));
    if (!m_ordered)
        return;
    const int index = int(m_entries.size() - 1);
    const auto less = [this](int a, int b) { return indexLess(a, b); };
    m_order.insert(std::upper_bound(m_order.begin(), m_order.end(), index, less), index);
}

const std::vector<int> &FolderReading::order() const
{
    if (!m_ordered) {
        m_order.resize(m_entries.size());
        for (std::size_t i = 0; i < m_entries.size(); ++i)
            m_order[i] = int(i);
        std::sort(m_order.begin(), m_order.end(), [this](int a, int b) { return indexLess(a, b); });
        m_ordered = true;
    }
    return m_order;
}

std::vector<int> FolderReading::withUpper(QStringView upper) const
{
    const std::vector<int> &sorted = order();
    const auto upperOf = [this](int index) { return QStringView(m_entries[std::size_t(index)].upper); };
    auto it = std::lower_bound(sorted.begin(), sorted.end(), upper, [&](int index, QStringView wanted) {
        return upperOf(index).compare(wanted, Qt::CaseSensitive) < 0;
    });
    std::vector<int> found;
    for (; it != sorted.end() && upperOf(*it) == upper; ++it) {
        if (!m_entries[std::size_t(*it)].removed)
            found.push_back(*it);
    }
    return found;
}

int FolderReading::withHostName(const QByteArray &hostName, const QString &upper) const
{
    for (const int index : withUpper(upper)) {
        if (m_entries[std::size_t(index)].hostName == hostName)
            return index;
    }
    return -1;
}

// --- HostFolder -----------------------------------------------------------------------------------

HostFolder::Stamp HostFolder::Stamp::of(const struct stat &st) noexcept
{
    return {qint64(st.st_mtim.tv_sec), qint64(st.st_mtim.tv_nsec), qint64(st.st_ctim.tv_sec), qint64(st.st_ctim.tv_nsec)};
}

HostFolder::HostFolder(UniqueFd fd, QByteArray hostPath, const struct stat &st)
    : m_fd(std::move(fd)), m_hostPath(std::move(hostPath)), m_identity{quint64(st.st_dev), quint64(st.st_ino)},
      m_readStamp(Stamp::of(st))
{
}

std::shared_ptr<HostFolder> HostFolder::opened(UniqueFd fd, QByteArray hostPath, int &error)
{
    struct stat st {};
    if (!fd.valid() || ::fstat(fd.get(), &st) != 0) {
        error = errno;
        return nullptr;
    }
    return std::shared_ptr<HostFolder>(new HostFolder(std::move(fd), std::move(hostPath), st));
}

std::shared_ptr<HostFolder> HostFolder::openHost(const QByteArray &hostPath, int &error)
{
    return opened(UniqueFd(::open(hostPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)), hostPath, error);
}

std::shared_ptr<HostFolder> HostFolder::openChild(const HostFolder &parent, const QByteArray &hostName, int &error)
{
    // Links to folders are followed, as Windows follows them.
    return opened(UniqueFd(::openat(parent.fd(), hostName.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)),
                  parent.childHostPath(hostName), error);
}

void HostFolder::release() noexcept
{
    m_fd = UniqueFd();
    m_reading.reset();
}

QByteArray HostFolder::childHostPath(const QByteArray &hostName) const
{
    QByteArray path;
    path.reserve(m_hostPath.size() + 1 + hostName.size());
    path.append(m_hostPath);
    if (!m_hostPath.endsWith('/'))
        path.append('/');
    return path.append(hostName);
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
        for (ssize_t offset = 0; offset < got;) {
            const auto *raw = reinterpret_cast<const struct dirent64 *>(buffer.data() + offset);
            offset += raw->d_reclen;
            if (isDotEntry(raw->d_name))
                continue;
            FolderEntry entry = entryNamed(QByteArray(raw->d_name));
            entry.direntType = raw->d_type;
            entry.isLink = raw->d_type == DT_LNK;
            reading->add(std::move(entry));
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

void HostFolder::afterAdding(const QByteArray &hostName, EntryKind kind)
{
    if (!m_reading)
        return;
    FolderEntry entry = entryNamed(hostName);
    entry.direntType = kind == EntryKind::Folder ? DT_DIR : DT_REG;
    entry.kind = kind;
    m_reading->add(std::move(entry));
    keepReadingAsOfNow();
}

void HostFolder::keepReadingAsOfNow()
{
    if (const auto now = stampNow())
        m_readStamp = *now;
    else
        m_reading.reset();
}

void HostFolder::afterRemoving(const QByteArray &hostName)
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
    struct stat st {};
    if (entry.direntType == DT_UNKNOWN) {
        if (::fstatat(m_fd.get(), entry.hostName.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            return entry.kind = EntryKind::Gone;
        if (!S_ISLNK(st.st_mode))
            return entry.kind = kindOfMode(st.st_mode);
        entry.isLink = true;
    }
    if (::fstatat(m_fd.get(), entry.hostName.constData(), &st, 0) == 0)
        return entry.kind = kindOfMode(st.st_mode);
    // The link, not its target, may be what vanished.
    struct stat link {};
    if (::fstatat(m_fd.get(), entry.hostName.constData(), &link, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(link.st_mode))
        return entry.kind = EntryKind::DanglingLink;
    return entry.kind = EntryKind::Gone;
}

std::optional<int> HostFolder::storedBitsOf(FolderEntry &entry, int &error) const
{
    error = 0;
    if (entry.storedBits == -1) {
        char value[65] = {};
        const ssize_t length = readStoredWord(m_fd.get(), entry.hostName, [&] { return childHostPath(entry.hostName); },
                                              value, sizeof value - 1);
        if (length < 0 && !nothingStored(errno)) {
            error = errno;
            return std::nullopt;
        }
        if (length < 0)
            entry.storedBits = kNothingStored;
        else if (length > 2 && value[0] == '0' && (value[1] == 'x' || value[1] == 'X'))
            entry.storedBits = qint8(int(std::strtoul(value + 2, nullptr, 16)) & (Attr::Hidden | Attr::System));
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

} // namespace platform
