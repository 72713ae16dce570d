/*
 * Chooses the Wine prefix a program works in, trying in order: the --prefix option, WINEPREFIX,
 * ~/.wine when its registry records the installation, the newest front-end prefix that records it,
 * and finally ~/.wine. Only the --prefix folder is checked to be a Wine prefix; WINEPREFIX is
 * taken as it stands. Registries that cannot be read become passed-over notes instead of failures.
 * `choiceNotes` turns the result into lines for standard error, and `choosePrefixOfThisProcess`
 * joins both steps and reports through the caller's `tell`.
 */
#include "PrefixChoice.h"

#include "HostPath.h"
#include "PrefixSearch.h"

#include "platform/PlatformError.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace install {

namespace {

// The action named in every refusal of a --prefix.
const QString kUse = u"use the Wine prefix"_s;

// A Wine prefix is a folder with its registry or its drives in it; anything else is a mistake of
// the caller's that would otherwise quietly give a map with C: standing for "/".
QString checkedPrefix(const QString &given)
{
    const std::optional<QString> absolute = absoluteHostPath(given);
    // A relative path is resolved against the current folder, so it has no meaning once that
    // folder is gone.
    if (!absolute)
        throw platform::PlatformError(kUse, given, u"The current folder is gone, so a relative path names nothing"_s);
    const QFileInfo info(*absolute);
    if (!info.exists())
        throw platform::PlatformError(kUse, *absolute, u"No such folder"_s);
    if (!info.isDir())
        throw platform::PlatformError(kUse, *absolute, u"Not a folder"_s);
    const QDir dir(*absolute);
    // Any one of the three entries is enough: a prefix may be fresh, with drives but no registry
    // yet.
    if (!dir.exists(u"system.reg"_s) && !QFileInfo(dir.filePath(u"drive_c"_s)).isDir()
        && !QFileInfo(dir.filePath(u"dosdevices"_s)).isDir())
        throw platform::PlatformError(kUse, *absolute,
                                      u"Not a Wine prefix: it holds no system.reg, drive_c or dosdevices"_s);
    return *absolute;
}

} // namespace

PrefixPlaces placesOfThisProcess(std::optional<QString> option)
{
    // `qEnvironmentVariable` gives the empty text for an unset WINEPREFIX, so unset and empty are
    // treated the same.
    return {std::move(option), qEnvironmentVariable("WINEPREFIX"), QDir::homePath()};
}

PrefixChoice choosePrefix(const PrefixPlaces &places)
{
    if (places.option)
        return {checkedPrefix(*places.option), PrefixSource::Option, {}, {}};
    // A nonempty WINEPREFIX wins without any check or registry read.
    if (!places.environment.isEmpty())
        return {places.environment, PrefixSource::Environment, {}, {}};
    const QString homeWine = places.home + u"/.wine"_s;
    QStringList passedOver;
    // A ~/.wine registry that cannot be read is noted, not fatal, and the front-end search goes
    // on.
    try {
        if (recordsInstallation(homeWine))
            return {homeWine, PrefixSource::HomeWine, {}, {}};
    } catch (const platform::PlatformError &error) {
        passedOver.append(passedOverNote(homeWine, error.message()));
    }
    QStringList found = prefixesRecordingInstallation(places.home, passedOver);
    // No front-end records it, so the result falls back to ~/.wine, keeping whatever was passed
    // over.
    if (found.isEmpty())
        return {homeWine, PrefixSource::Default, {}, passedOver};
    // `found` is newest first: its first entry is chosen and the rest become `others`.
    const QString chosen = found.takeFirst();
    return {chosen, PrefixSource::FrontEnd, found, passedOver};
}

QStringList choiceNotes(const PrefixChoice &choice)
{
    QStringList notes = choice.passedOver;
    // The passed-over lines always come first; only a front-end choice adds lines naming prefixes.
    if (choice.source != PrefixSource::FrontEnd)
        return notes;
    notes.append(u"using the Wine prefix %1, whose registry records Flight Simulator 98"_s.arg(choice.folder));
    for (const QString &other : choice.others)
        notes.append(u"the Wine prefix %1 records it too (its system.reg changed earlier); --prefix %1 chooses it"_s
                         .arg(other));
    return notes;
}

std::optional<PrefixChoice> choosePrefixOfThisProcess(std::optional<QString> option,
                                                     const std::function<void(const QString &)> &tell)
{
    // Built outside the try so that only the choice itself is guarded.
    PrefixChoice choice;
    try {
        choice = choosePrefix(placesOfThisProcess(std::move(option)));
    } catch (const platform::PlatformError &error) {
        // A refused --prefix is told, and the nullopt tells the caller to stop.
        tell(error.message());
        return std::nullopt;
    }
    // Notes are told on success too, before the caller goes on.
    for (const QString &note : choiceNotes(choice))
        tell(note);
    return choice;
}

QString prefixHelp()
{
    return u"The Wine prefix is the folder --prefix names, else the one WINEPREFIX names. Without either,\n"
        "it is ~/.wine when its registry records Flight Simulator 98; else the first prefix of a Wine\n"
        "front-end whose registry records it: Lutris (~/Games/*), Bottles\n"
        "(~/.local/share/bottles/bottles/*), PlayOnLinux and Phoenicis (~/.PlayOnLinux/wineprefix/*),\n"
        "Steam's Proton (steamapps/compatdata/*/pfx in each Steam library). When several record it,\n"
        "the one whose system.reg changed last is used and the others are named on standard error.\n"
        "Else ~/.wine. A system.reg or libraryfolders.vdf that cannot be read is passed over and named\n"
        "there too. Nothing is written anywhere.\n"_s;
}

} // namespace install
