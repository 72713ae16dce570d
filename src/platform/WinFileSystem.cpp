#include "WinFileSystem.h"

#include "Attributes.h"
#include "DirSearch.h"
#include "FaultSeam.h"
#include "FolderNameCache.h"
#include "HostAttributes.h"
#include "HostDir.h"
#include "PathResolver.h"
#include "PlatformError.h"
#include "SafeCopy.h"
#include "WinNames.h"

#include <QFile>

#include <algorithm>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

const QString openOperation = QStringLiteral("open");
const QString listOperation = QStringLiteral("list");
const QString copyOperation = QStringLiteral("copy");

bool isFolder(const QByteArray &hostPath)
{
    struct stat st {};
    return ::stat(hostPath.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

WinFileSystem::WinFileSystem(DriveMap drives)
    : m_drives(std::move(drives)), m_names(std::make_unique<FolderNameCache>())
{
}

WinFileSystem::~WinFileSystem() = default;

// --- paths ----------------------------------------------------------------------------------------

namespace {

ResolvedPath resolvePath(const DriveMap &drives, FolderNameCache *cache, const QString &windowsPath,
                         const QString &operation)
{
    const PathResolver resolver(drives, cache);
    return resolver.resolve(resolver.parse(windowsPath, operation), operation, windowsPath);
}

ResolvedPath resolveFolder(const DriveMap &drives, FolderNameCache *cache, const QString &windowsFolder,
                           const QString &operation)
{
    ResolvedPath folder = resolvePath(drives, cache, windowsFolder, operation);
    if (!isFolder(folder.hostPath))
        throw PlatformError::fromErrno(operation, windowsFolder, ENOTDIR);
    return folder;
}

} // namespace

QString WinFileSystem::hostPath(const QString &windowsPath, const QString &operation) const
{
    return QFile::decodeName(resolvePath(m_drives, m_names.get(), windowsPath, operation).hostPath);
}

QString WinFileSystem::hostFolder(const QString &windowsFolder) const
{
    return QFile::decodeName(resolveFolder(m_drives, m_names.get(), windowsFolder, openOperation).hostPath);
}

QString WinFileSystem::canonicalFolder(const QString &windowsFolder) const
{
    checkFault(FileOp::List, openOperation, windowsFolder);
    const ResolvedPath folder = resolveFolder(m_drives, m_names.get(), windowsFolder, openOperation);
    const HostDir dir(folder.hostPath);
    if (dir.openError() != 0)
        throw PlatformError::fromErrno(openOperation, windowsFolder, dir.openError());
    return folder.windowsPath();
}

QStringList WinFileSystem::subfolders(const QString &windowsFolder) const
{
    checkFault(FileOp::List, listOperation, windowsFolder);
    const ResolvedPath folder = resolveFolder(m_drives, m_names.get(), windowsFolder, listOperation);
    HostDir dir(folder.hostPath);
    if (dir.openError() != 0)
        throw PlatformError::fromErrno(listOperation, windowsFolder, dir.openError());
    QStringList names;
    HostDir::Entry entry;
    while (dir.next(entry)) {
        const auto attributes =
            listingAttributes(PathResolver::hostChild(folder.hostPath, entry.hostName), entry.name, entry.type);
        if (attributes && (*attributes & Attr::Directory) && !(*attributes & (Attr::Hidden | Attr::System)))
            names.append(entry.name);
    }
    if (dir.readError() != 0)
        throw PlatformError::fromErrno(listOperation, windowsFolder, dir.readError());
    std::sort(names.begin(), names.end(), listingLess);
    return names;
}

// --- the directory search -------------------------------------------------------------------------

QString WinFileSystem::findFirst(const QString &pattern, int attributeFilter)
{
    m_search.reset();
    m_search = std::make_unique<DirSearch>(PathResolver(m_drives, m_names.get()), pattern, attributeFilter);
    return m_search->next();
}

QString WinFileSystem::findNext()
{
    return m_search ? m_search->next() : QString();
}

void WinFileSystem::forgetListedWords() noexcept
{
    if (m_search)
        m_search->forgetWords();
}

// --- attributes, length, copy, delete -------------------------------------------------------------

int WinFileSystem::attributes(const QString &windowsPath)
{
    const QString operation = QStringLiteral("read attributes of");
    checkFault(FileOp::ReadAttributes, operation, windowsPath);
    const ResolvedPath path = resolvePath(m_drives, m_names.get(), windowsPath, operation);
    // Right after a listing, its entries' stored bits are known; a fresh stat() still decides
    // whether the entry exists, what it is and whether it is read-only.
    KnownHostFacts known;
    if (m_search)
        known.hiddenAndSystem = m_search->keptHiddenAndSystem(path);
    int error = 0;
    const auto word = hostAttributes(path.hostPath, path.lastName(), error, known);
    if (!word)
        throw PlatformError::fromErrno(operation, windowsPath, error);
    return *word;
}

void WinFileSystem::setAttributes(const QString &windowsPath, int attributes)
{
    const QString operation = QStringLiteral("set attributes of");
    forgetListedWords();
    checkFault(FileOp::SetAttributes, operation, windowsPath);
    const ResolvedPath path = resolvePath(m_drives, m_names.get(), windowsPath, operation);
    if (const int error = setHostAttributes(path.hostPath, path.lastName(), attributes))
        throw PlatformError::fromErrno(operation, windowsPath, error);
}

qint64 WinFileSystem::fileLength(const QString &windowsPath)
{
    const QString operation = QStringLiteral("get the length of");
    checkFault(FileOp::Length, operation, windowsPath);
    const ResolvedPath path = resolvePath(m_drives, m_names.get(), windowsPath, operation);
    struct stat st {};
    if (::stat(path.hostPath.constData(), &st) != 0)
        throw PlatformError::fromErrno(operation, windowsPath, errno);
    if (S_ISDIR(st.st_mode))
        throw PlatformError::fromErrno(operation, windowsPath, EISDIR);
    return qint64(st.st_size);
}

void WinFileSystem::copyFile(const QString &sourceWindowsPath, const QString &destinationWindowsPath)
{
    forgetListedWords();
    checkFault(FileOp::CopyRead, copyOperation, sourceWindowsPath);
    const ResolvedPath source = resolvePath(m_drives, m_names.get(), sourceWindowsPath, copyOperation);

    checkFault(FileOp::CopyWrite, copyOperation, destinationWindowsPath);
    const PathResolver resolver(m_drives, m_names.get());
    WinPath destination = resolver.parse(destinationWindowsPath, copyOperation);
    if (destination.names.isEmpty())
        throw PlatformError::fromErrno(copyOperation, destinationWindowsPath, EISDIR);
    const QString name = destination.names.takeLast();
    const ResolvedPath folder = resolver.resolve(destination, copyOperation, destinationWindowsPath);
    // Any name that the destination would resolve to counts as taken, whatever its case.
    if (resolver.findName(folder, name, copyOperation, destinationWindowsPath))
        throw PlatformError::fromErrno(copyOperation, destinationWindowsPath, EEXIST);

    SafeCopy({source.hostPath, sourceWindowsPath}, folder.hostPath, name.toUtf8(), destinationWindowsPath).run();
}

void WinFileSystem::deleteFile(const QString &windowsPath)
{
    const QString operation = QStringLiteral("delete");
    forgetListedWords();
    checkFault(FileOp::Delete, operation, windowsPath);
    const ResolvedPath path = resolvePath(m_drives, m_names.get(), windowsPath, operation);
    struct stat st {};
    if (::lstat(path.hostPath.constData(), &st) != 0)
        throw PlatformError::fromErrno(operation, windowsPath, errno);
    if (S_ISDIR(st.st_mode))
        throw PlatformError::fromErrno(operation, windowsPath, EISDIR);
    // As on Windows, a read-only file is not deleted until its attribute is cleared.
    if (S_ISREG(st.st_mode) && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        throw PlatformError::fromErrno(operation, windowsPath, EACCES);
    if (::unlink(path.hostPath.constData()) != 0)
        throw PlatformError::fromErrno(operation, windowsPath, errno);
}

TextFileReader WinFileSystem::openText(const QString &windowsPath)
{
    checkFault(FileOp::OpenText, openOperation, windowsPath);
    const ResolvedPath path = resolvePath(m_drives, m_names.get(), windowsPath, openOperation);
    return TextFileReader(QFile::decodeName(path.hostPath), windowsPath);
}

} // namespace platform
