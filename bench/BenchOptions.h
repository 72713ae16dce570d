#pragma once

#include <QString>
#include <QStringList>

#include <optional>

using namespace Qt::StringLiterals;

// The command line of dialtrim-bench.
struct BenchOptions
{
    QStringList sizes{u"S"_s, u"M"_s, u"L"_s};
    int warmUps = 1;
    int runs = 5;
    QString parentFolder; // where the installations are laid out; empty: the temporary folder
    QString reportProgram;
    QStringList figures{u"analysis"_s, u"floor"_s, u"window"_s, u"report"_s,
                        u"json"_s, u"clean"_s, u"cleanfloor"_s, u"restore"_s};
    bool help = false;
    bool keep = false; // lay the installations out in parentFolder and keep them; measure nothing

    [[nodiscard]] bool wants(const QString &figure) const { return figures.contains(figure); }
};

// nullopt, with the reason in `error`, for a command line that makes no sense.
[[nodiscard]] std::optional<BenchOptions> parseBenchOptions(const QStringList &arguments, QString &error);

[[nodiscard]] QString benchUsage();
