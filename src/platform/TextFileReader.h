#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace platform {

// A text file read line by line with an end-of-file test, the way the simulator's files are read:
// a line ends at CR, at CR LF, or at LF alone; the last line needs no terminator, and an empty file
// has no line. Valid UTF-8 is read as UTF-8, anything else as Windows-1252 (its five undefined
// bytes map to the same code points, as on Windows); the choice is made once for the whole file.
// A UTF-8 byte-order mark at the start of the file, or of a line, is skipped. NUL and other
// control bytes are ordinary characters.
// Move-only; the file is read whole when opened and closed at once.
class TextFileReader
{
public:
    // hostPath is opened; windowsPath names the file in failures. Throws PlatformError.
    TextFileReader(const QString &hostPath, const QString &windowsPath);
    // For decoding bytes already in memory (tests, fuzzing).
    [[nodiscard]] static TextFileReader fromBytes(QByteArray bytes);

    TextFileReader(TextFileReader &&) noexcept = default;
    TextFileReader &operator=(TextFileReader &&) noexcept = default;
    TextFileReader(const TextFileReader &) = delete;
    TextFileReader &operator=(const TextFileReader &) = delete;

    [[nodiscard]] bool atEnd() const noexcept;
    // The next line without its terminator. Only valid while !atEnd(); the empty text after.
    QString readLine();

    [[nodiscard]] bool isUtf8() const noexcept { return m_utf8; }

private:
    TextFileReader() = default;
    void decideEncoding();

    QByteArray m_bytes;
    qsizetype m_pos = 0;
    bool m_utf8 = true;
};

// Decodes bytes the same way: UTF-8 (a leading byte-order mark skipped) when valid, else Windows-1252.
[[nodiscard]] QString decodeText(QByteArrayView bytes);

// The whole content of the regular file hostPath. Asks the fault seam (OpenText, then ReadText) and
// throws PlatformError("open" or "read", windowsPath, reason). Pipes, devices and folders are
// refused rather than read, since reading them could block or never end.
[[nodiscard]] QByteArray readHostFile(const QString &hostPath, const QString &windowsPath);

} // namespace platform
