#include "ReportOutput.h"

#include "GauListOrder.h"
#include "GaugeList.h"
#include "PanelReferences.h"
#include "Views.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <algorithm>

namespace report {

namespace {

[[nodiscard]] QJsonArray jsonArray(const GauModule::GaugeList &list)
{
    QJsonArray array;
    for (const QString &entry : list)
        array.append(entry);
    return array;
}

[[nodiscard]] QJsonObject panelsOfNames(const GauModule::GaugeList &used, const GauModule::PanelReferences &references)
{
    QJsonObject panels;
    for (const QString &name : used)
        panels.insert(name, QJsonArray::fromStringList(references.panelFilesNaming(name)));
    return panels;
}

} // namespace

QString jsonReport(const GauModule::GaugeList &used, const GauModule::GaugeList &files,
                   const GauModule::MainFields &fields, const QString &spaceText, const QStringList &missing,
                   const GauModule::PanelReferences &references)
{
    const QJsonObject object{{QStringLiteral("used"), jsonArray(used)},
                             {QStringLiteral("files"), jsonArray(files)},
                             {QStringLiteral("count"), fields.nGauToClean},
                             {QStringLiteral("space"), spaceText},
                             {QStringLiteral("missing"), QJsonArray::fromStringList(missing)},
                             {QStringLiteral("panels"), panelsOfNames(used, references)}};
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)) + QLatin1Char('\n');
}

QString textReport(const GauModule::GaugeList &files, const QString &spaceText, const QStringList &missing)
{
    QStringList entries(files.begin(), files.end());
    std::stable_sort(entries.begin(), entries.end(), GauModule::gauListLess);
    QString text;
    for (const QString &entry : entries)
        text += entry + QLatin1Char('\n');
    if (!spaceText.isEmpty())
        text += spaceText + QLatin1Char('\n');
    if (!missing.isEmpty()) {
        text += QStringLiteral("\nGauges that panels name but GAUGES lacks:\n");
        for (const QString &name : missing)
            text += name + QLatin1Char('\n');
    }
    return text;
}

} // namespace report
