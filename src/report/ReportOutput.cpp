#include "ReportOutput.h"

#include "analysis/GauListOrder.h"
#include "analysis/GaugeList.h"
#include "analysis/PanelReferences.h"
#include "analysis/Views.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace report {

namespace {

[[nodiscard]] QJsonArray jsonArray(const GauModule::GaugeList &list)
{
    QJsonArray array;
    for (const QString &entry : list)
        array.append(entry);
    return array;
}

// A text as JSON writes it, quotes included.
[[nodiscard]] QByteArray jsonString(const QString &text)
{
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

// Written out directly rather than built as a QJsonObject: it holds a path for every reference (a
// large installation has hundreds of thousands), so each path is encoded once and the text is
// sized before it is written.
void appendPanels(QByteArray &json, const GauModule::GaugeList &used, const GauModule::PanelReferences &references)
{
    std::vector<QByteArray> paths;
    paths.reserve(static_cast<std::size_t>(references.panelFileCount()));
    for (int panel = 0; panel < references.panelFileCount(); ++panel)
        paths.push_back(jsonString(references.panelFile(panel)));
    QByteArrayList names;
    qsizetype size = json.size() + 4; // the braces, and the closing one of the whole
    for (int i = 1; i <= used.count(); ++i) {
        names.append(jsonString(used.item(i)));
        size += names.back().size() + 4;
        for (const int panel : references.panelIndicesNamingUpper(used.upperItem(i)))
            size += paths[static_cast<std::size_t>(panel)].size() + 1;
    }
    json.reserve(size);
    json += '{';
    for (int i = 1; i <= used.count(); ++i) {
        if (i > 1)
            json += ',';
        json += names[i - 1];
        json += ":[";
        const std::vector<int> &panels = references.panelIndicesNamingUpper(used.upperItem(i));
        for (std::size_t p = 0; p < panels.size(); ++p) {
            if (p > 0)
                json += ',';
            json += paths[static_cast<std::size_t>(panels[p])];
        }
        json += ']';
    }
    json += '}';
}

} // namespace

QByteArray jsonReport(const GauModule::GaugeList &used, const GauModule::GaugeList &files,
                      const GauModule::MainFields &fields, const QString &spaceText, const QStringList &missing,
                      const GauModule::PanelReferences &references)
{
    const QJsonObject object{{u"used"_s, jsonArray(used)},
                             {u"files"_s, jsonArray(files)},
                             {u"count"_s, fields.nGauToClean},
                             {u"space"_s, spaceText},
                             {u"missing"_s, QJsonArray::fromStringList(missing)}};
    QByteArray json = QJsonDocument(object).toJson(QJsonDocument::Compact);
    json.chop(1); // its closing brace: "panels" follows
    json += ",\"panels\":";
    appendPanels(json, used, references);
    json += "}\n";
    return json;
}

QString textReport(const GauModule::GaugeList &files, const QString &spaceText, const QStringList &missing)
{
    QStringList entries(files.begin(), files.end());
    std::stable_sort(entries.begin(), entries.end(), GauModule::gauListLess);
    QString text;
    for (const QString &entry : entries)
        text += entry + u'\n';
    if (!spaceText.isEmpty())
        text += spaceText + u'\n';
    if (!missing.isEmpty()) {
        text += u"\nGauges that panels name but GAUGES lacks:\n"_s;
        for (const QString &name : missing)
            text += name + u'\n';
    }
    return text;
}

} // namespace report
