#pragma once

#include <QString>
#include <QStringView>

#include <string>
#include <string_view>

// The program's texts are UTF-16 (std::u16string) and so is QString: at the windows' edges a text
// passes from one to the other as the same code units, copied once, never decoded. (QString's
// fromUtf16 would drop a leading byte-order mark, which a file name may hold.)
namespace QtText {

[[nodiscard]] inline QString qt(std::u16string_view text)
{
    return QString(reinterpret_cast<const QChar *>(text.data()), static_cast<qsizetype>(text.size()));
}

// Refers to the QString's code units: valid while the QString lives unchanged.
[[nodiscard]] inline std::u16string_view view(QStringView text)
{
    return {text.utf16(), static_cast<std::size_t>(text.size())};
}

[[nodiscard]] inline std::u16string u16(QStringView text)
{
    return std::u16string(view(text));
}

} // namespace QtText
