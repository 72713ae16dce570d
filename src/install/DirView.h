#pragma once

#include <QString>

namespace GauModule {

// What the installation lookup needs of a directory list: the folder it shows, and opening another.
class DirView
{
public:
    virtual ~DirView() = default;
    // The open folder, without a trailing backslash except at a drive's root ("C:\").
    [[nodiscard]] virtual QString path() const = 0;
    // Opens a folder (or, for "D:", that drive's current folder). Throws platform::PlatformError
    // and changes nothing when the folder or its drive cannot be reached.
    virtual void setPath(const QString &text) = 0;
};

} // namespace GauModule
