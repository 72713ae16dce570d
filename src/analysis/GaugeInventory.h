#pragma once

#include <QString>
#include <QStringList>

#include <QtGlobal>

namespace platform {
class WinFileSystem;
}

namespace GauModule {

class GaugeList;
class MainView;
class ProgressView;

// Lists the ordinary files matching installation path + "GAUGES\*.GAU" into colGauFiles, each as
// its name less the last four characters, in the order the directory search yields them.
void FindGauFiles(const QString &cPathFS98, GaugeList &colGauFiles, platform::WinFileSystem &fs,
                  ProgressView &progress);

// The most MarkUnusedGauges counts; more marks than this still stand in colGauFiles.
inline constexpr qint16 kMaxGaugeCount = 32767;

// Marks with "*" every entry of colGauFiles that colGauUsed lacks, totals the lengths of their
// files, writes the space text to lblSpace and returns the number of marked entries (at most
// kMaxGaugeCount). An entry counts as used when colGauUsed holds it as it is or without its outer
// spaces, since panel names are always read without them. A marked entry is "*" followed by the
// entry exactly as listed, so it still names the file that was measured.
[[nodiscard]] qint16 MarkUnusedGauges(const QString &cPathFS98, GaugeList &colGauFiles, const GaugeList &colGauUsed,
                                      platform::WinFileSystem &fs, ProgressView &progress, MainView &main);

// The entry at a position as FindGauFiles formed it, whether marked since or not.
[[nodiscard]] QString unmarkedEntry(const GaugeList &colGauFiles, int position);
// Whether the entry at a position carries the "*" mark. A listed file's own name may begin with a
// "*" (Wine lists such names), so for a listed entry the mark is what was added to its name.
[[nodiscard]] bool isMarked(const GaugeList &colGauFiles, int position);

// The names of colGauUsed that no gauge file answers to, in list order: by the rule of
// MarkUnusedGauges, a name is present when an entry, as listed or without its outer spaces, equals
// it in upper case. A marked entry counts by the file its listing gave.
[[nodiscard]] QStringList MissingGauges(const GaugeList &colGauFiles, const GaugeList &colGauUsed);

// Empties GauList and adds every entry, in list order.
void ShowGauList(const GaugeList &colGauFiles, MainView &main);

// A total of file lengths: each is below 2^63, so no number of files can make it wrap.
__extension__ using ByteTotal = unsigned __int128;

// The space estimate for a total of bytes: whole Mb (1024000 bytes) above 1024000, whole Kb
// (1024 bytes) above 0, else the empty text.
[[nodiscard]] QString spaceText(ByteTotal totalBytes);

// How many entries of the list carry the "*" mark.
[[nodiscard]] qint64 markedCount(const GaugeList &colGauFiles);

} // namespace GauModule
