#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The command line of dialtrim-bench.
struct BenchOptions
{
    QStringList sizes{QStringLiteral("S"), QStringLiteral("M"), QStringLiteral("L")};
    int warmUps = 1;
    int runs = 5;
    QString parentFolder; // where the installations are laid out; empty: the temporary folder
    QString reportProgram;
    QStringList figures{QStringLiteral("analysis"), QStringLiteral("floor"), QStringLiteral("window"),
                        QStringLiteral("report"), QStringLiteral("clean"), QStringLiteral("cleanfloor")};
    bool help = false;

    [[nodiscard]] bool wants(const QString &figure) const { return figures.contains(figure); }
};

// nullopt, with the reason in `error`, for a command line that makes no sense.
[[nodiscard]] std::optional<BenchOptions> parseBenchOptions(const QStringList &arguments, QString &error);

[[nodiscard]] QString benchUsage();
