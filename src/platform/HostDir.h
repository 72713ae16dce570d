#pragma once

#include <QByteArray>
#include <QString>

#include <dirent.h>

namespace platform {

// One pass over a host folder's entries with readdir. Only names that can be Windows names come
// out; "." and ".." never do. Move-only in spirit: not copyable, the destructor closes.
class HostDir
{
public:
    struct Entry
    {
        QByteArray hostName;
        QString name;
        unsigned char type = DT_UNKNOWN; // d_type: DT_DIR, DT_REG, DT_LNK, DT_UNKNOWN, ...
    };

    explicit HostDir(const QByteArray &hostFolder);
    ~HostDir();
    HostDir(const HostDir &) = delete;
    HostDir &operator=(const HostDir &) = delete;

    // 0 when open, else the errno of opendir.
    [[nodiscard]] int openError() const noexcept { return m_openError; }
    // The next visible entry; false at the end or on a read error (see readError()).
    bool next(Entry &entry);
    [[nodiscard]] int readError() const noexcept { return m_readError; }

private:
    DIR *m_dir = nullptr;
    int m_openError = 0;
    int m_readError = 0;
};

} // namespace platform
