/*
 * Identifies a Windows folder by the device and inode of the host folder it maps to, after asking
 * the fault seam.
 */
#include "FolderIdentity.h"

#include "FaultSeam.h"
#include "PlatformError.h"
#include "WinFileSystem.h"

#include <QFile>

#include <cerrno>
#include <sys/stat.h>

namespace platform {

FolderIdentity folderIdentity(const WinFileSystem &fs, const QString &windowsFolder)
{
    const QString operation = QStringLiteral("read attributes of");
    checkFault(FileOp::ReadAttributes, operation, windowsFolder);
    const QString host = fs.hostFolder(windowsFolder);
    struct stat info{};
    // stat follows links, so two Windows paths that end at one host folder give equal identities.
    if (::stat(QFile::encodeName(host).constData(), &info) != 0)
        throw PlatformError::fromErrno(operation, windowsFolder, errno);
    return {static_cast<quint64>(info.st_dev), static_cast<quint64>(info.st_ino)};
}

} // namespace platform
