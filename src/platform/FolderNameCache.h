#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>

namespace platform {

// The state of a host folder as stat() shows it: any change of its entries changes its
// modification and change times, and a folder put in its place has another identity.
struct FolderStamp
{
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedSeconds = 0;
    qint64 modifiedNanoseconds = 0;
    qint64 changedSeconds = 0;
    qint64 changedNanoseconds = 0;
    [[nodiscard]] bool operator==(const FolderStamp &) const = default;
};

// What the last full reading of a host folder said about its names, so that finding a name without
// regard to case costs a stat() of the folder instead of a reading of every entry.
//
// A reading is kept only for a folder that has not changed for a while (its times are at least
// kSettledSeconds old): a file system's clock may tick coarsely (two seconds on FAT), and a change
// within the tick of the last one would leave the times as they were. Any later change gives later
// times, so a stamp that still matches proves the names are those that were read. Every lookup
// compares the stamp first.
class FolderNameCache
{
public:
    static constexpr qint64 kSettledSeconds = 3;

    // `settledSeconds` other than kSettledSeconds is for tests that cannot wait for a folder to age.
    explicit FolderNameCache(qint64 settledSeconds = kSettledSeconds) : m_settledSeconds(settledSeconds) {}

    enum class Answer {
        Unknown,   // no current reading: read the folder
        Missing,   // no visible name has that upper-case form
        Found,     // exactly one has; `stored` is it
        Ambiguous, // two or more have
    };

    // The answer of the kept reading for a name in upper case, after checking that the folder is
    // as it was read.
    [[nodiscard]] Answer lookup(const QByteArray &hostFolder, const QString &upperName, QString &stored);

    // The folder's stamp when it has settled, to be taken before reading it; nullopt otherwise.
    [[nodiscard]] std::optional<FolderStamp> settledStamp(const QByteArray &hostFolder) const;

    // Collects a reading: the visible names in upper case with their stored forms.
    class Reading
    {
    public:
        void add(const QString &upperName, const QString &storedName);

    private:
        friend class FolderNameCache;
        QHash<QString, QString> m_names; // upper-case form -> stored name; a null text: ambiguous
    };

    // Keeps a whole reading of the folder that was started under `before`, unless the folder
    // changed meanwhile.
    void store(const QByteArray &hostFolder, const FolderStamp &before, Reading reading);

private:
    struct Kept
    {
        FolderStamp stamp;
        Reading reading;
    };

    // Folders read by case are few (GAUGES, a backup folder); a walk over many is not kept whole.
    static constexpr qsizetype kMostFolders = 32;

    qint64 m_settledSeconds;
    QHash<QByteArray, Kept> m_folders;
};

} // namespace platform
