#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::wine {

enum class PrefixSource {
    Option,      // --prefix DIR
    Environment, // WINEPREFIX
    HomeWine,    // ~/.wine, whose registry records the installation
    FrontEnd,    // a prefix of a Wine front-end whose registry records it
    Default,     // ~/.wine, although no prefix looked at records an installation
};

// Host paths are the host's bytes.
struct PrefixChoice
{
    std::string folder;
    PrefixSource source = PrefixSource::Default;
    // With FrontEnd: the other front-end prefixes that record an installation, newest first.
    std::vector<std::string> others;
    // What the search could not read and passed over, one line each, in the order looked at.
    std::vector<std::u16string> passedOver;
};

// What the choice is made from.
struct PrefixPlaces
{
    std::optional<std::string> option; // --prefix DIR, as given
    std::string environment;            // WINEPREFIX; empty when unset
    std::string home;
};

// The places of this process: WINEPREFIX and HOME, with the --prefix the command line gave.
[[nodiscard]] PrefixPlaces placesOfThisProcess(std::optional<std::string> option);

// The Wine prefix both programs use: --prefix, else WINEPREFIX, else ~/.wine when its registry
// records the installation, else the front-ends' prefix that records it (see PrefixSearch.h), else
// ~/.wine. Only reads. Throws platform::PlatformError when --prefix names no Wine prefix: no folder,
// or one holding none of system.reg, drive_c and dosdevices.
[[nodiscard]] PrefixChoice choosePrefix(const PrefixPlaces &places);

// The lines a program tells on standard error about the choice: what a search could not read,
// which prefix it chose and which others record the installation too; nothing when the prefix was
// named or is ~/.wine recording the installation.
[[nodiscard]] std::vector<std::u16string> choiceNotes(const PrefixChoice &choice);

// What both programs do at start: choose the prefix of this process with the --prefix given, and
// pass the notes on the choice, or the failure of a --prefix that names no prefix, to `tell`.
// nullopt after such a failure.
[[nodiscard]] std::optional<PrefixChoice> choosePrefixOfThisProcess(std::optional<std::string> option,
                                                                    const std::function<void(std::u16string_view)> &tell);

// The paragraph of the programs' help texts that tells how the prefix is chosen.
[[nodiscard]] std::u16string prefixHelp();

} // namespace platform::wine
