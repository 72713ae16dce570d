#include "GaugeInventory.h"

#include "GaugeList.h"
#include "PanelLine.h"
#include "Views.h"

#include "platform/WinFileSystem.h"

#include <QSet>

#include <iterator>

using namespace Qt::StringLiterals;

namespace GauModule {

namespace {

const QChar kMark = u'*';

// Qt writes numbers of up to 64 bits only.
[[nodiscard]] QString decimalText(ByteTotal number)
{
    char16_t digits[40]; // 2^128 has 39 digits
    std::size_t start = std::size(digits);
    do {
        digits[--start] = char16_t(u'0' + unsigned(number % 10));
        number /= 10;
    } while (number != 0);
    return QString::fromUtf16(digits + start, qsizetype(std::size(digits) - start));
}

// A gauge file's entry: its name less the extension.
[[nodiscard]] QString entryOf(const QString &fileName)
{
    return fileName.left(fileName.size() - 4);
}

[[nodiscard]] QString gaugeFilePath(const QString &cPathFS98, const QString &entry)
{
    return cPathFS98 + u"GAUGES\\"_s + entry + u".GAU"_s;
}

// The file the listing gave: a name rebuilt from the entry could reach another one. An entry that
// was not listed is measured by the path built from it.
[[nodiscard]] qint64 lengthOf(const QString &cPathFS98, const GaugeList &colGauFiles, int position,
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
    const QString &entry = colGauFiles.item(position);
    const QString trimmed = trimSpaces(entry);
    return trimmed.size() != entry.size() && colGauUsed.contains(trimmed);
}

// The upper-case form of the entry as listed: the one the list keeps already unless it was marked.
[[nodiscard]] QString listedUpper(const GaugeList &colGauFiles, int position)
{
    return isMarked(colGauFiles, position) ? gaugeKey(unmarkedEntry(colGauFiles, position))
                                           : colGauFiles.upperItem(position);
}

} // namespace

void FindGauFiles(const QString &cPathFS98, GaugeList &colGauFiles, platform::WinFileSystem &fs, ProgressView &progress)
{
    for (QString name = fs.findFirst(cPathFS98 + u"GAUGES\\*.GAU"_s, 0); !name.isEmpty(); name = fs.findNext()) {
        const QString entry = entryOf(name);
        showText(progress, u"Retrieving .GAU files information...\rFound "_s + entry);
        colGauFiles.append(entry, fs.foundFile());
    }
}

qint16 MarkUnusedGauges(const QString &cPathFS98, GaugeList &colGauFiles, const GaugeList &colGauUsed,
                        platform::WinFileSystem &fs, ProgressView &progress, MainView &main)
{
    ByteTotal total = 0;
    qint16 count = 0;
    const int n = colGauFiles.count();
    for (int i = 1; i <= n; ++i) {
        const QString entry = colGauFiles.item(i);
        showText(progress, u"Checking "_s + entry);
        if (isUsed(colGauFiles, i, colGauUsed))
            continue;
        total += ByteTotal(lengthOf(cPathFS98, colGauFiles, i, fs));
        colGauFiles.replace(i, kMark + entry);
        if (count < kMaxGaugeCount)
            ++count;
    }
    main.setSpaceText(spaceText(total));
    return count;
}

// An entry that was not listed (one a caller put in) can only have its mark taken off.
QString unmarkedEntry(const GaugeList &colGauFiles, int position)
{
    const platform::ListedFile &file = colGauFiles.file(position);
    if (!file.isNull())
        return entryOf(file.name());
    const QString &entry = colGauFiles.item(position);
    return entry.startsWith(kMark) ? entry.mid(1) : entry;
}

bool isMarked(const GaugeList &colGauFiles, int position)
{
    const platform::ListedFile &file = colGauFiles.file(position);
    const QString &entry = colGauFiles.item(position);
    return file.isNull() ? entry.startsWith(kMark) : entry != entryOf(file.name());
}

QStringList MissingGauges(const GaugeList &colGauFiles, const GaugeList &colGauUsed)
{
    QSet<QString> present;
    present.reserve(colGauFiles.count());
    for (int i = 1; i <= colGauFiles.count(); ++i) {
        const QString upper = listedUpper(colGauFiles, i);
        present.insert(upper);
        if (upper.startsWith(u' ') || upper.endsWith(u' '))
            present.insert(trimSpaces(upper));
    }
    QStringList missing;
    for (int i = 1; i <= colGauUsed.count(); ++i) {
        if (!present.contains(colGauUsed.upperItem(i)))
            missing.append(colGauUsed.item(i));
    }
    return missing;
}

void ShowGauList(const GaugeList &colGauFiles, MainView &main)
{
    main.clearGauList();
    for (const QString &entry : colGauFiles)
        main.addGauListItem(entry);
}

QString spaceText(ByteTotal totalBytes)
{
    constexpr ByteTotal mb = 1024000;
    constexpr ByteTotal kb = 1024;
    const QString opening = u"If you will delete unused gauges, you will free up to "_s;
    if (totalBytes > mb)
        return opening + decimalText(totalBytes / mb) + u" Mb"_s;
    if (totalBytes > 0)
        return opening + decimalText(totalBytes / kb) + u" Kb"_s;
    return {};
}

qint64 markedCount(const GaugeList &colGauFiles)
{
    qint64 marked = 0;
    for (int i = 1; i <= colGauFiles.count(); ++i)
        marked += isMarked(colGauFiles, i) ? 1 : 0;
    return marked;
}

} // namespace GauModule
