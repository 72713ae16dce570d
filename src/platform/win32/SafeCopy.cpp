#include "SafeCopy.h"

#include "NtFile.h"
#include "UniqueHandle.h"
#include "WideText.h"
#include "Win32Error.h"

#include "platform/FaultSeam.h"

#include <cerrno>
#include <csignal>
#include <memory>
#include <string>

namespace platform::win32 {

namespace {

constexpr DWORD kChunkSize = 1 << 16;

// --- the temporary file, Ctrl+C and signals ------------------------------------------------------

// The temporary file a copy is writing, for the handlers that remove it when the program is stopped
// meanwhile: the console's control handler runs on a thread of its own while the copy goes on, so
// both sides hold the lock while they touch it.
class PendingTemporary
{
public:
    // Made once and never destroyed: a handler may still run while the program ends.
    static PendingTemporary &instance()
    {
        static PendingTemporary *const pending = new PendingTemporary;
        return *pending;
    }

    void set(const std::wstring &path)
    {
        const Lock lock(m_lock);
        m_path = path;
        m_active = true;
    }
    void clear()
    {
        const Lock lock(m_lock);
        m_active = false;
    }
    // Moves the temporary to its name, never replacing a file; 0 or the error. A handler never
    // removes the temporary halfway through.
    [[nodiscard]] unsigned long move(const std::wstring &to)
    {
        const Lock lock(m_lock);
        if (!m_active)
            return ERROR_OPERATION_ABORTED;
        if (!::MoveFileExW(m_path.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH))
            return ::GetLastError();
        m_active = false;
        return 0;
    }
    // The temporary goes (the copy's open handle lets the name go when the process ends).
    void removeNow()
    {
        const Lock lock(m_lock);
        if (m_active)
            ::DeleteFileW(m_path.c_str());
        m_active = false;
    }

private:
    class Lock
    {
    public:
        explicit Lock(CRITICAL_SECTION &section) : m_section(section) { ::EnterCriticalSection(&m_section); }
        ~Lock() { ::LeaveCriticalSection(&m_section); }
        Lock(const Lock &) = delete;
        Lock &operator=(const Lock &) = delete;

    private:
        CRITICAL_SECTION &m_section;
    };

    PendingTemporary()
    {
        ::InitializeCriticalSection(&m_lock);
        ::SetConsoleCtrlHandler(onControlEvent, TRUE);
    }

    // Ctrl+C, Ctrl+Break, the console closed: then the default handler ends the program.
    static BOOL WINAPI onControlEvent(DWORD)
    {
        instance().removeNow();
        return FALSE;
    }

    CRITICAL_SECTION m_lock; // recursive: a signal raised on the copying thread may take it again
    std::wstring m_path;
    bool m_active = false;
};

extern "C" void removeTemporaryAndStop(int signal)
{
    PendingTemporary::instance().removeNow();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// While a temporary exists: the C library's signals remove it too, as Ctrl+C does.
class TemporaryGuard
{
public:
    explicit TemporaryGuard(const std::wstring &path)
    {
        PendingTemporary::instance().set(path);
        m_previousInt = std::signal(SIGINT, removeTemporaryAndStop);
        m_previousTerm = std::signal(SIGTERM, removeTemporaryAndStop);
    }
    ~TemporaryGuard()
    {
        PendingTemporary::instance().clear();
        std::signal(SIGINT, m_previousInt);
        std::signal(SIGTERM, m_previousTerm);
    }
    TemporaryGuard(const TemporaryGuard &) = delete;
    TemporaryGuard &operator=(const TemporaryGuard &) = delete;

private:
    void (*m_previousInt)(int) = SIG_DFL;
    void (*m_previousTerm)(int) = SIG_DFL;
};

// A temporary name in the destination folder: hidden, so a listing never shows a half-written copy.
std::wstring temporaryName(int attempt)
{
    static unsigned counter = 0;
    return L".dialtrim-copy-" + std::to_wstring(::GetCurrentProcessId()) + L'-' + std::to_wstring(counter++) + L'-'
           + std::to_wstring(attempt);
}

// The hook's word for a file system that cannot mark a file for deletion, as for one without the
// Linux build's unnamed files.
bool lacksDeleteMark(int error)
{
    return error == EOPNOTSUPP || error == ENOSYS || error == EINVAL;
}

// Gets rid of a temporary whose copy failed, however far it got.
void discard(UniqueHandle &target, const std::wstring &path)
{
    (void)setDeleteOnClose(target.get(), true);
    target.reset();
    ::DeleteFileW(path.c_str());
}

} // namespace

SafeCopy::SafeCopy(HANDLE source, const FileIdentity &sourceIdentity, DWORD sourceAttributes,
                   ErrorContext sourceContext, const FolderHandle &folder, std::u16string name,
                   ErrorContext destination)
    : m_source(source), m_sourceIdentity(sourceIdentity), m_sourceAttributes(sourceAttributes),
      m_sourceContext(sourceContext), m_folder(folder), m_name(std::move(name)), m_destination(destination)
{
}

void SafeCopy::copyBytes(HANDLE target) const
{
    const auto buffer = std::make_unique_for_overwrite<char[]>(kChunkSize);
    for (;;) {
        checkFault(FileOp::CopyRead, m_sourceContext);
        DWORD got = 0;
        if (!::ReadFile(m_source, buffer.get(), kChunkSize, &got, nullptr))
            failLast(m_sourceContext);
        if (got == 0)
            break;
        checkFault(FileOp::CopyWrite, m_destination);
        DWORD put = 0;
        if (!::WriteFile(target, buffer.get(), got, &put, nullptr))
            failLast(m_destination);
        if (put != got)
            fail(m_destination, ERROR_DISK_FULL);
    }
    // A file written to while it was read may be torn: such a copy must not count.
    BY_HANDLE_FILE_INFORMATION after{};
    if (!::GetFileInformationByHandle(m_source, &after))
        failLast(m_sourceContext);
    if (identityOf(after) != m_sourceIdentity)
        m_sourceContext.fail(u"The file changed while it was copied");

    // As Windows' own copy, the copy keeps the last write time; it is hidden no more.
    if (!::SetFileTime(target, nullptr, nullptr, &after.ftLastWriteTime))
        failLast(m_destination);
    const DWORD kept = m_sourceAttributes & FILE_ATTRIBUTE_ARCHIVE;
    if (const long status = setAttributeWord(target, kept))
        fail(m_destination, errorOfStatus(status));

    checkFault(FileOp::CopyWrite, m_destination);
    if (!::FlushFileBuffers(target))
        failLast(m_destination);
}

void SafeCopy::run() const
{
    const int unmarkable = askFault(FileOp::CopyUnnamed, m_destination.windowsPath);
    if (unmarkable != 0 && !lacksDeleteMark(unmarkable))
        m_destination.fail(unmarkable);

    UniqueHandle target;
    std::wstring temporary;
    for (int attempt = 0; !target.valid() && attempt < 100; ++attempt) {
        temporary = m_folder.nativeChild(temporaryName(attempt));
        target = UniqueHandle(::CreateFileW(temporary.c_str(), GENERIC_WRITE | DELETE,
                                            FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                            FILE_ATTRIBUTE_HIDDEN, nullptr));
        if (!target.valid() && ::GetLastError() != ERROR_FILE_EXISTS && ::GetLastError() != ERROR_ALREADY_EXISTS)
            failLast(m_destination);
    }
    if (!target.valid())
        fail(m_destination, ERROR_FILE_EXISTS);
    const TemporaryGuard guard(temporary);
    // Marked at once: from here on, only the copy's own success keeps the file.
    const bool marked = unmarkable == 0 && setDeleteOnClose(target.get(), true) == 0;
    try {
        copyBytes(target.get());
        if (marked) {
            if (const long status = setDeleteOnClose(target.get(), false))
                fail(m_destination, errorOfStatus(status));
        }
        if (const unsigned long error = PendingTemporary::instance().move(m_folder.nativeChild(wide(m_name))))
            fail(m_destination, error);
    } catch (...) {
        discard(target, temporary);
        throw;
    }
    // Read-only last, so that a failed move could still delete the temporary.
    if (m_sourceAttributes & FILE_ATTRIBUTE_READONLY)
        (void)setAttributeWord(target.get(), (m_sourceAttributes & FILE_ATTRIBUTE_ARCHIVE) | FILE_ATTRIBUTE_READONLY);
}

} // namespace platform::win32
