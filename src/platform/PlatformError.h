#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace platform {

// The one failure of the platform layer. Its message reads
//   "Cannot <operation> <Windows path>: <reason>"
// for example "Cannot delete C:\FS98\GAUGES\Clock.GAU: Permission denied". what() gives the message
// in UTF-8.
class PlatformError : public std::runtime_error
{
public:
    PlatformError(std::u16string_view operation, std::u16string_view windowsPath, std::u16string_view reason);

    // From an errno value (ENOENT, EACCES, ...); the reason is the system's text for it.
    [[nodiscard]] static PlatformError fromErrno(std::u16string_view operation, std::u16string_view windowsPath,
                                                 int error);

    [[nodiscard]] const std::u16string &operation() const noexcept { return m_operation; }
    [[nodiscard]] const std::u16string &windowsPath() const noexcept { return m_path; }
    [[nodiscard]] const std::u16string &reason() const noexcept { return m_reason; }
    [[nodiscard]] std::u16string message() const;

private:
    std::u16string m_operation;
    std::u16string m_path;
    std::u16string m_reason;
};

// The system's text for an errno value, as a failure's reason.
[[nodiscard]] std::u16string errorText(int error);

// The message of any failure: a PlatformError's own, else the exception's text.
[[nodiscard]] std::u16string messageOf(const std::exception &error);

// The operation words of the platform layer's failures, each spelt once.
namespace Operation {
inline constexpr std::u16string_view Open = u"open";
inline constexpr std::u16string_view List = u"list";
inline constexpr std::u16string_view Read = u"read";
inline constexpr std::u16string_view ReadAttributes = u"read attributes of";
inline constexpr std::u16string_view SetAttributes = u"set attributes of";
inline constexpr std::u16string_view Length = u"get the length of";
inline constexpr std::u16string_view Copy = u"copy";
inline constexpr std::u16string_view Delete = u"delete";
} // namespace Operation

// What a failure names: the operation and the Windows path it was asked for. It refers to texts
// that outlive it (the operation's own arguments).
struct ErrorContext
{
    std::u16string_view operation;
    std::u16string_view windowsPath;

    [[noreturn]] void fail(int error) const;
    [[noreturn]] void fail(std::u16string_view reason) const;
};

} // namespace platform
