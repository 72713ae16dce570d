#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace GauModule {

// The text without its leading and trailing space characters; a tab or any other blank stays.
[[nodiscard]] QString trimSpaces(QStringView text);

// Whether a panel line refers to a gauge: after its leading spaces it starts with "gauge" (any
// case), or with an apostrophe when "GAUGE" stands anywhere in the line after its first character.
[[nodiscard]] bool isGaugeLine(const QString &line);

// The gauge name of a gauge line: the text between the first "=" and the first ",", or everything
// before the first "," when there is no "=", without its outer spaces. No name when the line has no
// comma or its first comma comes before its first "=". The name may be empty.
[[nodiscard]] std::optional<QString> gaugeNameOfLine(const QString &line);

// Both steps: the name a panel line contributes, if any.
[[nodiscard]] std::optional<QString> panelLineGauge(const QString &line);

} // namespace GauModule
