#include "Win32FileSystem.h"

#include "FileIdentity.h"
#include "NtFile.h"
#include "SafeCopy.h"
#include "UniqueHandle.h"
#include "WideText.h"
#include "Win32Error.h"

#include "platform/Attributes.h"
#include "platform/FaultSeam.h"
#include "platform/PlatformError.h"
#include "platform/Wildcard.h"
#include "platform/WinNames.h"
#include "platform/WinPaths.h"

#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <optional>

namespace platform::win32 {

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// A run over a large tree must not hold a handle for every folder it passed.
constexpr std::size_t kMostKept = 512;
const std::u16string_view kChangedAfterListing = u"It changed after it was listed";
const std::u16string_view kNotARegularFile = u"Not a regular file";

// Whether a folder part names no folder: it is missing, is a file, or holds a name Windows refuses.
bool namesNoFolder(unsigned long error)
{
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_DIRECTORY
           || error == ERROR_INVALID_NAME || error == ERROR_BAD_PATHNAME;
}

// The attribute word a caller asks for, as Windows stores it: only read-only and archive can be
// asked for; hidden and system are cleared.
DWORD storedWord(int attributes)
{
    return DWORD(attributes & (Attr::ReadOnly | Attr::Archive));
}

// What an operation opens: an entry of an open folder, or a path.
struct Target
{
    HANDLE folder = INVALID_HANDLE_VALUE;
    std::u16string_view name;
    std::wstring native;

    [[nodiscard]] static Target inFolder(const FolderHandle &folder, std::u16string_view name)
    {
        return {folder.get(), name, {}};
    }
    [[nodiscard]] static Target atPath(const Win32Path &path) { return {INVALID_HANDLE_VALUE, {}, path.native()}; }
};

enum class Follow { Links, NotLinks };

// An open file with what GetFileInformationByHandle says of it.
struct OpenFile
{
    UniqueHandle handle;
    BY_HANDLE_FILE_INFORMATION info{};
    bool onDisk = true; // false for what Wine shows of a host's pipe or device
};

// Opens a target (a folder too, which the caller refuses where it must); `error` is 0 or why not.
OpenFile openTarget(const Target &target, ACCESS_MASK access, DWORD share, Follow follow, unsigned long &error)
{
    OpenFile file;
    if (target.folder != INVALID_HANDLE_VALUE) {
        long status = 0;
        file.handle = openInFolder(target.folder, target.name, access, share,
                                   follow == Follow::NotLinks ? FILE_OPEN_REPARSE_POINT : 0, status);
        error = status == 0 ? 0 : errorOfStatus(status);
    } else {
        const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (follow == Follow::NotLinks ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
        file.handle =
            UniqueHandle(::CreateFileW(target.native.c_str(), access, share, nullptr, OPEN_EXISTING, flags, nullptr));
        error = file.handle.valid() ? 0 : ::GetLastError();
    }
    if (error != 0)
        return file;
    file.onDisk = ::GetFileType(file.handle.get()) == FILE_TYPE_DISK;
    if (file.onDisk && !::GetFileInformationByHandle(file.handle.get(), &file.info)) {
        error = ::GetLastError();
        file.handle.reset();
    }
    return file;
}

// The same, a failure thrown; a folder is refused where a file is wanted, and so is anything that is
// no file on a disk (Wine shows a host's pipe as a file).
OpenFile openFile(const Target &target, ACCESS_MASK access, DWORD share, Follow follow, const ErrorContext &context)
{
    unsigned long error = 0;
    OpenFile file = openTarget(target, access, share, follow, error);
    if (error != 0)
        fail(context, error);
    if (!file.onDisk)
        context.fail(kNotARegularFile);
    if (file.info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        context.fail(EISDIR);
    return file;
}

// The bytes of an open file, for a TextFileReader; a failure names the file's Windows path ("read").
class HandleByteSource final : public ByteSource
{
public:
    HandleByteSource(UniqueHandle file, std::u16string_view windowsPath, std::uint64_t size)
        : m_file(std::move(file)), m_windowsPath(windowsPath), m_size(size)
    {
    }

    [[nodiscard]] std::size_t read(char *buffer, std::size_t size) override
    {
        DWORD got = 0;
        const DWORD want = DWORD(std::min<std::size_t>(size, 1u << 30));
        if (!::ReadFile(m_file.get(), buffer, want, &got, nullptr))
            failLast({Operation::Read, m_windowsPath});
        return got;
    }
    void rewind() override
    {
        LARGE_INTEGER start{};
        if (!::SetFilePointerEx(m_file.get(), start, nullptr, FILE_BEGIN))
            failLast({Operation::Read, m_windowsPath});
    }
    [[nodiscard]] std::uint64_t sizeHint() const override { return m_size; }

private:
    UniqueHandle m_file;
    std::u16string m_windowsPath;
    std::uint64_t m_size;
};

TextFileReader readerOf(OpenFile file, std::u16string_view windowsPath)
{
    const std::uint64_t size = std::uint64_t(sizeOf(file.info.nFileSizeHigh, file.info.nFileSizeLow));
    auto source = std::make_unique<HandleByteSource>(std::move(file.handle), windowsPath, size);
    return TextFileReader(std::move(source), std::u16string(windowsPath));
}

// A path to act on: a name no program reaches by that path is missing (see Win32Path::reachable).
Win32Path reachablePath(std::u16string_view windowsPath, const ErrorContext &context)
{
    Win32Path path = parsePath(windowsPath, context);
    if (!path.reachable())
        context.fail(ENOENT);
    return path;
}

// The folder part of a pattern: everything up to its last separator, or the drive ("C:*.GAU").
std::u16string_view folderTextOf(std::u16string_view pattern)
{
    const std::size_t separator = pattern.find_last_of(u"\\/");
    if (separator != std::u16string_view::npos)
        return pattern.substr(0, separator + 1);
    return (pattern.size() >= 2 && pattern[1] == u':') ? pattern.substr(0, 2) : std::u16string_view();
}

} // namespace

// --- what a listed file carries ---------------------------------------------------------------------

struct Win32ListedFile final : ListedFile::State
{
    Win32ListedFile(std::u16string_view folderText, const ListedEntry &listed, std::shared_ptr<FolderHandle> held,
                    std::shared_ptr<const bool> runEnded)
        : State(folderText, listed.name, held->identity()), entry(listed), folder(std::move(held)),
          ended(std::move(runEnded))
    {
    }

    ListedEntry entry;                   // as the listing showed it
    std::shared_ptr<FolderHandle> folder; // released when the run that listed it ends, which ends its use
    std::shared_ptr<const bool> ended;   // whether the run that listed it has ended; null outside a run
    // What the name leads to (a link's target), and the entry itself, as measured or copied; unset
    // until then, and then the listing itself is what the file must still be.
    std::optional<FileIdentity> content;
    std::optional<FileIdentity> own;
    bool copied = false;
    // Read-only lifted for this name alone: the file has other names, which keep it (see deleteThrough).
    bool readOnlyLifted = false;
    // Why Win32 cannot open the file, learnt when it was measured (its length then came from the
    // listing): a name Windows forbids, or what is no file on a disk (both only under Wine).
    std::u16string_view unusable;

    // Whether the file now open is the one listed: the same file as measured or copied, or, before
    // that, just as the listing showed it (which for a link was the link itself).
    void check(const BY_HANDLE_FILE_INFORMATION &info, Follow follow, const ErrorContext &context) const
    {
        const std::optional<FileIdentity> &known = follow == Follow::Links ? content : own;
        if (known) {
            if (!known->sameFile(identityOf(info)))
                context.fail(kChangedAfterListing);
            return;
        }
        if (follow == Follow::Links && entry.isLink())
            return;
        if (sizeOf(info.nFileSizeHigh, info.nFileSizeLow) != entry.size
            || fileTimeValue(info.ftLastWriteTime) != entry.written || fileTimeValue(info.ftCreationTime) != entry.created)
            context.fail(kChangedAfterListing);
    }
};

// --- the directory search ---------------------------------------------------------------------------

// One directory search. The folder is opened when it starts, so that one that cannot be opened fails
// there; its entries are read (or taken from this run's reading) when the first name past the dot
// entries is asked for. Many searches only want to know whether a folder yields anything, and "."
// answers that without reading it.
class Win32FileSystem::Search
{
public:
    Search(const Win32FileSystem &fs, std::u16string_view pattern, int attributeFilter)
        : m_fs(fs), m_filter(attributeFilter), m_folderText(folderTextOf(pattern))
    {
        const ErrorContext context{Operation::List, m_folderText.empty() ? pattern : std::u16string_view(m_folderText)};
        checkFault(FileOp::List, context);
        const Win32Path path = parsePath(m_folderText, context);
        m_folder = fs.folderAt(path, context);
        if (!m_folder)
            return; // a folder that does not exist lists nothing
        std::u16string_view mask = pattern.substr(m_folderText.size());
        m_upperMask = upperName(mask.empty() ? std::u16string_view(u"*") : mask);
        if (!path.names.empty() && (m_filter & Attr::Directory)) {
            for (const std::u16string_view dot : {std::u16string_view(u"."), std::u16string_view(u"..")}) {
                if (wildcardMatchUpper(m_upperMask, dot))
                    m_dots.push_back(dot);
            }
        }
    }

    std::u16string next()
    {
        m_current = -1;
        if (m_nextDot < m_dots.size())
            return std::u16string(m_dots[m_nextDot++]);
        if (!m_folder)
            return {};
        if (!m_listing)
            m_listing = m_fs.listingOf(m_folder, {Operation::List, m_folderText});
        while (m_nextEntry < m_listing->entries.size()) {
            const ListedEntry &entry = m_listing->entries[m_nextEntry++];
            if (wildcardMatchUpper(m_upperMask, entry.upper) && listsEntry(entry, m_filter)) {
                m_current = int(m_nextEntry - 1);
                return entry.name;
            }
        }
        // Done: the folder is held no longer for the search's sake.
        m_folder.reset();
        return {};
    }

    [[nodiscard]] const ListedEntry *current() const
    {
        return m_current < 0 ? nullptr : &m_listing->entries[std::size_t(m_current)];
    }
    [[nodiscard]] const std::shared_ptr<FolderHandle> &folder() const noexcept { return m_folder; }
    [[nodiscard]] const std::u16string &folderText() const noexcept { return m_folderText; }

private:
    const Win32FileSystem &m_fs;
    int m_filter = 0;
    std::u16string m_folderText;
    std::u16string m_upperMask;
    std::shared_ptr<FolderHandle> m_folder;
    std::shared_ptr<FolderListing> m_listing; // the reading when the search read it
    std::vector<std::u16string_view> m_dots;
    std::size_t m_nextDot = 0;
    std::size_t m_nextEntry = 0;
    int m_current = -1;
};

// --- the file system --------------------------------------------------------------------------------

Win32FileSystem::Win32FileSystem()
{
    ::SetErrorMode(::SetErrorMode(0) | SEM_FAILCRITICALERRORS);
}

Win32FileSystem::~Win32FileSystem() = default;

void Win32FileSystem::beginRun()
{
    if (m_runDepth++ == 0)
        m_runEnded = std::make_shared<bool>(false);
}

void Win32FileSystem::endRun()
{
    if (--m_runDepth > 0)
        return;
    // The run's folders go, the ones its listed files and its search refer to included: a later
    // run lists afresh, and the files this one listed are acted on no more.
    *m_runEnded = true;
    m_runEnded.reset();
    m_search.reset();
    for (const std::weak_ptr<FolderHandle> &opened : m_runFolders) {
        if (const std::shared_ptr<FolderHandle> folder = opened.lock())
            folder->release();
    }
    m_runFolders.clear();
    m_kept.clear();
}

std::shared_ptr<FolderHandle> Win32FileSystem::folderAt(const Win32Path &path, const ErrorContext &context) const
{
    if (!path.reachable())
        return nullptr;
    const std::u16string key = upperName(path.windows());
    if (m_runDepth > 0) {
        if (const auto kept = m_kept.find(key); kept != m_kept.end()) {
            kept->second.lastUse = ++m_clock;
            return kept->second.folder;
        }
    }
    unsigned long error = 0;
    std::shared_ptr<FolderHandle> folder =
        FolderHandle::open(path, m_runDepth > 0 ? FolderHandle::Pin::ForARun : FolderHandle::Pin::No, error);
    if (!folder) {
        if (namesNoFolder(error))
            return nullptr;
        fail(context, error);
    }
    if (m_runDepth > 0) {
        if (m_kept.size() >= kMostKept) {
            // Drop the older half; what is still in use elsewhere stays open there.
            std::vector<std::uint64_t> uses;
            uses.reserve(m_kept.size());
            for (const auto &[name, kept] : m_kept)
                uses.push_back(kept.lastUse);
            std::nth_element(uses.begin(), uses.begin() + std::ptrdiff_t(uses.size() / 2), uses.end());
            const std::uint64_t median = uses[uses.size() / 2];
            std::erase_if(m_kept, [median](const auto &item) { return item.second.lastUse <= median; });
            std::erase_if(m_runFolders, [](const std::weak_ptr<FolderHandle> &opened) { return opened.expired(); });
        }
        m_kept[key] = {folder, nullptr, nullptr, ++m_clock};
        m_runFolders.push_back(folder);
    }
    return folder;
}

std::shared_ptr<FolderHandle> Win32FileSystem::requireFolder(const Win32Path &path, const ErrorContext &context) const
{
    std::shared_ptr<FolderHandle> folder = folderAt(path, context);
    if (folder)
        return folder;
    const bool something = path.reachable() && ::GetFileAttributesW(path.native().c_str()) != INVALID_FILE_ATTRIBUTES;
    context.fail(something ? ENOTDIR : ENOENT);
}

Win32FileSystem::Kept *Win32FileSystem::keptFor(const std::shared_ptr<FolderHandle> &folder) const
{
    if (m_runDepth == 0)
        return nullptr;
    const auto found = m_kept.find(upperName(folder->path().windows()));
    return found != m_kept.end() && found->second.folder == folder ? &found->second : nullptr;
}

std::shared_ptr<FolderListing> Win32FileSystem::listingOf(const std::shared_ptr<FolderHandle> &folder,
                                                          const ErrorContext &context) const
{
    Kept *kept = keptFor(folder);
    if (kept && kept->listing)
        return kept->listing;
    unsigned long error = 0;
    std::shared_ptr<FolderListing> listing = readListing(*folder, error);
    if (!listing)
        fail(context, error);
    if (kept)
        kept->listing = listing;
    return listing;
}

void Win32FileSystem::changed(const FolderHandle &folder) const
{
    if (const auto found = m_kept.find(upperName(folder.path().windows())); found != m_kept.end()) {
        found->second.listing.reset();
        found->second.taken.reset();
    }
}

Win32ListedFile &Win32FileSystem::stateOf(const ListedFile &file, const ErrorContext &context)
{
    // Only a file this backend listed carries what it needs to act on that very file.
    auto *state = dynamic_cast<Win32ListedFile *>(file.state());
    if (!state)
        context.fail(u"It was not listed by this file system");
    if (state->ended && *state->ended)
        context.fail(u"The run that listed it has ended");
    return *state;
}

// --- drives -----------------------------------------------------------------------------------------

std::vector<DriveEntry> Win32FileSystem::driveList() const
{
    // "A:\", "C:\", ... one after the other, each ended by a NUL, the list by another.
    std::wstring roots(4 * 26 + 1, L'\0');
    const DWORD length = ::GetLogicalDriveStringsW(DWORD(roots.size()), roots.data());
    roots.resize(length <= roots.size() ? length : 0);
    std::vector<DriveEntry> list;
    for (std::size_t start = 0; start < roots.size();) {
        const std::wstring root(roots.c_str() + start);
        start += root.size() + 1;
        if (root.size() < 2 || root[1] != L':')
            continue;
        wchar_t label[MAX_PATH + 1] = {};
        // Critical errors are off: a drive without a medium fails at once rather than asking.
        const bool ready = ::GetVolumeInformationW(root.c_str(), label, MAX_PATH + 1, nullptr, nullptr, nullptr, nullptr, 0);
        list.push_back({upperDriveLetter(char16_t(root[0])), ready ? fromWide(label) : std::u16string(), ready});
    }
    std::sort(list.begin(), list.end(), [](const DriveEntry &a, const DriveEntry &b) { return a.letter < b.letter; });
    return list;
}

char16_t Win32FileSystem::currentDrive() const
{
    return win32::currentDrive();
}

std::u16string Win32FileSystem::currentFolder(char16_t letter) const
{
    return win32::currentFolder(letter);
}

// --- the directory search ---------------------------------------------------------------------------

std::u16string Win32FileSystem::findFirst(std::u16string_view pattern, int attributeFilter)
{
    m_search.reset();
    m_search = std::make_unique<Search>(*this, pattern, attributeFilter);
    return m_search->next();
}

std::u16string Win32FileSystem::findNext()
{
    return m_search ? m_search->next() : std::u16string();
}

ListedFile Win32FileSystem::foundFile() const
{
    const ListedEntry *entry = m_search ? m_search->current() : nullptr;
    if (!entry)
        return {};
    return ListedFile(
        std::make_shared<Win32ListedFile>(m_search->folderText(), *entry, m_search->folder(), m_runEnded));
}

bool Win32FileSystem::foundIsFolder() const
{
    const ListedEntry *entry = m_search ? m_search->current() : nullptr;
    return entry && entry->isFolder();
}

// --- attributes -------------------------------------------------------------------------------------

int Win32FileSystem::attributes(std::u16string_view windowsPath)
{
    const ErrorContext context{Operation::ReadAttributes, windowsPath};
    checkFault(FileOp::ReadAttributes, context);
    const Win32Path path = reachablePath(windowsPath, context);
    const DWORD attributes = ::GetFileAttributesW(path.native().c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        failLast(context);
    if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return attributeWord(attributes);
    // A link shows what it leads to; one whose target is gone counts as a system file.
    unsigned long error = 0;
    const OpenFile target = openTarget(Target::atPath(path), FILE_READ_ATTRIBUTES, kShareAll, Follow::Links, error);
    if (error != 0)
        return Attr::System;
    return attributeWord(target.info.dwFileAttributes);
}

int Win32FileSystem::attributes(const ListedFile &file)
{
    const ErrorContext context{Operation::ReadAttributes, file.windowsPath()};
    checkFault(FileOp::ReadAttributes, context);
    Win32ListedFile &state = stateOf(file, context);
    if (!state.unusable.empty())
        return attributeWord(state.entry.attributes);
    const std::shared_ptr<FolderHandle> folder = state.folder;
    unsigned long error = 0;
    const OpenFile opened =
        openTarget(Target::inFolder(*folder, state.entry.name), FILE_READ_ATTRIBUTES, kShareAll, Follow::Links, error);
    if (error != 0)
        fail(context, error);
    if (opened.onDisk)
        state.check(opened.info, Follow::Links, context);
    const int word = attributeWord(opened.onDisk ? opened.info.dwFileAttributes : state.entry.attributes);
    return state.readOnlyLifted ? word & ~Attr::ReadOnly : word;
}

void Win32FileSystem::setAttributes(std::u16string_view windowsPath, int attributes)
{
    const ErrorContext context{Operation::SetAttributes, windowsPath};
    checkFault(FileOp::SetAttributes, context);
    const Win32Path path = reachablePath(windowsPath, context);
    const std::wstring native = path.native();
    const DWORD now = ::GetFileAttributesW(native.c_str());
    if (now == INVALID_FILE_ATTRIBUTES)
        failLast(context);
    if (now & FILE_ATTRIBUTE_REPARSE_POINT)
        return; // a link is left as it is
    const DWORD word = storedWord(attributes);
    if (!::SetFileAttributesW(native.c_str(), word == 0 ? FILE_ATTRIBUTE_NORMAL : word))
        failLast(context);
}

void Win32FileSystem::setAttributes(const ListedFile &file, int attributes)
{
    const ErrorContext context{Operation::SetAttributes, file.windowsPath()};
    checkFault(FileOp::SetAttributes, context);
    Win32ListedFile &state = stateOf(file, context);
    if (!state.unusable.empty())
        context.fail(state.unusable);
    const std::shared_ptr<FolderHandle> folder = state.folder;
    // The change goes through the handle whose file was checked: read-only is cleared on it alone.
    const OpenFile opened = openFile(Target::inFolder(*folder, state.entry.name),
                                     FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES, kShareAll, Follow::NotLinks, context);
    state.check(opened.info, Follow::NotLinks, context);
    if (opened.info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
        return; // a link is left as it is
    // Attributes belong to the file, not to a name: a file with other names keeps them all, and
    // read-only is lifted for this name alone, for its delete (see deleteThrough).
    if (opened.info.nNumberOfLinks > 1) {
        state.readOnlyLifted = !(attributes & Attr::ReadOnly);
        return;
    }
    if (const long status = setAttributeWord(opened.handle.get(), storedWord(attributes)))
        fail(context, errorOfStatus(status));
}

// --- length -----------------------------------------------------------------------------------------

std::int64_t Win32FileSystem::measure(Win32ListedFile &file, const ErrorContext &context)
{
    if (file.entry.isFolder())
        context.fail(EISDIR);
    // Wine shows names no Win32 call can take, and a host's pipe as a file: such a file keeps the
    // length its listing gave, and is never copied or deleted.
    if (!isWin32Name(file.entry.name)) {
        file.unusable = u"Invalid name";
        return file.entry.size;
    }
    const std::shared_ptr<FolderHandle> folder = file.folder;
    const Target target = Target::inFolder(*folder, file.entry.name);
    unsigned long error = 0;
    const OpenFile content = openTarget(target, FILE_READ_ATTRIBUTES, kShareAll, Follow::Links, error);
    if (error != 0)
        fail(context, error);
    if (!content.onDisk) {
        file.unusable = kNotARegularFile;
        return file.entry.size;
    }
    if (content.info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        context.fail(EISDIR);
    file.check(content.info, Follow::Links, context);
    const FileIdentity identity = identityOf(content.info);
    if (file.entry.isLink()) {
        const OpenFile own = openFile(target, FILE_READ_ATTRIBUTES, kShareAll, Follow::NotLinks, context);
        file.check(own.info, Follow::NotLinks, context);
        file.own = identityOf(own.info);
    } else {
        file.own = identity;
    }
    file.content = identity;
    file.unusable = {};
    return identity.size;
}

std::int64_t Win32FileSystem::fileLength(std::u16string_view windowsPath)
{
    const ErrorContext context{Operation::Length, windowsPath};
    checkFault(FileOp::Length, context);
    const Win32Path path = reachablePath(windowsPath, context);
    const OpenFile file = openFile(Target::atPath(path), FILE_READ_ATTRIBUTES, kShareAll, Follow::Links, context);
    return sizeOf(file.info.nFileSizeHigh, file.info.nFileSizeLow);
}

std::int64_t Win32FileSystem::fileLength(const ListedFile &file)
{
    const ErrorContext context{Operation::Length, file.windowsPath()};
    checkFault(FileOp::Length, context);
    return measure(stateOf(file, context), context);
}

// --- copy -------------------------------------------------------------------------------------------

struct Win32FileSystem::CopySource
{
    OpenFile file;
};

Win32FileSystem::CopySource Win32FileSystem::openCopySource(Win32ListedFile &source) const
{
    const ErrorContext from{Operation::Copy, source.windowsPath()};
    if (!source.unusable.empty())
        from.fail(source.unusable);
    const std::shared_ptr<FolderHandle> folder = source.folder;
    // Nobody writes to the file while it is copied: it is shared for reading only.
    CopySource open{openFile(Target::inFolder(*folder, source.entry.name), GENERIC_READ, FILE_SHARE_READ,
                             Follow::Links, from)};
    source.check(open.file.info, Follow::Links, from);
    if (source.content && identityOf(open.file.info) != *source.content)
        from.fail(u"It changed after it was checked");
    return open;
}

void Win32FileSystem::writeCopy(HANDLE source, const BY_HANDLE_FILE_INFORMATION &info, const ErrorContext &from,
                                const Win32Path &folderPath, std::u16string_view name, const ErrorContext &to)
{
    const std::shared_ptr<FolderHandle> folder = folderAt(folderPath, to);
    if (!folder)
        to.fail(ENOENT);
    if (!isReachableName(name))
        to.fail(u"Invalid name");
    // Any name equal in upper case counts as taken, as the Wine build counts it. The folder is read
    // once in a run, so that a run of copies into it stays linear: a name taken by another program
    // after that reading is still never replaced, since the move fails on any name equal in case.
    Kept *kept = keptFor(folder);
    std::shared_ptr<std::unordered_set<std::u16string>> taken = kept ? kept->taken : nullptr;
    if (!taken) {
        unsigned long error = 0;
        const std::shared_ptr<FolderListing> now = readListing(*folder, error);
        if (!now)
            fail(to, error);
        taken = std::make_shared<std::unordered_set<std::u16string>>();
        for (const ListedEntry &entry : now->entries)
            taken->insert(entry.upper);
        if (kept)
            kept->taken = taken;
    }
    std::u16string upper = upperName(name);
    if (taken->contains(upper))
        to.fail(EEXIST);
    if (kept)
        kept->listing.reset();
    SafeCopy(source, identityOf(info), info.dwFileAttributes, from, *folder, std::u16string(name), to).run();
    taken->insert(std::move(upper));
}

void Win32FileSystem::copied(Win32ListedFile &source, const BY_HANDLE_FILE_INFORMATION &info)
{
    const FileIdentity identity = identityOf(info);
    source.content = identity;
    if (!source.entry.isLink())
        source.own = identity;
    source.copied = true;
}

void Win32FileSystem::writeCopyTo(HANDLE source, const BY_HANDLE_FILE_INFORMATION &info, const ErrorContext &from,
                                  std::u16string_view destinationWindowsPath)
{
    const ErrorContext to{Operation::Copy, destinationWindowsPath};
    checkFault(FileOp::CopyWrite, to);
    Win32Path destination = parsePath(destinationWindowsPath, to);
    if (destination.names.empty())
        to.fail(EISDIR);
    const std::u16string name = std::move(destination.names.back());
    destination.names.pop_back();
    writeCopy(source, info, from, destination, name, to);
}

void Win32FileSystem::copyFile(std::u16string_view sourceWindowsPath, std::u16string_view destinationWindowsPath)
{
    const ErrorContext from{Operation::Copy, sourceWindowsPath};
    checkFault(FileOp::CopyRead, from);
    const Win32Path path = reachablePath(sourceWindowsPath, from);
    const OpenFile file = openFile(Target::atPath(path), GENERIC_READ, FILE_SHARE_READ, Follow::Links, from);
    writeCopyTo(file.handle.get(), file.info, from, destinationWindowsPath);
}

void Win32FileSystem::copyFile(const ListedFile &source, std::u16string_view destinationWindowsPath)
{
    const ErrorContext from{Operation::Copy, source.windowsPath()};
    checkFault(FileOp::CopyRead, from);
    Win32ListedFile &state = stateOf(source, from);
    const CopySource open = openCopySource(state);
    writeCopyTo(open.file.handle.get(), open.file.info, from, destinationWindowsPath);
    copied(state, open.file.info);
}

void Win32FileSystem::copyInto(const ListedFile &source, std::u16string_view destinationWindowsFolder,
                               CopyName naming)
{
    const ErrorContext from{Operation::Copy, source.windowsPath()};
    checkFault(FileOp::CopyRead, from);
    Win32ListedFile &state = stateOf(source, from);
    const CopySource open = openCopySource(state);
    // Windows' names are UTF-16 already: the copy's name is the listed name's own code units. The
    // folder is resolved on its own, so no name of the source's can lead the copy out of it.
    const std::u16string name = copyShownName(source, naming);
    const std::u16string destination = withTrailingBackslash(destinationWindowsFolder) + name;
    const ErrorContext to{Operation::Copy, destination};
    checkFault(FileOp::CopyWrite, to);
    writeCopy(open.file.handle.get(), open.file.info, from, parsePath(destinationWindowsFolder, to), name, to);
    copied(state, open.file.info);
}

// --- delete -----------------------------------------------------------------------------------------

namespace {

// Marks the open file deleted; it goes when the handle closes. As on Windows, a read-only file is
// refused until its attribute is cleared, unless read-only was lifted for this name alone: then the
// file, which has other names, is writable only while the mark is set, all through this handle.
void deleteThrough(const OpenFile &file, bool readOnlyLifted, const ErrorContext &context)
{
    const DWORD attributes = file.info.dwFileAttributes;
    const bool readOnly = attributes & FILE_ATTRIBUTE_READONLY;
    if (readOnly && !readOnlyLifted)
        context.fail(EACCES);
    if (readOnly) {
        if (const long status = setAttributeWord(file.handle.get(), attributes & ~FILE_ATTRIBUTE_READONLY))
            fail(context, errorOfStatus(status));
    }
    const long status = setDeleteOnClose(file.handle.get(), true);
    if (readOnly)
        (void)setAttributeWord(file.handle.get(), attributes);
    if (status != 0)
        fail(context, status == kStatusCannotDelete ? ERROR_ACCESS_DENIED : errorOfStatus(status));
}

constexpr ACCESS_MASK kDeleteAccess = DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES;

} // namespace

void Win32FileSystem::removeListed(Win32ListedFile &file, const ErrorContext &context)
{
    if (!file.unusable.empty())
        context.fail(file.unusable);
    const std::shared_ptr<FolderHandle> folder = file.folder;
    // The link itself, never its target; the delete goes through this handle, so no other file can
    // take the name between the check and the delete.
    const OpenFile opened =
        openFile(Target::inFolder(*folder, file.entry.name), kDeleteAccess, kShareAll, Follow::NotLinks, context);
    file.check(opened.info, Follow::NotLinks, context);
    if (file.own && identityOf(opened.info) != *file.own)
        context.fail(file.copied ? u"It changed after its backup copy was made" : u"It changed after it was checked");
    deleteThrough(opened, file.readOnlyLifted, context);
    changed(*folder);
}

void Win32FileSystem::deleteFile(std::u16string_view windowsPath)
{
    const ErrorContext context{Operation::Delete, windowsPath};
    checkFault(FileOp::Delete, context);
    const Win32Path path = reachablePath(windowsPath, context);
    const OpenFile opened = openFile(Target::atPath(path), kDeleteAccess, kShareAll, Follow::NotLinks, context);
    deleteThrough(opened, false, context);
}

void Win32FileSystem::deleteFile(const ListedFile &file)
{
    const ErrorContext context{Operation::Delete, file.windowsPath()};
    checkFault(FileOp::Delete, context);
    removeListed(stateOf(file, context), context);
}

// --- text -------------------------------------------------------------------------------------------

TextFileReader Win32FileSystem::openText(std::u16string_view windowsPath)
{
    const ErrorContext context{Operation::Open, windowsPath};
    checkFault(FileOp::OpenText, context);
    const Win32Path path = reachablePath(windowsPath, context);
    return readerOf(openFile(Target::atPath(path), GENERIC_READ, kShareAll, Follow::Links, context), windowsPath);
}

TextFileReader Win32FileSystem::openText(const ListedFile &file)
{
    const ErrorContext context{Operation::Open, file.windowsPath()};
    checkFault(FileOp::OpenText, context);
    Win32ListedFile &state = stateOf(file, context);
    if (!isWin32Name(state.entry.name))
        context.fail(u"Invalid name");
    const std::shared_ptr<FolderHandle> folder = state.folder;
    OpenFile opened = openFile(Target::inFolder(*folder, state.entry.name), GENERIC_READ, kShareAll, Follow::Links,
                               context);
    state.check(opened.info, Follow::Links, context);
    return readerOf(std::move(opened), file.windowsPath());
}

// --- folders ----------------------------------------------------------------------------------------

bool Win32FileSystem::exists(std::u16string_view windowsPath)
{
    const ErrorContext context{Operation::Open, windowsPath};
    const Win32Path path = parsePath(windowsPath, context);
    if (path.names.empty())
        return true;
    return path.reachable() && ::GetFileAttributesW(path.native().c_str()) != INVALID_FILE_ATTRIBUTES;
}

FolderIdentity Win32FileSystem::folderIdentity(std::u16string_view windowsFolder)
{
    const ErrorContext context{Operation::ReadAttributes, windowsFolder};
    checkFault(FileOp::ReadAttributes, context);
    return requireFolder(parsePath(windowsFolder, context), context)->identity();
}

std::vector<std::u16string> Win32FileSystem::danglingLinks(std::u16string_view windowsFolder)
{
    const ErrorContext context{Operation::List, windowsFolder};
    checkFault(FileOp::List, context);
    const std::shared_ptr<FolderListing> listing =
        listingOf(requireFolder(parsePath(windowsFolder, context), context), context);
    std::vector<std::u16string> names;
    for (const ListedEntry &entry : listing->entries) {
        if (entry.dangling)
            names.push_back(entry.name);
    }
    return names;
}

std::vector<std::u16string> Win32FileSystem::allNames(std::u16string_view windowsFolder)
{
    const ErrorContext context{Operation::List, windowsFolder};
    checkFault(FileOp::List, context);
    const std::shared_ptr<FolderHandle> folder = requireFolder(parsePath(windowsFolder, context), context);
    // Read now, whatever a run kept: every name it holds, what no listing shows included.
    unsigned long error = 0;
    const std::shared_ptr<FolderListing> listing = readListing(*folder, error);
    if (!listing)
        fail(context, error);
    std::vector<std::u16string> names;
    names.reserve(listing->entries.size());
    for (const ListedEntry &entry : listing->entries)
        names.push_back(entry.name);
    return names;
}

std::u16string Win32FileSystem::canonicalFolder(std::u16string_view windowsFolder) const
{
    const ErrorContext context{Operation::Open, windowsFolder};
    checkFault(FileOp::List, context);
    Win32Path path = reachablePath(windowsFolder, context);
    // Each name as the folder above it stores it.
    for (std::size_t depth = 0; depth < path.names.size(); ++depth) {
        std::wstring pattern = path.native(depth);
        if (!pattern.ends_with(L'\\'))
            pattern += L'\\';
        pattern += wide(path.names[depth]);
        WIN32_FIND_DATAW found{};
        const HANDLE search = ::FindFirstFileW(pattern.c_str(), &found);
        if (search == INVALID_HANDLE_VALUE) {
            const unsigned long error = ::GetLastError();
            fail(context, error == ERROR_FILE_NOT_FOUND ? ERROR_PATH_NOT_FOUND : error);
        }
        ::FindClose(search);
        path.names[depth] = fromWide(found.cFileName);
    }
    (void)requireFolder(path, context);
    return path.windows();
}

std::vector<std::u16string> Win32FileSystem::subfolders(std::u16string_view windowsFolder) const
{
    const ErrorContext context{Operation::List, windowsFolder};
    checkFault(FileOp::List, context);
    const std::shared_ptr<FolderListing> listing =
        listingOf(requireFolder(parsePath(windowsFolder, context), context), context);
    std::vector<std::u16string> names;
    for (const ListedEntry &entry : listing->entries) {
        if (entry.isFolder() && listsEntry(entry, Attr::Directory))
            names.push_back(entry.name);
    }
    return names;
}

} // namespace platform::win32
