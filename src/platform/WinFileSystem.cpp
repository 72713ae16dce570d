/*
 * Carries out the Windows file operations on a POSIX host. Each operation parses a Windows path
 * through m_resolver and resolves it to a FoundEntry (a HostFolder and one of its entries), then
 * acts through the folder's descriptor with the *at calls, so the entry acted on is the one that
 * was found. Path-based operations build a fresh ListedFileState through listed(); ListedFile
 * operations reuse the search's state once openState has checked that its folder is still open.
 * The shared helpers (setWord, measure, copy/writeCopy, remove, read) record the entry and content
 * identities in that state, so that a later change or delete compares against what was measured or
 * copied.
 */
#include "WinFileSystem.h"

#include "Attributes.h"
#include "DirSearch.h"
#include "FaultSeam.h"
#include "HostAttributes.h"
#include "PlatformError.h"
#include "SafeCopy.h"
#include "WinNames.h"
#include "WinPaths.h"

#include <QFile>

#include <algorithm>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace platform {

// Outside a run nothing that an operation found is kept past its end.
class WinFileSystem::OperationEnd
{
public:
    // Holds only the resolver; all of the work is in the destructor.
    explicit OperationEnd(const WinFileSystem &fs) : m_resolver(fs.m_resolver) {}
    // Runs on every way out of the scope, including a failure that unwinds it, so the resolver
    // always hears that the operation has ended.
    ~OperationEnd() { m_resolver.endOperation(); }
    // Not copyable, so endOperation runs once per scope.
    OperationEnd(const OperationEnd &) = delete;
    OperationEnd &operator=(const OperationEnd &) = delete;

private:
    PathResolver &m_resolver;
};

// m_resolver is built from m_drives. Members initialise in declaration order, so this relies on
// m_drives being declared before m_resolver.
WinFileSystem::WinFileSystem(DriveMap drives) : m_drives(std::move(drives)), m_resolver(m_drives) {}

WinFileSystem::~WinFileSystem() = default;

// Only the end of the outermost run drops the search; an inner run that ends leaves inRun() true
// and keeps it.
void WinFileSystem::endRun()
{
    m_resolver.endRun();
    if (!m_resolver.inRun())
        m_search.reset();
}

namespace {

// A regular file with none of these bits set counts as read-only in remove().
constexpr mode_t kAnyWrite = S_IWUSR | S_IWGRP | S_IWOTH;

// A listed file of a run that has ended: its folder is closed, and its name looked up again could
// lead to another file.
ListedFileState &openState(const ListedFile &file, const ErrorContext &context)
{
    // A released folder means its run has ended. Only the check is made here; the state itself is
    // returned unchanged.
    if (file.state().found.folder->released())
        context.fail(u"The run that listed it has ended"_s);
    return file.state();
}

// Why a listed file is no longer acted on.
QString changedReason(const ListedFileState &file)
{
    // The wording depends on whether writeCopy has set copied on this state.
    return file.copied ? u"It changed after its backup copy was made"_s : u"It changed after it was checked"_s;
}

} // namespace

// --- paths ----------------------------------------------------------------------------------------

std::shared_ptr<HostFolder> WinFileSystem::folderOf(const QString &windowsFolder, const ErrorContext &context,
                                                    QStringList *storedNames) const
{
    // storedNames is passed straight through; canonicalFolder uses it to collect the names as they
    // are stored on disk.
    const WinPath path = m_resolver.parse(windowsFolder, context);
    auto folder = m_resolver.findFolder(path, context, storedNames);
    // When there is no folder, a second lookup tells the two cases apart: an entry that exists but
    // is no folder gives ENOTDIR, and nothing at all gives ENOENT.
    if (!folder)
        context.fail(m_resolver.findEntry(path, context) ? ENOTDIR : ENOENT);
    return folder;
}

ListedFile WinFileSystem::listed(const QString &windowsPath, const ErrorContext &context) const
{
    // A fresh state records no identities, so the checks in setWord are skipped and the ones in
    // remove compare against what remove itself sees.
    auto state = std::make_shared<ListedFileState>();
    state->found = m_resolver.resolveEntry(m_resolver.parse(windowsPath, context), context);
    state->windowsPath = windowsPath;
    return ListedFile(std::move(state));
}

QByteArray WinFileSystem::hostPath(const QString &windowsPath, const QString &operation) const
{
    const OperationEnd end(*this);
    const ErrorContext context{operation, windowsPath};
    const WinPath path = m_resolver.parse(windowsPath, context);
    // With no names, the path is the folder itself, so its host path comes from folderOf rather
    // than from a child entry.
    if (path.names.isEmpty())
        return folderOf(windowsPath, context)->hostPath();
    const FoundEntry found = m_resolver.resolveEntry(path, context);
    return found.folder->childHostPath(found.entry().hostName);
}

QString WinFileSystem::canonicalFolder(const QString &windowsFolder) const
{
    const OperationEnd end(*this);
    const ErrorContext context{Operation::Open, windowsFolder};
    checkFault(FileOp::List, context);
    QStringList stored;
    (void)folderOf(windowsFolder, context, &stored);
    const QChar drive = m_resolver.parse(windowsFolder, context).drive;
    // The path is parsed a second time only to get the drive. For a root, stored is empty, which
    // gives "C:\".
    return QString(drive) + u":\\"_s + stored.join(u'\\');
}

WinFileSystem::Listing WinFileSystem::listingOf(const QString &windowsFolder, const ErrorContext &context) const
{
    checkFault(FileOp::List, context);
    Listing listing{folderOf(windowsFolder, context), nullptr};
    int error = 0;
    // kept() returns the reading that the run keeps, unlike allNames, which asks for a fresh one;
    // a null reading fails with the error it set.
    listing.reading = listing.folder->kept(error);
    if (!listing.reading)
        context.fail(error);
    return listing;
}

QStringList WinFileSystem::subfolders(const QString &windowsFolder) const
{
    const OperationEnd end(*this);
    const Listing listing = listingOf(windowsFolder, {Operation::List, windowsFolder});
    // The reading's order is Wine's listing order already.
    QStringList names;
    // order() holds indices into entries(). Entries that this program's deletes flagged as removed
    // are skipped.
    for (const int index : listing.reading->order()) {
        FolderEntry &entry = listing.reading->entries()[std::size_t(index)];
        // One whose hidden and system bits cannot be read may be hidden: it is left out.
        int unreadable = 0;
        // The Directory bit is passed as the filter; the unreadable count is only filled in and is
        // not used here.
        if (!entry.removed && listing.folder->kindOf(entry) == EntryKind::Folder
            && listing.folder->listsEntry(entry, Attr::Directory, unreadable))
            names.append(entry.name);
    }
    return names;
}

bool WinFileSystem::exists(const QString &windowsPath)
{
    const OperationEnd end(*this);
    const ErrorContext context{Operation::Open, windowsPath};
    const WinPath path = m_resolver.parse(windowsPath, context);
    if (path.names.isEmpty())
        return true;
    return m_resolver.findEntry(path, context).has_value();
}

FolderIdentity WinFileSystem::folderIdentity(const QString &windowsFolder)
{
    const OperationEnd end(*this);
    const ErrorContext context{Operation::ReadAttributes, windowsFolder};
    checkFault(FileOp::ReadAttributes, context);
    return folderOf(windowsFolder, context)->identity();
}

QStringList WinFileSystem::danglingLinks(const QString &windowsFolder)
{
    const OperationEnd end(*this);
    const Listing listing = listingOf(windowsFolder, {Operation::List, windowsFolder});
    QStringList names;
    for (const int index : listing.reading->order()) {
        FolderEntry &entry = listing.reading->entries()[std::size_t(index)];
        // kindOf is asked only for links and for entries whose type the reading left unknown;
        // other entries are taken as the reading typed them.
        if (!entry.removed && (entry.isLink || entry.direntType == DT_UNKNOWN)
            && listing.folder->kindOf(entry) == EntryKind::DanglingLink)
            names.append(entry.name);
    }
    return names;
}

QStringList WinFileSystem::allNames(const QString &windowsFolder)
{
    const OperationEnd end(*this);
    const ErrorContext context{Operation::List, windowsFolder};
    checkFault(FileOp::List, context);
    const auto folder = folderOf(windowsFolder, context);
    int error = 0;
    // current() reads the folder as it is now, so a deletion made during a run does show up here.
    const auto reading = folder->current(error);
    if (!reading)
        context.fail(error);
    QStringList names;
    names.reserve(qsizetype(reading->entries().size()));
    for (const int index : reading->order()) {
        const FolderEntry &entry = reading->entries()[std::size_t(index)];
        if (!entry.removed)
            names.append(entry.name);
    }
    return names;
}

// --- the directory search -------------------------------------------------------------------------

QString WinFileSystem::findFirst(const QString &pattern, int attributeFilter)
{
    const OperationEnd end(*this);
    // Resetting first destroys the old search before the new one is constructed; a plain
    // assignment would destroy it only afterwards.
    m_search.reset();
    m_search = std::make_unique<DirSearch>(m_resolver, pattern, attributeFilter);
    return m_search->next();
}

QString WinFileSystem::findNext()
{
    // With no search in progress, the result is the empty text rather than a failure.
    return m_search ? m_search->next() : QString();
}

ListedFile WinFileSystem::foundFile() const
{
    // With no search, or no current entry, the result is a null ListedFile.
    const auto found = m_search ? m_search->current() : std::nullopt;
    if (!found)
        return {};
    auto state = std::make_shared<ListedFileState>();
    state->found = *found;
    state->windowsPath = m_search->folderText() + found->entry().name;
    return ListedFile(std::move(state));
}

bool WinFileSystem::foundIsFolder() const
{
    const auto found = m_search ? m_search->current() : std::nullopt;
    return found && found->entry().kind == EntryKind::Folder;
}

// --- attributes -----------------------------------------------------------------------------------

int WinFileSystem::wordOf(const FoundEntry &found, const ErrorContext &context) const
{
    FolderEntry &entry = found.entry();
    struct stat st {};
    // This stat follows links, so a link reports its target's mode, size and times.
    if (::fstatat(found.folder->fd(), entry.hostName.constData(), &st, 0) == 0) {
        int error = 0;
        const std::optional<int> stored = found.folder->storedBitsOf(entry, error);
        if (error != 0)
            context.fail(error);
        const int word = attributeWord(st, stored, entry.name);
        // readOnlyLifted is set by setWord on a file that has several names. This name then
        // reports that it is not read-only, although the file's mode is unchanged.
        return entry.readOnlyLifted ? word & ~Attr::ReadOnly : word;
    }
    // errno is saved before the second fstatat can overwrite it.
    const int error = errno;
    struct stat link {};
    if (::fstatat(found.folder->fd(), entry.hostName.constData(), &link, AT_SYMLINK_NOFOLLOW) == 0
        && S_ISLNK(link.st_mode))
        return kSystemEntryWord;
    context.fail(error);
}

int WinFileSystem::attributes(const QString &windowsPath)
{
    const OperationEnd end(*this);
    const ErrorContext context{Operation::ReadAttributes, windowsPath};
    checkFault(FileOp::ReadAttributes, context);
    const WinPath path = m_resolver.parse(windowsPath, context);
    if (path.names.isEmpty()) {
        struct stat st {};
        // For the folder itself, its open descriptor is stat'ed; there are no stored bits and no
        // name.
        if (::fstat(folderOf(windowsPath, context)->fd(), &st) != 0)
            context.fail(errno);
        return attributeWord(st, std::nullopt, QString());
    }
    return wordOf(m_resolver.resolveEntry(path, context), context);
}

int WinFileSystem::attributes(const ListedFile &file)
{
    const ErrorContext context{Operation::ReadAttributes, file.windowsPath()};
    checkFault(FileOp::ReadAttributes, context);
    return wordOf(openState(file, context).found, context);
}

void WinFileSystem::setWord(ListedFileState &file, int attributes, const ErrorContext &context)
{
    FolderEntry &entry = file.found.entry();
    struct stat before {};
    // openEntry fills before from the opened entry itself, so the checks below and the change go
    // through the same handle.
    const UniqueFd handle = openEntry(file.found.folder->fd(), entry.hostName, before);
    if (!handle.valid())
        context.fail(errno);
    if (S_ISLNK(before.st_mode))
        return;
    // Checked on the very handle that the change goes through, before anything is changed.
    if (file.entryIdentity && !m_resolver.isUnchanged(*file.entryIdentity, FileIdentity::of(before)))
        context.fail(changedReason(file));
    // The mode and the stored word are the file's, shared by its other names: those keep them.
    if (S_ISREG(before.st_mode) && before.st_nlink > 1) {
        entry.readOnlyLifted = !(attributes & Attr::ReadOnly);
        // Example: attributes 0 on a regular file with two links sets readOnlyLifted to true and
        // changes nothing on disk; a later remove in this run then lets the file go.
        return;
    }
    struct stat after {};
    if (const int error = setFileAttributes(handle.get(), before, attributes, after))
        context.fail(error);
    // Only the hidden and system bits are stored; a request with neither is recorded as -2 rather
    // than 0.
    const int stored = attributes & (Attr::Hidden | Attr::System);
    entry.storedBits = qint8(stored == 0 ? -2 : stored);
    entry.readOnlyLifted = false;
    // Lets isUnchanged accept the step from before to after as this program's own change, so it
    // does not count as the file having changed.
    m_resolver.recordOwnChange(FileIdentity::of(before), FileIdentity::of(after));
    // This program's own change does not make the file another one.
    for (std::optional<FileIdentity> *identity : {&file.entryIdentity, &file.contentIdentity}) {
        if (*identity && **identity == FileIdentity::of(before))
            *identity = FileIdentity::of(after);
    }
}

void WinFileSystem::setAttributes(const QString &windowsPath, int attributes)
{
    const OperationEnd end(*this);
    const ErrorContext context{Operation::SetAttributes, windowsPath};
    checkFault(FileOp::SetAttributes, context);
    setWord(listed(windowsPath, context).state(), attributes, context);
}

void WinFileSystem::setAttributes(const ListedFile &file, int attributes)
{
    const ErrorContext context{Operation::SetAttributes, file.windowsPath()};
    checkFault(FileOp::SetAttributes, context);
    setWord(openState(file, context), attributes, context);
}

// --- length ---------------------------------------------------------------------------------------

qint64 WinFileSystem::measure(ListedFileState &file, const ErrorContext &context)
{
    const FolderEntry &entry = file.found.entry();
    const int folder = file.found.folder->fd();
    // The entry through one handle, so that both identities are of the one entry measured.
    struct stat own {};
    // The entry is opened itself, not followed: own describes the name, and for a link the target
    // is stat'ed separately.
    const UniqueFd handle = openEntry(folder, entry.hostName, own);
    if (!handle.valid())
        context.fail(errno);
    struct stat st = own;
    // For a link, st is replaced by its target's stat, so the length is the target's. Example: a
    // link to a 1200-byte file measures 1200.
    if (S_ISLNK(own.st_mode) && ::fstatat(folder, entry.hostName.constData(), &st, 0) != 0)
        context.fail(errno);
    if (S_ISDIR(st.st_mode))
        context.fail(EISDIR);
    // Both identities are stored: the entry's for setWord and remove, and the content's for a
    // copy's source check.
    file.entryIdentity = FileIdentity::of(own);
    file.contentIdentity = FileIdentity::of(st);
    return qint64(st.st_size);
}

qint64 WinFileSystem::fileLength(const QString &windowsPath)
{
    const OperationEnd end(*this);
    const ErrorContext context{Operation::Length, windowsPath};
    checkFault(FileOp::Length, context);
    return measure(listed(windowsPath, context).state(), context);
}

qint64 WinFileSystem::fileLength(const ListedFile &file)
{
    const ErrorContext context{Operation::Length, file.windowsPath()};
    checkFault(FileOp::Length, context);
    return measure(openState(file, context), context);
}

// --- copy -----------------------------------------------------------------------------------------

UniqueFd WinFileSystem::openCopySource(ListedFileState &source, FileIdentity &identity)
{
    const ErrorContext from{Operation::Copy, source.windowsPath};
    // The descriptor that is read is the one fstat'ed below, so the identity is that of the data
    // actually copied.
    UniqueFd input = openRegularFile(source.found.folder->fd(), source.found.entry().hostName, from);
    struct stat st {};
    if (::fstat(input.get(), &st) != 0)
        from.fail(errno);
    identity = FileIdentity::of(st);
    // Only a state that was measured has a content identity to compare; a fresh one skips the
    // check.
    if (source.contentIdentity && !m_resolver.isUnchanged(*source.contentIdentity, identity))
        from.fail(u"It changed after it was checked"_s);
    return input;
}

void WinFileSystem::writeCopy(ListedFileState &source, const UniqueFd &input, const FileIdentity &identity,
                              const WinPath &destinationFolder, const QByteArray &hostName, const ErrorContext &to)
{
    const auto folder = m_resolver.findFolder(destinationFolder, to);
    // A destination folder that does not exist fails as ENOENT.
    if (!folder)
        to.fail(ENOENT);
    // Taken and reachable as Wine would list the new name, which is what every later look sees.
    const QString name = listedName(hostName);
    if (!isReachableName(name))
        to.fail(u"Invalid name"_s);
    // Any name that the destination would resolve to counts as taken, whatever its case.
    int error = 0;
    const auto reading = folder->current(error);
    if (!reading)
        to.fail(error);
    // Example: with "CLOCK.GAU" present, copying as "clock.gau" finds it under the same upper-case
    // name and fails with EEXIST.
    if (!reading->withUpper(upperName(name)).empty())
        to.fail(EEXIST);

    const ErrorContext from{Operation::Copy, source.windowsPath};
    // beforeChange and afterAdding bracket the write, so the folder's reading learns of the new
    // name.
    folder->beforeChange();
    SafeCopy(input.get(), identity, from, *folder, hostName, to).run();
    folder->afterAdding(hostName, EntryKind::File);
    // After a copy, later checks compare against what was copied; the entry identity follows only
    // when the entry is a plain file, because a link's entry identity is the link's own.
    source.contentIdentity = identity;
    if (source.found.entry().isPlainFile())
        source.entryIdentity = identity;
    source.copied = true;
}

void WinFileSystem::copy(ListedFileState &source, const QString &destinationWindowsPath)
{
    FileIdentity identity;
    // The source is opened and checked before the destination's fault seam is asked.
    const UniqueFd input = openCopySource(source, identity);
    const ErrorContext to{Operation::Copy, destinationWindowsPath};
    checkFault(FileOp::CopyWrite, to);
    WinPath destination = m_resolver.parse(destinationWindowsPath, to);
    // A path made only of a drive or folder has no name to copy into.
    if (destination.names.isEmpty())
        to.fail(EISDIR);
    // The last name becomes the copy's name; the names left over are the destination folder.
    const QString name = destination.names.takeLast();
    writeCopy(source, input, identity, destination, name.toUtf8(), to);
}

namespace {

QByteArray copyHostName(const QByteArray &sourceHostName, WinFileSystem::CopyName naming)
{
    if (naming == WinFileSystem::CopyName::Source)
        return sourceHostName;
    // A dot is never part of a longer UTF-8 sequence, so the stem's bytes end where its text does.
    const qsizetype dot = sourceHostName.lastIndexOf('.');
    // Example: "Clock.gau" gives "Clock.GAU", "a.b.gau" gives "a.b.GAU", and "Bare" gives
    // "Bare.GAU"; only bytes are cut, so the stem is never re-encoded.
    return (dot < 0 ? sourceHostName : sourceHostName.first(dot)) + QByteArrayLiteral(".GAU");
}

} // namespace

QString WinFileSystem::copyShownName(const ListedFile &source, CopyName naming)
{
    return listedName(copyHostName(source.state().found.entry().hostName, naming));
}

void WinFileSystem::copyInto(ListedFileState &source, const QString &destinationWindowsFolder, CopyName naming)
{
    FileIdentity identity;
    const UniqueFd input = openCopySource(source, identity);
    // The host name is worked out before the context, because the context's path ends with the
    // name it lists as.
    const QByteArray hostName = copyHostName(source.found.entry().hostName, naming);
    // The folder is resolved on its own: no name of the source's can reach out of it.
    const ErrorContext to{Operation::Copy, withTrailingBackslash(destinationWindowsFolder) + listedName(hostName)};
    checkFault(FileOp::CopyWrite, to);
    // The whole folder path is parsed, with no name taken off; the copy's name is joined only
    // inside writeCopy.
    writeCopy(source, input, identity, m_resolver.parse(destinationWindowsFolder, to), hostName, to);
}

void WinFileSystem::copyFile(const QString &sourceWindowsPath, const QString &destinationWindowsPath)
{
    const OperationEnd end(*this);
    const ErrorContext context{Operation::Copy, sourceWindowsPath};
    // CopyRead is asked here with the source's path, before copy asks CopyWrite with the
    // destination's.
    checkFault(FileOp::CopyRead, context);
    copy(listed(sourceWindowsPath, context).state(), destinationWindowsPath);
}

void WinFileSystem::copyFile(const ListedFile &source, const QString &destinationWindowsPath)
{
    const OperationEnd end(*this);
    const ErrorContext context{Operation::Copy, source.windowsPath()};
    checkFault(FileOp::CopyRead, context);
    copy(openState(source, context), destinationWindowsPath);
}

void WinFileSystem::copyInto(const ListedFile &source, const QString &destinationWindowsFolder, CopyName naming)
{
    const OperationEnd end(*this);
    const ErrorContext context{Operation::Copy, source.windowsPath()};
    checkFault(FileOp::CopyRead, context);
    copyInto(openState(source, context), destinationWindowsFolder, naming);
}

// --- delete ---------------------------------------------------------------------------------------

void WinFileSystem::remove(ListedFileState &file, const ErrorContext &context)
{
    FolderEntry &entry = file.found.entry();
    HostFolder &folder = *file.found.folder;
    struct stat st {};
    // Held while the name goes: the file's other names see it changed, by this program.
    const UniqueFd handle = openEntry(folder.fd(), entry.hostName, st);
    if (!handle.valid())
        context.fail(errno);
    // Directories are refused; only a file or a link itself is removed.
    if (S_ISDIR(st.st_mode))
        context.fail(EISDIR);
    // As on Windows, a read-only file is not deleted until its attribute is cleared.
    if (S_ISREG(st.st_mode) && (st.st_mode & kAnyWrite) == 0 && !entry.readOnlyLifted)
        context.fail(EACCES);
    // A path-based delete, or a listed file that was never measured, takes its identity now, so
    // the comparison that follows passes.
    if (!file.entryIdentity)
        file.entryIdentity = FileIdentity::of(st);
    if (!m_resolver.isUnchanged(*file.entryIdentity, FileIdentity::of(st)))
        context.fail(changedReason(file));
    folder.beforeChange();
    if (::unlinkat(folder.fd(), entry.hostName.constData(), 0) != 0)
        context.fail(errno);
    // The removed flag keeps the name out of any later walk over the same reading.
    entry.removed = true;
    folder.afterRemoving(entry.hostName);
    struct stat after {};
    // When other names remain, the unlink changes the file they share. Recording it as this
    // program's own change means later deletes or copies of those names do not see it as changed.
    if (S_ISREG(st.st_mode) && st.st_nlink > 1 && ::fstat(handle.get(), &after) == 0)
        m_resolver.recordOwnChange(FileIdentity::of(st), FileIdentity::of(after));
}

void WinFileSystem::deleteFile(const QString &windowsPath)
{
    const OperationEnd end(*this);
    const ErrorContext context{Operation::Delete, windowsPath};
    checkFault(FileOp::Delete, context);
    remove(listed(windowsPath, context).state(), context);
}

void WinFileSystem::deleteFile(const ListedFile &file)
{
    const ErrorContext context{Operation::Delete, file.windowsPath()};
    checkFault(FileOp::Delete, context);
    remove(openState(file, context), context);
}

// --- text -----------------------------------------------------------------------------------------

TextFileReader WinFileSystem::read(const ListedFileState &file, const ErrorContext &context)
{
    qint64 size = 0;
    // The size found on opening is handed to the reader with the descriptor.
    UniqueFd input = openRegularFile(file.found.folder->fd(), file.found.entry().hostName, context, &size);
    return TextFileReader(std::move(input), file.windowsPath, size);
}

TextFileReader WinFileSystem::openText(const QString &windowsPath)
{
    const OperationEnd end(*this);
    const ErrorContext context{Operation::Open, windowsPath};
    checkFault(FileOp::OpenText, context);
    return read(listed(windowsPath, context).state(), context);
}

TextFileReader WinFileSystem::openText(const ListedFile &file)
{
    const ErrorContext context{Operation::Open, file.windowsPath()};
    checkFault(FileOp::OpenText, context);
    return read(openState(file, context), context);
}

} // namespace platform
