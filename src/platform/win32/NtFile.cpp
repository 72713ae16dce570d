#include "NtFile.h"

#include <winternl.h>

namespace platform::win32 {

UniqueHandle openInFolder(HANDLE folder, std::u16string_view name, ACCESS_MASK access, ULONG share, ULONG options,
                          long &status)
{
    // A name longer than a UNICODE_STRING holds is no name this folder can have.
    if (name.size() > 32767) {
        status = long(0xC0000033L); // STATUS_OBJECT_NAME_INVALID
        return {};
    }
    UNICODE_STRING objectName;
    objectName.Buffer = const_cast<wchar_t *>(reinterpret_cast<const wchar_t *>(name.data()));
    objectName.Length = USHORT(name.size() * sizeof(wchar_t));
    objectName.MaximumLength = objectName.Length;
    OBJECT_ATTRIBUTES attributes;
    InitializeObjectAttributes(&attributes, &objectName, OBJ_CASE_INSENSITIVE, folder, nullptr);
    IO_STATUS_BLOCK io{};
    HANDLE handle = INVALID_HANDLE_VALUE;
    status = ::NtOpenFile(&handle, access | SYNCHRONIZE, &attributes, &io, share,
                          options | FILE_SYNCHRONOUS_IO_NONALERT);
    return status == 0 ? UniqueHandle(handle) : UniqueHandle();
}

long setDeleteOnClose(HANDLE file, bool remove)
{
    FILE_DISPOSITION_INFORMATION record{};
    record.DoDeleteFile = remove ? TRUE : FALSE;
    IO_STATUS_BLOCK io{};
    return ::NtSetInformationFile(file, &io, &record, sizeof record, FileDispositionInformation);
}

long setAttributeWord(HANDLE file, DWORD attributes)
{
    FILE_BASIC_INFORMATION record{}; // times of zero are left as they are
    // Zero would leave the word as it is too; "no attribute" is spelt FILE_ATTRIBUTE_NORMAL.
    record.FileAttributes = attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes;
    IO_STATUS_BLOCK io{};
    return ::NtSetInformationFile(file, &io, &record, sizeof record, FileBasicInformation);
}

} // namespace platform::win32
