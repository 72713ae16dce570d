#include "GaugeInventory.h"

#include "GaugeList.h"
#include "PanelLine.h"
#include "Views.h"

#include "platform/Text.h"
#include "platform/WinFileSystem.h"

#include <iterator>

namespace GauModule {

namespace {

constexpr char16_t kMark = u'*';

// A gauge file's entry: its name less the extension.
[[nodiscard]] std::u16string_view entryOf(std::u16string_view fileName)
{
    return fileName.substr(0, fileName.size() >= 4 ? fileName.size() - 4 : 0);
}

[[nodiscard]] std::u16string gaugeFilePath(std::u16string_view cPathFS98, std::u16string_view entry)
{
    std::u16string path(cPathFS98);
    path += u"GAUGES\\";
    path += entry;
    path += u".GAU";
    return path;
}

// The file the listing gave: a name rebuilt from the entry could reach another one. An entry that
// was not listed is measured by the path built from it.
[[nodiscard]] std::int64_t lengthOf(std::u16string_view cPathFS98, const GaugeList &colGauFiles, int position,
                                    platform::WinFileSystem &fs)
{
    const platform::ListedFile &file = colGauFiles.file(position);
    return file.isNull() ? fs.fileLength(gaugeFilePath(cPathFS98, colGauFiles.item(position))) : fs.fileLength(file);
}

// Panel names never carry outer spaces, so " Clock" must count as used when a panel names Clock:
// marking it would put a gauge a panel refers to up for deletion.
[[nodiscard]] bool isUsed(const GaugeList &colGauFiles, int position, const GaugeList &colGauUsed)
{
    if (colGauUsed.containsUpper(colGauFiles.upperItem(position)))
        return true;
    const std::u16string &entry = colGauFiles.item(position);
    const std::u16string_view trimmed = trimSpaces(entry);
    return trimmed.size() != entry.size() && colGauUsed.contains(trimmed);
}

// The upper-case form of the entry as listed: the one the list keeps, less the mark the marking
// put in front of it (which upper-cases to itself).
[[nodiscard]] std::u16string_view listedUpper(const GaugeList &colGauFiles, int position)
{
    const std::u16string_view upper = colGauFiles.upperItem(position);
    return isMarked(colGauFiles, position) ? upper.substr(1) : upper;
}

} // namespace

void FindGauFiles(std::u16string_view cPathFS98, GaugeList &colGauFiles, platform::WinFileSystem &fs,
                  ProgressView &progress)
{
    std::u16string pattern(cPathFS98);
    pattern += u"GAUGES\\*.GAU";
    for (std::u16string name = fs.findFirst(pattern, 0); !name.empty(); name = fs.findNext()) {
        const std::u16string_view entry = entryOf(name);
        showText(progress, u"Retrieving .GAU files information...\rFound ", entry);
        colGauFiles.append(std::u16string(entry), fs.foundFile());
    }
}

std::int16_t MarkUnusedGauges(std::u16string_view cPathFS98, GaugeList &colGauFiles, const GaugeList &colGauUsed,
                              platform::WinFileSystem &fs, ProgressView &progress, MainView &main)
{
    ByteTotal total;
    std::int16_t count = 0;
    const int n = colGauFiles.count();
    for (int i = 1; i <= n; ++i) {
        showText(progress, u"Checking ", colGauFiles.item(i));
        if (isUsed(colGauFiles, i, colGauUsed))
            continue;
        total += std::uint64_t(lengthOf(cPathFS98, colGauFiles, i, fs));
        std::u16string marked(1, kMark);
        marked += colGauFiles.item(i);
        colGauFiles.replace(i, std::move(marked));
        if (count < kMaxGaugeCount)
            ++count;
    }
    main.setSpaceText(spaceText(total));
    return count;
}

// An entry that was not listed (one a caller put in) can only have its mark taken off.
std::u16string unmarkedEntry(const GaugeList &colGauFiles, int position)
{
    const platform::ListedFile &file = colGauFiles.file(position);
    if (!file.isNull())
        return std::u16string(entryOf(file.name()));
    const std::u16string &entry = colGauFiles.item(position);
    return entry.starts_with(kMark) ? entry.substr(1) : entry;
}

bool isMarked(const GaugeList &colGauFiles, int position)
{
    const platform::ListedFile &file = colGauFiles.file(position);
    const std::u16string &entry = colGauFiles.item(position);
    return file.isNull() ? entry.starts_with(kMark) : entry != entryOf(file.name());
}

std::vector<std::u16string> MissingGauges(const GaugeList &colGauFiles, const GaugeList &colGauUsed)
{
    UpperIndex present;
    std::string key;
    for (int i = 1; i <= colGauFiles.count(); ++i) {
        const std::u16string_view upper = listedUpper(colGauFiles, i);
        UpperIndex::keyOfUpper(upper, key);
        present.add(key, i);
        const std::u16string_view trimmed = trimSpaces(upper);
        if (trimmed.size() != upper.size()) {
            UpperIndex::keyOfUpper(trimmed, key);
            present.add(key, i);
        }
    }
    std::vector<std::u16string> missing;
    for (int i = 1; i <= colGauUsed.count(); ++i) {
        UpperIndex::keyOfUpper(colGauUsed.upperItem(i), key);
        if (present.find(key) < 0)
            missing.push_back(colGauUsed.item(i));
    }
    return missing;
}

void ShowGauList(const GaugeList &colGauFiles, MainView &main)
{
    main.clearGauList();
    for (const std::u16string &entry : colGauFiles)
        main.addGauListItem(entry);
}

ByteTotal ByteTotal::dividedBy(std::uint32_t divisor, std::uint32_t *remainder) const noexcept
{
    // Long division by 32-bit digits: each step's dividend is below divisor * 2^32, so it fits in 64 bits.
    const std::uint32_t digits[4] = {std::uint32_t(m_high >> 32), std::uint32_t(m_high), std::uint32_t(m_low >> 32),
                                     std::uint32_t(m_low)};
    std::uint32_t quotient[4] = {};
    std::uint64_t carried = 0;
    for (int i = 0; i < 4; ++i) {
        const std::uint64_t dividend = (carried << 32) | digits[i];
        quotient[i] = std::uint32_t(dividend / divisor);
        carried = dividend % divisor;
    }
    if (remainder)
        *remainder = std::uint32_t(carried);
    return {(std::uint64_t(quotient[0]) << 32) | quotient[1], (std::uint64_t(quotient[2]) << 32) | quotient[3]};
}

std::u16string ByteTotal::decimal() const
{
    char16_t digits[40]; // 2^128 has 39 digits
    std::size_t start = std::size(digits);
    ByteTotal rest = *this;
    do {
        std::uint32_t digit = 0;
        rest = rest.dividedBy(10, &digit);
        digits[--start] = char16_t(u'0' + digit);
    } while (rest != ByteTotal());
    return std::u16string(digits + start, std::size(digits) - start);
}

std::u16string spaceText(ByteTotal totalBytes)
{
    constexpr std::uint32_t mb = 1024000;
    constexpr std::uint32_t kb = 1024;
    std::u16string text;
    if (totalBytes > ByteTotal())
        text = u"If you will delete unused gauges, you will free up to ";
    if (totalBytes > ByteTotal(mb))
        return text + totalBytes.dividedBy(mb).decimal() + u" Mb";
    if (totalBytes > ByteTotal())
        return text + totalBytes.dividedBy(kb).decimal() + u" Kb";
    return text;
}

std::int64_t markedCount(const GaugeList &colGauFiles)
{
    std::int64_t marked = 0;
    for (int i = 1; i <= colGauFiles.count(); ++i)
        marked += isMarked(colGauFiles, i) ? 1 : 0;
    return marked;
}

} // namespace GauModule
