/*
 * Looks for Wine prefixes kept by front-ends under the home folder and finds which of them record
 * the simulator's installation. `frontEndPrefixes` gathers candidate folders from the fixed places
 * and from every Steam library. It keeps one spelling per real folder.
 * `prefixesRecordingInstallation` reads each candidate's registry and orders the matches by when
 * their system.reg changed. Read failures on the way become lines in the caller's `passedOver`
 * list, which both functions append to.
 */
#include "PrefixSearch.h"

#include "Installation.h"
#include "SteamLibraries.h"

#include "platform/PlatformError.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace install {

namespace {

// The folders directly inside `folder`, links to folders included, sorted by name.
QStringList subfolders(const QString &folder)
{
    QStringList found;
    const QDir dir(folder);
    // Without `QDir::Hidden`, names starting with a dot are left out; without `QDir::NoSymLinks`,
    // links to folders are kept.
    for (const QString &name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        found.append(dir.filePath(name));
    return found;
}

QDateTime registryChanged(const QString &prefixFolder)
{
    // Used only to order matches, newest first.
    return QFileInfo(prefixFolder + u"/system.reg"_s).lastModified();
}

} // namespace

QStringList frontEndPrefixes(const QString &home, QStringList &passedOver)
{
    QStringList candidates;
    // The order of these calls is the "order looked at" that later breaks ties.
    candidates += subfolders(home + u"/Games"_s);
    candidates += subfolders(home + u"/.local/share/bottles/bottles"_s);
    candidates += subfolders(home + u"/.PlayOnLinux/wineprefix"_s);
    // `steamLibraries` may add its own lines to `passedOver`.
    for (const QString &library : steamLibraries(home, passedOver)) {
        for (const QString &game : subfolders(library + u"/steamapps/compatdata"_s)) {
            // Only compatdata entries that hold a pfx folder are prefixes.
            if (QFileInfo(game + u"/pfx"_s).isDir())
                candidates.append(game + u"/pfx"_s);
        }
    }
    // A prefix reached twice, through a link, is one prefix.
    QStringList prefixes;
    QSet<QString> seen;
    for (const QString &candidate : std::as_const(candidates)) {
        // An empty canonical path means the folder does not exist, for example a dangling link, so
        // it is dropped. The first spelling met is the one kept.
        const QString real = QFileInfo(candidate).canonicalFilePath();
        if (real.isEmpty() || seen.contains(real))
            continue;
        seen.insert(real);
        prefixes.append(candidate);
    }
    return prefixes;
}

bool recordsInstallation(const QString &prefixFolder)
{
    return !GauModule::GetFS98Path(prefixFolder).isEmpty();
}

QStringList prefixesRecordingInstallation(const QString &home, QStringList &passedOver)
{
    std::vector<std::pair<QString, QDateTime>> recording;
    for (const QString &prefix : frontEndPrefixes(home, passedOver)) {
        try {
            // A registry that cannot be read skips only this prefix; the loop goes on.
            if (recordsInstallation(prefix))
                recording.emplace_back(prefix, registryChanged(prefix));
        } catch (const platform::PlatformError &error) {
            passedOver.append(passedOverNote(prefix, error.message()));
        }
    }
    // Sorted newest first; being stable, equal times keep the order looked at.
    std::stable_sort(recording.begin(), recording.end(),
                     [](const auto &a, const auto &b) { return a.second > b.second; });
    QStringList prefixes;
    for (const auto &entry : recording)
        prefixes.append(entry.first);
    return prefixes;
}

QString passedOverNote(const QString &prefixFolder, const QString &failure)
{
    return u"passed over the Wine prefix %1: %2"_s.arg(prefixFolder, failure);
}

} // namespace install
