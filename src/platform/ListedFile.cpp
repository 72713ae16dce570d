/*
 * Returns a null ListedFile's Windows path as empty text.
 */
#include "ListedFile.h"

namespace platform {

const std::u16string &ListedFile::windowsPath() const noexcept
{
    // Static, so the returned reference stays valid after the call.
    static const std::u16string none;
    return m_state ? m_state->windowsPath() : none;
}

} // namespace platform
