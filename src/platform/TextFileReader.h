#pragma once

#include "UniqueFd.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>
#include <QStringView>

#include <functional>

namespace platform {

// A text file read line by line with an end-of-file test, the way the simulator's files are read:
// a line ends at CR, at CR LF, or at LF alone; the last line needs no terminator, and an empty file
// has no line. Valid UTF-8 is read as UTF-8, anything else as Windows-1252 (its five undefined
// bytes map to the same code points, as on Windows); the choice is made once for the whole file.
// A UTF-8 byte-order mark at the start of the file, or of a line, is skipped. NUL and other
// control bytes are ordinary characters.
//
// The file is streamed, so memory stays bounded whatever its size or its longest line: a large file
// is read twice, once to choose the encoding and once for its lines. Move-only.
class TextFileReader
{
public:
    // Opens hostPath; windowsPath names the file in failures. Throws PlatformError.
    TextFileReader(const QString &hostPath, const QString &windowsPath);
    // Takes an open regular file, read from its start; its size, when the caller knows it already.
    TextFileReader(UniqueFd file, QString windowsPath, qint64 size = -1);
    // For decoding bytes already in memory (tests, fuzzing).
    [[nodiscard]] static TextFileReader fromBytes(QByteArray bytes);

    TextFileReader(TextFileReader &&) noexcept = default;
    TextFileReader &operator=(TextFileReader &&) noexcept = default;
    TextFileReader(const TextFileReader &) = delete;
    TextFileReader &operator=(const TextFileReader &) = delete;

    [[nodiscard]] bool atEnd();
    // The next line without its terminator. Only valid while !atEnd(); the empty text after.
    QString readLine();
    // The next line in pieces, in order; once `piece` returns false the rest of the line is skipped
    // without being decoded.
    void readLine(const std::function<bool(QStringView)> &piece);

    [[nodiscard]] bool isUtf8() const noexcept { return m_utf8; }

private:
    TextFileReader() = default;
    void start();
    [[nodiscard]] bool chooseUtf8();
    // Makes at least `want` unread bytes available unless the file ends first; false when none is.
    bool fill(qsizetype want);
    [[nodiscard]] bool startsWithMark();
    // The bytes as text, in storage kept from one piece to the next.
    [[nodiscard]] QStringView decode(QByteArrayView bytes);
    [[nodiscard]] qsizetype wholeSequences(qsizetype from, qsizetype to) const;

    UniqueFd m_file; // invalid once everything is in the buffer
    QString m_windowsPath;
    QByteArray m_buffer;
    qsizetype m_pos = 0;
    qsizetype m_end = 0;
    bool m_utf8 = true;
    QStringDecoder m_decoder;
    QString m_text;
};

// Decodes bytes the same way: UTF-8 (a leading byte-order mark skipped) when valid, else Windows-1252.
[[nodiscard]] QString decodeText(QByteArrayView bytes);

struct ErrorContext;

// Opens a file of a folder for reading without blocking on what is not a regular file, and refuses
// it then (links are followed). Throws PlatformError in the given context.
// `size`, when given, receives its size.
[[nodiscard]] UniqueFd openRegularFile(int folderFd, const QByteArray &hostName, const ErrorContext &context,
                                       qint64 *size = nullptr);

} // namespace platform
