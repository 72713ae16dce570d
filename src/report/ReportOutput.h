#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace GauModule {
class GaugeList;
class PanelReferences;
struct MainFields;
} // namespace GauModule

namespace report {

// {"used": [...], "files": [...], "count": N, "space": "...", "missing": [...], "panels": {...}} on
// one line, in UTF-8. "panels" gives for each used name, in the order of "used", the panel files
// that name it.
[[nodiscard]] QByteArray jsonReport(const GauModule::GaugeList &used, const GauModule::GaugeList &files,
                                 const GauModule::MainFields &fields, const QString &spaceText,
                                 const QStringList &missing, const GauModule::PanelReferences &references);

// The entries as Dialtrim's gauge list shows them, one a line, then the space text when there is
// one, then the missing gauges under a heading of their own when there are any.
[[nodiscard]] QString textReport(const GauModule::GaugeList &files, const QString &spaceText,
                                 const QStringList &missing);

} // namespace report
