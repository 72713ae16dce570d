/*
 * Builds the report's two outputs as UTF-8 bytes. jsonReport writes one JSON object with its keys
 * in a fixed order. It first adds up the exact length of every piece, with the same separators the
 * writers use, then reserves that much and appends, so each size function must match its writing
 * counterpart. Gauge names and panel paths are quoted once into QuotedTexts and reused wherever
 * they are named. textReport lists the gauge files in gauListOrder, then the space text, then the
 * missing names under their heading.
 */
#include "ReportOutput.h"

#include "JsonWriter.h"

#include "analysis/GauListOrder.h"
#include "analysis/GaugeList.h"
#include "analysis/PanelReferences.h"
#include "analysis/Views.h"
#include "platform/Text.h"

#include <algorithm>

namespace report {

namespace {

// The JSON arrays of texts: how many bytes one takes, and writing it.
template <typename Texts>
[[nodiscard]] std::size_t arraySize(const Texts &texts)
{
    std::size_t size = 2;
    for (const std::u16string &text : texts)
        size += json::quotedSize(text) + 1;
    // Each text adds its quoted size plus a comma; n texts need only n - 1 commas, so one is taken
    // back unless there are none. ["a","b"] gives 2 + 4 + 4 - 1 = 9.
    return texts.begin() == texts.end() ? size : size - 1;
}

template <typename Texts>
void appendArray(std::string &out, const Texts &texts)
{
    out += '[';
    bool first = true;
    for (const std::u16string &text : texts) {
        if (!first)
            out += ',';
        first = false;
        json::appendQuoted(out, text);
    }
    out += ']';
}

// The names of "used" as JSON, each written once: they stand in "used" and again as the keys of
// "panels".
[[nodiscard]] json::QuotedTexts quotedNames(const GauModule::GaugeList &used)
{
    json::QuotedTexts names;
    names.reserve(std::size_t(used.count()));
    for (const std::u16string &name : used)
        names.add(name);
    return names;
}

// Every panel file as JSON, written once however many references name it.
[[nodiscard]] json::QuotedTexts quotedPanelFiles(const GauModule::PanelReferences &references)
{
    json::QuotedTexts paths;
    paths.reserve(std::size_t(references.panelFileCount()));
    for (int panel = 0; panel < references.panelFileCount(); ++panel)
        paths.add(references.panelFile(panel));
    return paths;
}

[[nodiscard]] std::size_t panelsSize(const json::QuotedTexts &names, const json::QuotedTexts &paths,
                                     const GauModule::PanelReferences &references)
{
    std::size_t size = 2 + (names.count() == 0 ? 0 : names.count() - 1);
    for (std::size_t i = 0; i < names.count(); ++i) {
        // Name i of "used" is asked for as number i + 1; the numbers returned index the quoted
        // panel paths.
        const std::span<const std::uint32_t> panels = references.panelsNaming(int(i) + 1);
        // A name "x" (3 bytes) named by two panels of 5 bytes each: 3 + 3 + 1 + 10 = 17, the
        // length of "x":[p1,p2].
        size += names.size(i) + 3 + (panels.empty() ? 0 : panels.size() - 1); // ':', the brackets, the commas
        for (const std::uint32_t panel : panels)
            size += paths.size(panel);
    }
    return size;
}

void appendPanels(std::string &out, const json::QuotedTexts &names, const json::QuotedTexts &paths,
                  const GauModule::PanelReferences &references)
{
    out += '{';
    for (std::size_t i = 0; i < names.count(); ++i) {
        if (i > 0)
            out += ',';
        out += names[i];
        out += ":[";
        bool first = true;
        for (const std::uint32_t panel : references.panelsNaming(int(i) + 1)) {
            if (!first)
                out += ',';
            first = false;
            out += paths[panel];
        }
        out += ']';
    }
    out += '}';
}

// Bytes of the text in UTF-8, a lone surrogate written as U+FFFD.
[[nodiscard]] std::size_t utf8Size(std::u16string_view text)
{
    // A lone surrogate falls to the last branch, and U+FFFD takes three bytes as well.
    std::size_t size = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c < 0x80) {
            size += 1;
        } else if (c < 0x800) {
            size += 2;
        } else if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            size += 4;
            ++i;
        } else {
            size += 3;
        }
    }
    return size;
}

constexpr std::string_view kMissingHeading = "\nGauges that panels name but GAUGES lacks:\n";

} // namespace

std::string jsonReport(const GauModule::GaugeList &used, const GauModule::GaugeList &files,
                       const GauModule::MainFields &fields, std::u16string_view spaceText,
                       const std::vector<std::u16string> &missing, const GauModule::PanelReferences &references)
{
    const json::QuotedTexts names = quotedNames(used);
    const json::QuotedTexts paths = quotedPanelFiles(references);
    // The count is written as a JSON number, with no quotes.
    const std::string count = platform::toUtf8(platform::decimal(int(fields.nGauToClean)));

    // The keys in the order Qt's JSON object wrote them, sorted; "panels" after them, as it was added.
    constexpr std::string_view kCount = "{\"count\":";
    constexpr std::string_view kFiles = ",\"files\":";
    constexpr std::string_view kMissing = ",\"missing\":";
    constexpr std::string_view kSpace = ",\"space\":";
    constexpr std::string_view kUsed = ",\"used\":";
    constexpr std::string_view kPanels = ",\"panels\":";
    // The brackets, a comma between each two names, and each name's quoted bytes.
    std::size_t usedSize = 2 + (names.count() == 0 ? 0 : names.count() - 1);
    for (std::size_t i = 0; i < names.count(); ++i)
        usedSize += names.size(i);
    const std::size_t size = kCount.size() + count.size() + kFiles.size() + arraySize(files) + kMissing.size()
                             + arraySize(missing) + kSpace.size() + json::quotedSize(spaceText) + kUsed.size()
                             + usedSize + kPanels.size() + panelsSize(names, paths, references) + 2;

    std::string out;
    out.reserve(size);
    out += kCount;
    out += count;
    out += kFiles;
    appendArray(out, files);
    out += kMissing;
    appendArray(out, missing);
    out += kSpace;
    json::appendQuoted(out, spaceText);
    out += kUsed;
    out += '[';
    for (std::size_t i = 0; i < names.count(); ++i) {
        if (i > 0)
            out += ',';
        out += names[i];
    }
    out += ']';
    out += kPanels;
    appendPanels(out, names, paths, references);
    out += "}\n";
    return out;
}

std::string textReport(const GauModule::GaugeList &files, std::u16string_view spaceText,
                       const std::vector<std::u16string> &missing)
{
    std::vector<std::u16string_view> entries;
    entries.reserve(std::size_t(files.count()));
    // The space text and the heading are counted even when they are left out, so this can exceed
    // what is written; it serves only as a reservation.
    std::size_t size = utf8Size(spaceText) + 1 + kMissingHeading.size();
    for (const std::u16string &entry : files) {
        entries.push_back(entry);
        size += utf8Size(entry) + 1;
    }
    for (const std::u16string &name : missing)
        size += utf8Size(name) + 1;

    std::string text;
    text.reserve(size);
    // gauListOrder returns indices into entries, whose views point into the strings that files
    // holds.
    for (const std::size_t i : GauModule::gauListOrder(entries)) {
        platform::appendUtf8(text, entries[i]);
        text += '\n';
    }
    // An empty space text adds no line at all.
    if (!spaceText.empty()) {
        platform::appendUtf8(text, spaceText);
        text += '\n';
    }
    if (!missing.empty()) {
        text += kMissingHeading;
        for (const std::u16string &name : missing) {
            platform::appendUtf8(text, name);
            text += '\n';
        }
    }
    return text;
}

} // namespace report
