#pragma once

#include "platform/PlatformError.h"

#include <string>
#include <string_view>

namespace GauModule {

// What the installation lookup needs of a directory list: the folder it shows, and opening another.
class DirView
{
public:
    virtual ~DirView() = default;
    // The open folder, without a trailing backslash except at a drive's root ("C:\").
    [[nodiscard]] virtual std::u16string path() const = 0;
    // Opens a folder (or, for "D:", that drive's current folder). Throws platform::PlatformError
    // and changes nothing when the folder or its drive cannot be reached.
    virtual void setPath(std::u16string_view text) = 0;

    // setPath(), with false instead of the PlatformError, for the callers that go on without the folder.
    bool trySetPath(std::u16string_view text)
    {
        try {
            setPath(text);
            return true;
        } catch (const platform::PlatformError &) {
            return false;
        }
    }
};

} // namespace GauModule
