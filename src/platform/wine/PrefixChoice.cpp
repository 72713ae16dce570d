/*
 * Chooses the Wine prefix a process uses: an explicit `--prefix` comes first, then `WINEPREFIX`,
 * then `~/.wine` when its registry records the installation, then a front-end prefix that records
 * it, and finally `~/.wine` anyway. `placesOfThisProcess` gathers the inputs and `choosePrefix`
 * decides. `choiceNotes` turns the choice into lines for standard error.
 * `choosePrefixOfThisProcess` runs all three in that order and hands each line, or the failure of
 * a bad `--prefix`, to the caller's `tell`. Only a `--prefix` folder is checked on disk; a
 * `WINEPREFIX` value is used as it stands.
 */
#include "PrefixChoice.h"

#include "HostPath.h"
#include "PrefixSearch.h"

#include "platform/PlatformError.h"
#include "platform/Text.h"

#include <cstdlib>

#include <sys/stat.h>

namespace platform::wine {

namespace {

// The operation text that every `PlatformError` thrown here carries.
constexpr std::u16string_view kUse = u"use the Wine prefix";

bool exists(const std::string &path)
{
    struct stat st {};
    // Any successful `stat` counts, whatever kind of entry it finds; every failure, whether
    // missing or unreadable, reads as absent.
    return ::stat(path.c_str(), &st) == 0;
}

// A Wine prefix is a folder with its registry or its drives in it; anything else is a mistake of
// the caller's that would otherwise quietly give a map with C: standing for "/".
std::string checkedPrefix(const std::string &given)
{
    // The later checks and the returned folder all use the path `requireAbsoluteHostPath` gives
    // back, not the caller's text.
    const std::string absolute = requireAbsoluteHostPath(given, kUse, fromUtf8(given));
    if (!exists(absolute))
        throw PlatformError(kUse, fromUtf8(absolute), u"No such folder");
    if (!isHostFolder(absolute))
        throw PlatformError(kUse, fromUtf8(absolute), u"Not a folder");
    // Any one of the three marks is enough: a folder holding only `drive_c` passes.
    if (!exists(absolute + "/system.reg") && !isHostFolder(absolute + "/drive_c")
        && !isHostFolder(absolute + "/dosdevices"))
        throw PlatformError(kUse, fromUtf8(absolute), u"Not a Wine prefix: it holds no system.reg, drive_c or dosdevices");
    return absolute;
}

} // namespace

PrefixPlaces placesOfThisProcess(std::optional<std::string> option)
{
    const char *environment = std::getenv("WINEPREFIX");
    // An unset `WINEPREFIX` becomes empty. `choosePrefix` treats that, and a set but empty value,
    // as no environment choice.
    return {std::move(option), environment ? std::string(environment) : std::string(), homeHostFolder()};
}

PrefixChoice choosePrefix(const PrefixPlaces &places)
{
    // A bad `--prefix` throws out of `choosePrefix` instead of falling back to the later sources.
    if (places.option)
        return {checkedPrefix(*places.option), PrefixSource::Option, {}, {}};
    if (!places.environment.empty())
        return {places.environment, PrefixSource::Environment, {}, {}};
    const std::string homeWine = places.home + "/.wine";
    std::vector<std::u16string> passedOver;
    // An unreadable `~/.wine` is not fatal: its failure becomes a passed-over note and the
    // front-end search still runs.
    try {
        if (recordsInstallation(homeWine))
            return {homeWine, PrefixSource::HomeWine, {}, {}};
    } catch (const PlatformError &error) {
        passedOver.push_back(passedOverNote(homeWine, error.message()));
    }
    // The search may add its own passed-over notes after this one. The front of its result is used
    // and the rest keep their order in `others`.
    std::vector<std::string> found = prefixesRecordingInstallation(places.home, passedOver);
    if (found.empty())
        return {homeWine, PrefixSource::Default, {}, std::move(passedOver)};
    std::string chosen = std::move(found.front());
    found.erase(found.begin());
    return {std::move(chosen), PrefixSource::FrontEnd, std::move(found), std::move(passedOver)};
}

std::vector<std::u16string> choiceNotes(const PrefixChoice &choice)
{
    std::vector<std::u16string> notes = choice.passedOver;
    // Only a `FrontEnd` choice adds lines of its own; `Option` and `Environment` choices carry no
    // passed-over notes, so they give none.
    if (choice.source != PrefixSource::FrontEnd)
        return notes;
    notes.push_back(u"using the Wine prefix " + fromUtf8(choice.folder) + u", whose registry records Flight Simulator 98");
    for (const std::string &other : choice.others) {
        const std::u16string folder = fromUtf8(other);
        notes.push_back(u"the Wine prefix " + folder + u" records it too (its system.reg changed earlier); --prefix "
                        + folder + u" chooses it");
    }
    return notes;
}

std::optional<PrefixChoice> choosePrefixOfThisProcess(std::optional<std::string> option,
                                                      const std::function<void(std::u16string_view)> &tell)
{
    PrefixChoice choice;
    try {
        // Only `PlatformError` is caught; other exceptions reach the caller. After a caught
        // failure no notes are told.
        choice = choosePrefix(placesOfThisProcess(std::move(option)));
    } catch (const PlatformError &error) {
        tell(error.message());
        return std::nullopt;
    }
    for (const std::u16string &note : choiceNotes(choice))
        tell(note);
    return choice;
}

std::u16string prefixHelp()
{
    return u"The Wine prefix is the folder --prefix names, else the one WINEPREFIX names. Without either,\n"
           u"it is ~/.wine when its registry records Flight Simulator 98; else the first prefix of a Wine\n"
           u"front-end whose registry records it: Lutris (~/Games/*), Bottles\n"
           u"(~/.local/share/bottles/bottles/*), PlayOnLinux and Phoenicis (~/.PlayOnLinux/wineprefix/*),\n"
           u"Steam's Proton (steamapps/compatdata/*/pfx in each Steam library). When several record it,\n"
           u"the one whose system.reg changed last is used and the others are named on standard error.\n"
           u"Else ~/.wine. A system.reg or libraryfolders.vdf that cannot be read is passed over and named\n"
           u"there too. Nothing is written anywhere.\n";
}

} // namespace platform::wine
