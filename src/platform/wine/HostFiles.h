#pragma once

#include "UniqueFd.h"

#include "platform/TextFileReader.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {
struct ErrorContext;
}

namespace platform::wine {

// Opens a file of a folder for reading without blocking on what is not a regular file, and refuses
// it then (links are followed). Throws PlatformError in the given context. `size`, when given,
// receives its size.
[[nodiscard]] UniqueFd openRegularFile(int folderFd, const char *hostName, const ErrorContext &context,
                                       std::int64_t *size = nullptr);

// The bytes of an open file, for a TextFileReader; a failure names the file's Windows path ("read").
class FileByteSource final : public ByteSource
{
public:
    FileByteSource(UniqueFd file, std::u16string_view windowsPath, std::uint64_t size);

    [[nodiscard]] std::size_t read(char *buffer, std::size_t size) override;
    void rewind() override;
    [[nodiscard]] std::uint64_t sizeHint() const override { return m_size; }

private:
    UniqueFd m_file;
    std::u16string m_windowsPath;
    std::uint64_t m_size;
};

// The whole content of the regular file hostPath. Asks the fault seam (OpenText, then ReadText) and
// throws PlatformError("open" or "read", windowsPath, reason). Pipes, devices and folders are
// refused rather than read, since reading them could block or never end.
[[nodiscard]] std::string readHostFile(const std::string &hostPath, std::u16string_view windowsPath);

} // namespace platform::wine
