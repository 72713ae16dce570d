#pragma once

#include <windows.h>

#include <cstdint>

namespace platform::win32 {

// What GetFileInformationByHandle says of a file that tells it apart from any other file or any later
// state of it: the same volume and file index, unchanged in size and last write time.
struct FileIdentity
{
    std::uint32_t volume = 0;
    std::uint64_t index = 0;
    std::int64_t size = 0;
    std::uint64_t written = 0;

    [[nodiscard]] bool operator==(const FileIdentity &) const = default;
    // The same file, whatever became of its bytes.
    [[nodiscard]] bool sameFile(const FileIdentity &other) const noexcept
    {
        return volume == other.volume && index == other.index;
    }
};

[[nodiscard]] inline std::uint64_t fileTimeValue(const FILETIME &time) noexcept
{
    return (std::uint64_t(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

[[nodiscard]] inline std::int64_t sizeOf(DWORD high, DWORD low) noexcept
{
    return std::int64_t((std::uint64_t(high) << 32) | low);
}

[[nodiscard]] inline FileIdentity identityOf(const BY_HANDLE_FILE_INFORMATION &info) noexcept
{
    return {info.dwVolumeSerialNumber, (std::uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow,
            sizeOf(info.nFileSizeHigh, info.nFileSizeLow), fileTimeValue(info.ftLastWriteTime)};
}

} // namespace platform::win32
