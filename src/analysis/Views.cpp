/*
 * Joins and normalises texts for progress views.
 */
#include "Views.h"

#include "platform/Text.h"

namespace GauModule {

void showText(ProgressView &progress, std::u16string_view opening, std::u16string_view rest)
{
    // A view that shows no texts is only refreshed, and the joined text is never built.
    if (!progress.showsTexts()) {
        progress.refresh();
        return;
    }
    std::u16string text;
    text.reserve(opening.size() + rest.size());
    text += opening;
    text += rest;
    showText(progress, text);
}

std::u16string withLineFeeds(std::u16string_view text)
{
    // CRLF goes first, so each pair becomes one line feed, not two.
    return platform::replaced(platform::replaced(std::u16string(text), u"\r\n", u"\n"), u"\r", u"\n");
}

} // namespace GauModule
