/*
 * Caches case-insensitive name lookups for each host folder, keyed by host path and guarded by a
 * stat stamp. A caller takes settledStamp before reading a folder, fills a Reading and passes it
 * to store, which keeps it only if the stamp has not changed. lookup checks the stamp again on
 * every call and drops a stale reading.
 */
#include "FolderNameCache.h"

#include <ctime>
#include <sys/stat.h>

namespace platform {

namespace {

std::optional<FolderStamp> stampOf(const QByteArray &hostFolder)
{
    struct stat st {};
    // A missing path or a non-folder gives nullopt, which never equals a kept stamp, so lookup
    // treats it as changed.
    if (::stat(hostFolder.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return std::nullopt;
    return FolderStamp{quint64(st.st_dev),         quint64(st.st_ino),        qint64(st.st_size),
                       qint64(st.st_mtim.tv_sec),  qint64(st.st_mtim.tv_nsec), qint64(st.st_ctim.tv_sec),
                       qint64(st.st_ctim.tv_nsec)};
}

bool settled(const FolderStamp &stamp, qint64 settledSeconds)
{
    timespec now {};
    // Without a clock the folder counts as unsettled, so no reading is kept.
    if (::clock_gettime(CLOCK_REALTIME, &now) != 0)
        return false;
    const qint64 latest = qint64(now.tv_sec) - settledSeconds;
    // Both times must be strictly older: with 3 settled seconds and the clock at 100, both must be
    // below 97.
    return stamp.modifiedSeconds < latest && stamp.changedSeconds < latest;
}

} // namespace

void FolderNameCache::Reading::add(const QString &upperName, const QString &storedName)
{
    const auto it = m_names.find(upperName);
    if (it == m_names.end())
        m_names.insert(upperName, storedName);
    else
        it.value() = QString();
}

FolderNameCache::Answer FolderNameCache::lookup(const QByteArray &hostFolder, const QString &upperName, QString &stored)
{
    const auto kept = m_folders.find(hostFolder);
    if (kept == m_folders.end())
        return Answer::Unknown;
    if (stampOf(hostFolder) != kept->stamp) {
        m_folders.erase(kept);
        return Answer::Unknown;
    }
    const auto name = kept->reading.m_names.constFind(upperName);
    if (name == kept->reading.m_names.cend())
        return Answer::Missing;
    if (name->isNull())
        return Answer::Ambiguous;
    stored = *name;
    return Answer::Found;
}

std::optional<FolderStamp> FolderNameCache::settledStamp(const QByteArray &hostFolder) const
{
    const auto stamp = stampOf(hostFolder);
    if (!stamp || !settled(*stamp, m_settledSeconds))
        return std::nullopt;
    return stamp;
}

void FolderNameCache::store(const QByteArray &hostFolder, const FolderStamp &before, Reading reading)
{
    if (stampOf(hostFolder) != before)
        return;
    // At the bound the whole cache is emptied at once; a folder that is already kept is replaced
    // and causes no clearing.
    if (m_folders.size() >= kMostFolders && !m_folders.contains(hostFolder))
        m_folders.clear();
    m_folders.insert(hostFolder, Kept{before, std::move(reading)});
}

} // namespace platform
