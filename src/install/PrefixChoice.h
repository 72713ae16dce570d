#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace install {

enum class PrefixSource {
    Option,      // --prefix DIR
    Environment, // WINEPREFIX
    HomeWine,    // ~/.wine, whose registry records the installation
    FrontEnd,    // a prefix of a Wine front-end whose registry records it
    Default,     // ~/.wine, although no prefix looked at records an installation
};

struct PrefixChoice
{
    QString folder;
    PrefixSource source = PrefixSource::Default;
    // With FrontEnd: the other front-end prefixes that record an installation, newest first.
    QStringList others;
    // What the search could not read and passed over, one line each, in the order looked at.
    QStringList passedOver;
};

// What the choice is made from.
struct PrefixPlaces
{
    std::optional<QString> option; // --prefix DIR, as given
    QString environment;            // WINEPREFIX; empty when unset
    QString home;
};

// The places of this process: WINEPREFIX and HOME, with the --prefix the command line gave.
[[nodiscard]] PrefixPlaces placesOfThisProcess(std::optional<QString> option);

// The Wine prefix both programs use: --prefix, else WINEPREFIX, else ~/.wine when its registry
// records the installation, else the front-ends' prefix that records it (see PrefixSearch.h), else
// ~/.wine. Only reads. Throws platform::PlatformError when --prefix names no Wine prefix: no folder,
// or one holding none of system.reg, drive_c and dosdevices.
[[nodiscard]] PrefixChoice choosePrefix(const PrefixPlaces &places);

// The lines a program tells on standard error about the choice: what a search could not read,
// which prefix it chose and which others record the installation too; nothing when the prefix was
// named or is ~/.wine recording the installation.
[[nodiscard]] QStringList choiceNotes(const PrefixChoice &choice);

// What both programs do at start: choose the prefix of this process with the --prefix given, and
// pass the notes on the choice, or the failure of a --prefix that names no prefix, to `tell`.
// nullopt after such a failure.
[[nodiscard]] std::optional<PrefixChoice> choosePrefixOfThisProcess(std::optional<QString> option,
                                                                    const std::function<void(const QString &)> &tell);

// The paragraph of the programs' help texts that tells how the prefix is chosen.
[[nodiscard]] QString prefixHelp();

} // namespace install
