/*
 * Serves Windows-style file operations from the host folders of a Wine prefix. Windows paths go
 * through a `PathResolver` built on the drive map, and the work is done by name relative to open
 * folder descriptors. Most operations come in two forms: one by Windows path, resolved afresh, and
 * one by a `ListedFile` from the directory search. Its `ListedFileState` keeps the found entry,
 * the inode seen when listed and the identities seen when measured or copied. Before changing or
 * reading a file, each operation checks that these still match, so an entry replaced in between is
 * refused. Path-based and copy operations hold an `OperationEnd`, so the resolver ends the
 * operation on every exit, thrown or not.
 */
#include "PrefixFileSystem.h"

#include "DirSearch.h"
#include "HostAttributes.h"
#include "HostFiles.h"
#include "HostNames.h"
#include "SafeCopy.h"

#include "platform/Attributes.h"
#include "platform/FaultSeam.h"
#include "platform/PlatformError.h"
#include "platform/Text.h"
#include "platform/WinNames.h"
#include "platform/WinPaths.h"

#include <algorithm>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::wine {

namespace {

// What is under a listed name now must be the entry the search listed: `own` is the stat of the
// entry itself (not of what a link leads to).
void checkListed(const ListedFileState &file, const struct stat &own, const ErrorContext &context)
{
    // A `listedInode` of 0 skips the check. `foundFile` sets it from the entry; `listed` does not
    // set it.
    if (file.listedInode != 0 && std::uint64_t(own.st_ino) != file.listedInode)
        context.fail(u"It changed after it was listed");
}

// The same where the caller has no stat of the entry itself.
void checkListedByName(const ListedFileState &file, const ErrorContext &context)
{
    if (file.listedInode == 0)
        return;
    struct stat own {};
    // The link itself is compared, not its target, since that is what the listing saw.
    if (::fstatat(file.found.folder->fd(), file.found.entry().hostName.data(), &own, AT_SYMLINK_NOFOLLOW) != 0)
        context.fail(errno);
    checkListed(file, own, context);
}

// A plain file's stat through its name is its entry's own; anything else is looked at by name.
void checkListed(const ListedFileState &file, bool plainFile, const struct stat &followed, const ErrorContext &context)
{
    // For a plain file the followed stat is already the entry's own, which saves a lookup. For a
    // link the followed stat is the target's, so the entry is read again by name.
    if (plainFile)
        checkListed(file, followed, context);
    else
        checkListedByName(file, context);
}

// Why a listed file is no longer acted on.
std::u16string_view changedReason(const ListedFileState &file)
{
    // `copied` is set by `writeCopy`, so a failure after a copy says which snapshot the file no
    // longer matches.
    return file.copied ? u"It changed after its backup copy was made" : u"It changed after it was checked";
}

// A regular file with none of these bits is treated as read-only by `remove`.
constexpr mode_t kAnyWrite = S_IWUSR | S_IWGRP | S_IWOTH;

} // namespace

// Outside a run nothing that an operation found is kept past its end.
class PrefixFileSystem::OperationEnd
{
public:
    // Holds the resolver by reference; the destructor calls `endOperation` on scope exit,
    // including during stack unwinding.
    explicit OperationEnd(const PrefixFileSystem &fs) : m_resolver(fs.m_resolver) {}
    ~OperationEnd() { m_resolver.endOperation(); }
    OperationEnd(const OperationEnd &) = delete;
    OperationEnd &operator=(const OperationEnd &) = delete;

private:
    PathResolver &m_resolver;
};

PrefixFileSystem::PrefixFileSystem(DriveMap drives) : m_drives(std::move(drives)), m_resolver(m_drives), m_search(std::make_unique<DirSearch>())
{}

PrefixFileSystem::~PrefixFileSystem() = default;

void PrefixFileSystem::beginRun()
{
    m_resolver.beginRun();
}

void PrefixFileSystem::endRun()
{
    m_resolver.endRun();
    // Runs may nest: the search is ended only when the resolver reports that no run is left open.
    if (!m_resolver.inRun())
        m_search->end();
}

// --- drives ---------------------------------------------------------------------------------------

std::vector<DriveEntry> PrefixFileSystem::driveList() const
{
    std::vector<DriveEntry> list;
    list.reserve(m_drives.drives().size());
    for (const Drive &drive : m_drives.drives())
        list.push_back({drive.letter, fromUtf8(drive.hostRoot), drive.ready});
    return list;
}

char16_t PrefixFileSystem::currentDrive() const
{
    return m_drives.currentDrive();
}

std::u16string PrefixFileSystem::currentFolder(char16_t letter) const
{
    return m_drives.currentFolder(letter);
}

// --- paths ----------------------------------------------------------------------------------------

std::shared_ptr<HostFolder> PrefixFileSystem::folderOf(std::u16string_view windowsFolder, const ErrorContext &context,
                                                       std::u16string *storedPath) const
{
    const WinPath path = m_resolver.parse(windowsFolder, context);
    auto folder = m_resolver.findFolder(path, context, storedPath);
    // No folder there: `ENOTDIR` if some other entry holds the name, `ENOENT` if nothing does.
    if (!folder)
        context.fail(m_resolver.findEntry(path, context) ? ENOTDIR : ENOENT);
    return folder;
}

ListedFileState PrefixFileSystem::listed(std::u16string_view windowsPath, const ErrorContext &context) const
{
    // The state gets no listed name and no listed inode, so the later `checkListed` calls do
    // nothing for it.
    return ListedFileState(windowsPath, {}, m_resolver.resolveEntry(m_resolver.parse(windowsPath, context), context));
}

ListedFileState &PrefixFileSystem::stateOf(const ListedFile &file, const ErrorContext &context)
{
    // Only a file this backend listed carries what it needs to act on that very file.
    auto *state = dynamic_cast<ListedFileState *>(file.state());
    // `dynamic_cast` gives null for state of any other type, which is refused here.
    if (!state)
        context.fail(u"It was not listed by this file system");
    // Its folder is closed, and its name looked up again could lead to another file.
    if (state->found.folder->released())
        context.fail(u"The run that listed it has ended");
    return *state;
}

std::string PrefixFileSystem::hostPath(std::u16string_view windowsPath, std::u16string_view operation) const
{
    const OperationEnd end(*this);
    const ErrorContext context{operation, windowsPath};
    const WinPath path = m_resolver.parse(windowsPath, context);
    // Depth 0 is a drive root, which has no entry in a parent folder, so the folder's own host
    // path is returned.
    if (path.depth() == 0)
        return folderOf(windowsPath, context)->hostPath();
    const FoundEntry found = m_resolver.resolveEntry(path, context);
    // The entry's host name is the bytes on disk, whatever case the Windows path used.
    return found.folder->childHostPath(found.entry().hostName);
}

std::u16string PrefixFileSystem::canonicalFolder(std::u16string_view windowsFolder) const
{
    const OperationEnd end(*this);
    const ErrorContext context{Operation::Open, windowsFolder};
    checkFault(FileOp::List, context);
    std::u16string stored;
    (void)folderOf(windowsFolder, context, &stored);
    const char16_t drive = m_resolver.parse(windowsFolder, context).drive();
    // For drive `C` and a stored text `X`, the result is `C:\X`.
    return std::u16string{drive, u':', u'\\'} + stored;
}

PrefixFileSystem::Listing PrefixFileSystem::listingOf(std::u16string_view windowsFolder,
                                                      const ErrorContext &context) const
{
    checkFault(FileOp::List, context);
    Listing listing{folderOf(windowsFolder, context), nullptr};
    int error = 0;
    // `kept` reports failure as a null result with an errno-style code in `error`.
    listing.reading = listing.folder->kept(error);
    if (!listing.reading)
        context.fail(error);
    return listing;
}

std::vector<std::u16string> PrefixFileSystem::subfolders(std::u16string_view windowsFolder) const
{
    const OperationEnd end(*this);
    const Listing listing = listingOf(windowsFolder, {Operation::List, windowsFolder});
    // The reading's order is Wine's listing order already.
    std::vector<std::u16string> names;
    for (const int index : listing.reading->order()) {
        FolderEntry &entry = listing.reading->entries()[std::size_t(index)];
        // One whose hidden and system bits cannot be read may be hidden: it is left out.
        int unreadable = 0;
        // Entries this program removed are skipped, and only folders that pass `listsEntry` with
        // the `Directory` attribute are named.
        if (!entry.removed && listing.folder->kindOf(entry) == EntryKind::Folder
            && listing.folder->listsEntry(entry, Attr::Directory, unreadable))
            names.emplace_back(entry.name);
    }
    return names;
}

bool PrefixFileSystem::exists(std::u16string_view windowsPath)
{
    const OperationEnd end(*this);
    const ErrorContext context{Operation::Open, windowsPath};
    const WinPath path = m_resolver.parse(windowsPath, context);
    // A drive root that parses is taken to exist.
    if (path.depth() == 0)
        return true;
    // A missing entry gives false instead of failing.
    return m_resolver.findEntry(path, context).has_value();
}

FolderIdentity PrefixFileSystem::folderIdentity(std::u16string_view windowsFolder)
{
    const OperationEnd end(*this);
    const ErrorContext context{Operation::ReadAttributes, windowsFolder};
    checkFault(FileOp::ReadAttributes, context);
    return folderOf(windowsFolder, context)->identity();
}

std::vector<std::u16string> PrefixFileSystem::danglingLinks(std::u16string_view windowsFolder)
{
    const OperationEnd end(*this);
    const Listing listing = listingOf(windowsFolder, {Operation::List, windowsFolder});
    std::vector<std::u16string> names;
    for (const int index : listing.reading->order()) {
        FolderEntry &entry = listing.reading->entries()[std::size_t(index)];
        // Only links, and entries whose kind the `dirent` did not give, are examined; that spares
        // a lookup for every plain entry.
        if (!entry.removed && (entry.isLink || entry.direntType == DT_UNKNOWN)
            && listing.folder->kindOf(entry) == EntryKind::DanglingLink)
            names.emplace_back(entry.name);
    }
    return names;
}

std::vector<std::u16string> PrefixFileSystem::allNames(std::u16string_view windowsFolder)
{
    const OperationEnd end(*this);
    const ErrorContext context{Operation::List, windowsFolder};
    checkFault(FileOp::List, context);
    const auto folder = folderOf(windowsFolder, context);
    int error = 0;
    // Uses `current` rather than `kept`, and names every entry not removed, whatever its kind or
    // its hidden bits.
    const auto reading = folder->current(error);
    if (!reading)
        context.fail(error);
    std::vector<std::u16string> names;
    names.reserve(reading->entries().size());
    for (const int index : reading->order()) {
        const FolderEntry &entry = reading->entries()[std::size_t(index)];
        if (!entry.removed)
            names.emplace_back(entry.name);
    }
    return names;
}

// --- the directory search -------------------------------------------------------------------------

std::u16string PrefixFileSystem::findFirst(std::u16string_view pattern, int attributeFilter)
{
    const OperationEnd end(*this);
    // `start` replaces any earlier search. Only this call ends the operation; `findNext` continues
    // from the search's own state.
    m_search->start(m_resolver, pattern, attributeFilter);
    return m_search->next();
}

std::u16string PrefixFileSystem::findNext()
{
    return m_search->next();
}

ListedFile PrefixFileSystem::foundFile() const
{
    auto found = m_search->current();
    if (!found)
        return {};
    const FolderEntry &entry = found->entry();
    auto state = std::make_shared<ListedFileState>(m_search->folderText(), entry.name, *found);
    // The inode that `checkListed` later compares against.
    state->listedInode = entry.inode;
    return ListedFile(std::move(state));
}

bool PrefixFileSystem::foundIsFolder() const
{
    const auto found = m_search->current();
    return found && found->entry().kind == EntryKind::Folder;
}

// --- attributes -----------------------------------------------------------------------------------

int PrefixFileSystem::wordOf(const FoundEntry &found, const ErrorContext &context) const
{
    FolderEntry &entry = found.entry();
    const char *const name = entry.hostName.data();
    struct stat st {};
    // A flags value of 0 follows links, so the word describes what a link leads to.
    if (::fstatat(found.folder->fd(), name, &st, 0) == 0) {
        int error = 0;
        const std::optional<int> stored = found.folder->storedBitsOf(entry, error);
        if (error != 0)
            context.fail(error);
        const int word = attributeWord(st, stored, entry.name);
        // `readOnlyLifted` clears `ReadOnly` for this name alone, as `setWord` records it for a
        // file with several names.
        return entry.readOnlyLifted ? word & ~Attr::ReadOnly : word;
    }
    const int error = errno;
    struct stat link {};
    // A link whose target cannot be reached gets the fixed `kSystemEntryWord`. Any other failure
    // reports the first `errno`, saved before this second call can change it.
    if (::fstatat(found.folder->fd(), name, &link, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(link.st_mode))
        return kSystemEntryWord;
    context.fail(error);
}

int PrefixFileSystem::attributes(std::u16string_view windowsPath)
{
    const OperationEnd end(*this);
    const ErrorContext context{Operation::ReadAttributes, windowsPath};
    checkFault(FileOp::ReadAttributes, context);
    const WinPath path = m_resolver.parse(windowsPath, context);
    if (path.depth() == 0) {
        struct stat st {};
        // A drive root's word comes from its folder handle, with no stored bits and no name.
        if (::fstat(folderOf(windowsPath, context)->fd(), &st) != 0)
            context.fail(errno);
        return attributeWord(st, std::nullopt, {});
    }
    return wordOf(m_resolver.resolveEntry(path, context), context);
}

int PrefixFileSystem::attributes(const ListedFile &file)
{
    const ErrorContext context{Operation::ReadAttributes, file.windowsPath()};
    checkFault(FileOp::ReadAttributes, context);
    const ListedFileState &state = stateOf(file, context);
    // `wordOf` follows links, so the listed entry itself is checked by name first.
    checkListedByName(state, context);
    return wordOf(state.found, context);
}

void PrefixFileSystem::setWord(ListedFileState &file, int attributes, const ErrorContext &context)
{
    FolderEntry &entry = file.found.entry();
    struct stat before {};
    // The identity check and the change both go through this one handle, so a swap between them is
    // caught.
    const UniqueFd handle = openEntry(file.found.folder->fd(), entry.hostName.data(), before);
    if (!handle.valid())
        context.fail(errno);
    // Checked on the very handle that the change goes through, before anything is changed.
    if (file.entryIdentity && !m_resolver.isUnchanged(*file.entryIdentity, FileIdentity::of(before)))
        context.fail(changedReason(file));
    checkListed(file, before, context);
    // A link is left as it is and no failure is reported.
    if (S_ISLNK(before.st_mode))
        return;
    // The mode and the stored word are the file's, shared by its other names: those keep them.
    if (S_ISREG(before.st_mode) && before.st_nlink > 1) {
        // Nothing on disk changes for a multiply-linked regular file: only a cleared `ReadOnly` is
        // recorded for this name, and the `Hidden` and `System` bits asked for are not kept.
        entry.readOnlyLifted = !(attributes & Attr::ReadOnly);
        return;
    }
    struct stat after {};
    if (const int error = setFileAttributes(handle.get(), before, attributes, after))
        context.fail(error);
    const int stored = attributes & (Attr::Hidden | Attr::System);
    // Only `Hidden` and `System` are stored on the entry, with -2 when neither is asked for.
    entry.storedBits = std::int8_t(stored == 0 ? -2 : stored);
    entry.readOnlyLifted = false;
    // Telling the resolver that the before-to-after change is its own makes later `isUnchanged`
    // checks accept the new identity.
    m_resolver.recordOwnChange(FileIdentity::of(before), FileIdentity::of(after));
    // This program's own change does not make the file another one.
    for (std::optional<FileIdentity> *identity : {&file.entryIdentity, &file.contentIdentity}) {
        if (*identity && **identity == FileIdentity::of(before))
            *identity = FileIdentity::of(after);
    }
}

void PrefixFileSystem::setAttributes(std::u16string_view windowsPath, int attributes)
{
    const OperationEnd end(*this);
    const ErrorContext context{Operation::SetAttributes, windowsPath};
    checkFault(FileOp::SetAttributes, context);
    // A fresh state dropped on return; what lasts is the entry's `storedBits` and
    // `readOnlyLifted`, which belong to the folder's entry.
    ListedFileState file = listed(windowsPath, context);
    setWord(file, attributes, context);
}

void PrefixFileSystem::setAttributes(const ListedFile &file, int attributes)
{
    const ErrorContext context{Operation::SetAttributes, file.windowsPath()};
    checkFault(FileOp::SetAttributes, context);
    setWord(stateOf(file, context), attributes, context);
}

// --- length ---------------------------------------------------------------------------------------

std::int64_t PrefixFileSystem::measure(ListedFileState &file, const ErrorContext &context)
{
    const int folder = file.found.folder->fd();
    const char *const name = file.found.entry().hostName.data();
    // The entry itself, then, for a link, what it leads to; a file that is no link is both at once,
    // from one look.
    struct stat own {};
    if (::fstatat(folder, name, &own, AT_SYMLINK_NOFOLLOW) != 0)
        context.fail(errno);
    struct stat st = own;
    if (S_ISLNK(own.st_mode) && ::fstatat(folder, name, &st, 0) != 0)
        context.fail(errno);
    // A folder, or a link to one, has no length.
    if (S_ISDIR(st.st_mode))
        context.fail(EISDIR);
    checkListed(file, own, context);
    // Both identities are kept so that a later copy, delete or attribute change on this state
    // refuses a file that has changed since.
    file.contentIdentity = FileIdentity::of(st);
    file.entryIdentity = FileIdentity::of(own);
    // A link to a 4096-byte file gives 4096, not the link's own size.
    return std::int64_t(st.st_size);
}

std::int64_t PrefixFileSystem::fileLength(std::u16string_view windowsPath)
{
    const OperationEnd end(*this);
    const ErrorContext context{Operation::Length, windowsPath};
    checkFault(FileOp::Length, context);
    ListedFileState file = listed(windowsPath, context);
    return measure(file, context);
}

std::int64_t PrefixFileSystem::fileLength(const ListedFile &file)
{
    const ErrorContext context{Operation::Length, file.windowsPath()};
    checkFault(FileOp::Length, context);
    return measure(stateOf(file, context), context);
}

// --- copy -----------------------------------------------------------------------------------------

namespace {

// The source of a copy, open: only a regular file, and only the entry listed and measured.
struct CopySource
{
    UniqueFd input;
    FileIdentity identity;
    // What the entry was; the reading may grow (and move its entries) when the copy is added to it.
    bool plainFile = false;
};

CopySource openCopySource(const ListedFileState &source, const PathResolver &resolver)
{
    const ErrorContext from{Operation::Copy, source.windowsPath()};
    const FolderEntry &entry = source.found.entry();
    CopySource open;
    open.plainFile = entry.isPlainFile();
    struct stat st {};
    // `openRegularFile` fails through `from` for anything but a regular file and fills `st` from
    // the open file.
    open.input = openRegularFile(source.found.folder->fd(), entry.hostName.data(), from, &st);
    open.identity = FileIdentity::of(st);
    // A state that was never measured has no `contentIdentity` and skips this check.
    if (source.contentIdentity && !resolver.isUnchanged(*source.contentIdentity, open.identity))
        from.fail(u"It changed after it was checked");
    // `plainFile` was taken from the entry before the copy, because the reading may move that
    // entry.
    checkListed(source, open.plainFile, st, from);
    return open;
}

// The copy written into a folder under a host name, `name` being how a listing shows that name.
void writeCopy(ListedFileState &source, const CopySource &open, PathResolver &resolver, const WinPath &folderPath,
               std::u16string_view name, const std::string &hostName, const ErrorContext &to)
{
    // The destination folder is resolved only now, at write time.
    const auto folder = resolver.findFolder(folderPath, to);
    if (!folder)
        to.fail(ENOENT);
    if (!isReachableName(name))
        to.fail(u"Invalid name");
    // Any name that the destination would resolve to counts as taken, whatever its case.
    int error = 0;
    const auto reading = folder->current(error);
    if (!reading)
        to.fail(error);
    // Compared by upper-case names, so an existing `fs98.gau` blocks `FS98.GAU`.
    if (reading->hasUpper(upperName(name)))
        to.fail(EEXIST);

    const ErrorContext from{Operation::Copy, source.windowsPath()};
    // `beforeChange` and `afterAdding` bracket the write, so the folder's reading gains the new
    // name as a `File`.
    folder->beforeChange();
    SafeCopy(open.input.get(), open.identity, from, *folder, hostName, to).run();
    folder->afterAdding(hostName, EntryKind::File);
    // Later operations on the source compare against the file that was actually copied.
    source.contentIdentity = open.identity;
    if (open.plainFile)
        source.entryIdentity = open.identity;
    source.copied = true;
}

// The host name of a copy into a folder: the source's own bytes, whole or as stem and ".GAU". A '.'
// byte is never part of a longer UTF-8 sequence, so the stem's bytes end where its listed text does.
std::string copyHostName(std::string_view sourceHostName, WinFileSystem::CopyName naming)
{
    if (naming == WinFileSystem::CopyName::Source)
        return std::string(sourceHostName);
    // `rfind` gives `npos` when there is no dot, and `min` clamps it to the whole name:
    // `FLIGHT.CFG` becomes `FLIGHT.GAU`, `README` becomes `README.GAU`, `a.b.c` becomes `a.b.GAU`.
    return std::string(sourceHostName.substr(0, std::min(sourceHostName.rfind('.'), sourceHostName.size()))) + ".GAU";
}

} // namespace

void PrefixFileSystem::copy(ListedFileState &source, std::u16string_view destinationWindowsPath)
{
    // The source is opened and checked before the destination is parsed, so a changed source fails
    // first.
    const CopySource open = openCopySource(source, m_resolver);
    const ErrorContext to{Operation::Copy, destinationWindowsPath};
    checkFault(FileOp::CopyWrite, to);
    WinPath destination = m_resolver.parse(destinationWindowsPath, to);
    // A drive root leaves no file name to copy to.
    if (destination.depth() == 0)
        to.fail(EISDIR);
    const std::u16string name(destination.name(destination.depth() - 1));
    destination.dropLastName();
    // The host name is the UTF-8 of the last name as written in the destination path.
    writeCopy(source, open, m_resolver, destination, name, toUtf8(name), to);
}

void PrefixFileSystem::copyFile(std::u16string_view sourceWindowsPath, std::u16string_view destinationWindowsPath)
{
    const OperationEnd end(*this);
    const ErrorContext context{Operation::Copy, sourceWindowsPath};
    checkFault(FileOp::CopyRead, context);
    ListedFileState source = listed(sourceWindowsPath, context);
    // `copy` holds no `OperationEnd` itself; its callers hold it.
    copy(source, destinationWindowsPath);
}

void PrefixFileSystem::copyFile(const ListedFile &source, std::u16string_view destinationWindowsPath)
{
    const OperationEnd end(*this);
    const ErrorContext context{Operation::Copy, source.windowsPath()};
    checkFault(FileOp::CopyRead, context);
    copy(stateOf(source, context), destinationWindowsPath);
}

void PrefixFileSystem::copyInto(const ListedFile &source, std::u16string_view destinationWindowsFolder, CopyName naming)
{
    const OperationEnd end(*this);
    const ErrorContext context{Operation::Copy, source.windowsPath()};
    checkFault(FileOp::CopyRead, context);
    ListedFileState &state = stateOf(source, context);
    const CopySource open = openCopySource(state, m_resolver);
    // The listed name is derived from the host bytes, so the destination path names the copy as a
    // listing would show it.
    const std::string hostName = copyHostName(state.found.entry().hostName, naming);
    const std::u16string name = listedName(hostName);
    // The folder is resolved on its own: no name of the source's can reach out of it.
    const std::u16string destination = withTrailingBackslash(destinationWindowsFolder) + name;
    const ErrorContext to{Operation::Copy, destination};
    checkFault(FileOp::CopyWrite, to);
    writeCopy(state, open, m_resolver, m_resolver.parse(destinationWindowsFolder, to), name, hostName, to);
}

// --- delete ---------------------------------------------------------------------------------------

void PrefixFileSystem::remove(ListedFileState &file, const ErrorContext &context)
{
    FolderEntry &entry = file.found.entry();
    HostFolder &folder = *file.found.folder;
    const char *const name = entry.hostName.data();
    struct stat st {};
    // Held while the name goes: the file's other names see it changed, by this program.
    const UniqueFd handle = openEntry(folder.fd(), name, st);
    if (!handle.valid())
        context.fail(errno);
    if (S_ISDIR(st.st_mode))
        context.fail(EISDIR);
    // As on Windows, a read-only file is not deleted until its attribute is cleared; for a file with
    // other names, lifted for this name alone (see setWord).
    const bool liftedHere = entry.readOnlyLifted && st.st_nlink > 1;
    if (S_ISREG(st.st_mode) && (st.st_mode & kAnyWrite) == 0 && !liftedHere)
        context.fail(EACCES);
    // A state that was never measured takes the current identity, so the check below passes. A
    // measured or copied state must still match.
    if (!file.entryIdentity)
        file.entryIdentity = FileIdentity::of(st);
    if (!m_resolver.isUnchanged(*file.entryIdentity, FileIdentity::of(st)))
        context.fail(changedReason(file));
    checkListed(file, st, context);
    folder.beforeChange();
    // A flags value of 0 removes only non-folders.
    if (::unlinkat(folder.fd(), name, 0) != 0)
        context.fail(errno);
    // Marked removed so that readings of this folder skip it.
    entry.removed = true;
    folder.afterRemoving(entry.hostName);
    struct stat after {};
    // For a file with other names, the identity read through the held handle after the unlink is
    // recorded as this program's own change, so those names still pass `isUnchanged`.
    if (S_ISREG(st.st_mode) && st.st_nlink > 1 && ::fstat(handle.get(), &after) == 0)
        m_resolver.recordOwnChange(FileIdentity::of(st), FileIdentity::of(after));
}

void PrefixFileSystem::deleteFile(std::u16string_view windowsPath)
{
    const OperationEnd end(*this);
    const ErrorContext context{Operation::Delete, windowsPath};
    checkFault(FileOp::Delete, context);
    ListedFileState file = listed(windowsPath, context);
    remove(file, context);
}

void PrefixFileSystem::deleteFile(const ListedFile &file)
{
    const ErrorContext context{Operation::Delete, file.windowsPath()};
    checkFault(FileOp::Delete, context);
    remove(stateOf(file, context), context);
}

// --- text -----------------------------------------------------------------------------------------

TextFileReader PrefixFileSystem::read(const ListedFileState &file, const ErrorContext &context)
{
    struct stat st {};
    UniqueFd input = openRegularFile(file.found.folder->fd(), file.found.entry().hostName.data(), context, &st);
    // Checked after opening, so the descriptor that is read belongs to the entry that was listed.
    checkListed(file, file.found.entry().isPlainFile(), st, context);
    // The byte source takes the descriptor and the size seen at open; the reader owns both after
    // this.
    auto source = std::make_unique<FileByteSource>(std::move(input), file.windowsPath(), std::uint64_t(st.st_size));
    return TextFileReader(std::move(source), file.windowsPath());
}

TextFileReader PrefixFileSystem::openText(std::u16string_view windowsPath)
{
    const OperationEnd end(*this);
    const ErrorContext context{Operation::Open, windowsPath};
    checkFault(FileOp::OpenText, context);
    // The temporary state ends here, but the reader keeps its own descriptor.
    return read(listed(windowsPath, context), context);
}

TextFileReader PrefixFileSystem::openText(const ListedFile &file)
{
    const ErrorContext context{Operation::Open, file.windowsPath()};
    checkFault(FileOp::OpenText, context);
    return read(stateOf(file, context), context);
}

} // namespace platform::wine
