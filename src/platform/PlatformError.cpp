/*
 * Builds and throws the platform layer's single failure type, whose text is "Cannot <operation>
 * <path>: <reason>". The three parts are kept apart so that message() can rebuild the UTF-16 text
 * on demand. what() holds the UTF-8 form, made once at construction. ErrorContext::fail is the
 * usual path: the caller's operation and path go in with an errno value or a reason.
 */
#include "PlatformError.h"

#include "Text.h"

#include <system_error>

namespace platform {

namespace {

std::u16string messageText(std::u16string_view operation, std::u16string_view windowsPath, std::u16string_view reason)
{
    std::u16string text = u"Cannot ";
    text += operation;
    text += u' ';
    text += windowsPath;
    text += u": ";
    text += reason;
    return text;
}

} // namespace

// what() is fixed here to the UTF-8 of the same text that message() rebuilds, so the two never
// differ.
PlatformError::PlatformError(std::u16string_view operation, std::u16string_view windowsPath, std::u16string_view reason)
    : std::runtime_error(toUtf8(messageText(operation, windowsPath, reason))), m_operation(operation),
      m_path(windowsPath), m_reason(reason)
{
}

PlatformError PlatformError::fromErrno(std::u16string_view operation, std::u16string_view windowsPath, int error)
{
    return PlatformError(operation, windowsPath, errorText(error));
}

std::u16string PlatformError::message() const
{
    return messageText(m_operation, m_path, m_reason);
}

std::u16string errorText(int error)
{
    // The reason is the standard library's generic text for the errno value, for example EACCES
    // gives "Permission denied".
    return fromUtf8(std::generic_category().message(error));
}

std::u16string messageOf(const std::exception &error)
{
    // Other exceptions fall back to what(), read as UTF-8, so any ill-formed bytes show as U+FFFD.
    if (const auto *platformError = dynamic_cast<const PlatformError *>(&error))
        return platformError->message();
    return fromUtf8(error.what());
}

void ErrorContext::fail(int error) const
{
    throw PlatformError::fromErrno(operation, windowsPath, error);
}

void ErrorContext::fail(std::u16string_view reason) const
{
    throw PlatformError(operation, windowsPath, reason);
}

} // namespace platform
