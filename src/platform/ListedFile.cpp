#include "ListedFile.h"

#include "PathResolver.h"

namespace platform {

QString ListedFile::windowsPath() const
{
    return m_state ? m_state->windowsPath : QString();
}

QString ListedFile::name() const
{
    return m_state ? m_state->found.entry().name : QString();
}

FolderIdentity ListedFile::folderIdentity() const
{
    return m_state ? m_state->found.folder->identity() : FolderIdentity{};
}

} // namespace platform
