/*
 * Wraps opendir and readdir. The constructor records an open failure, and next skips the dot
 * entries and any name with no Windows form.
 */
#include "HostDir.h"

#include "WinNames.h"

#include <cerrno>
#include <cstring>

namespace platform {

HostDir::HostDir(const QByteArray &hostFolder) : m_dir(::opendir(hostFolder.constData()))
{
    if (!m_dir)
        m_openError = errno;
}

HostDir::~HostDir()
{
    if (m_dir)
        ::closedir(m_dir); // nothing useful to do with a failing close of a listing
}

bool HostDir::next(Entry &entry)
{
    if (!m_dir)
        return false;
    for (;;) {
        // readdir returns null both at the end and on an error, so errno is cleared first to tell
        // the two apart.
        errno = 0;
        const dirent *raw = ::readdir(m_dir);
        if (!raw) {
            m_readError = errno;
            return false;
        }
        const QByteArrayView hostName(raw->d_name, qsizetype(std::strlen(raw->d_name)));
        if (hostName == ".." || hostName == ".")
            continue;
        auto name = windowsNameFromHost(hostName);
        if (!name)
            continue;
        entry.hostName = hostName.toByteArray();
        entry.name = std::move(*name);
        entry.type = raw->d_type;
        return true;
    }
}

} // namespace platform
