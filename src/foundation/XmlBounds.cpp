#include "foundation/XmlBounds.h"

namespace {

// Skips from `at` past the first `end`; the text's end when there is none.
size_t After(std::string_view text, size_t at, std::string_view end)
{
    const size_t found = text.find(end, at);
    return found == std::string_view::npos ? text.size() : found + end.size();
}

bool StartsAt(std::string_view text, size_t at, std::string_view start)
{
    return text.substr(at, start.size()) == start;
}

}  // namespace

std::string HD_TooComplexToParse(std::string_view text, size_t maxNesting, size_t maxAttributes)
{
    size_t depth = 0;
    for (size_t at = text.find('<'); at < text.size(); at = text.find('<', at)) {
        if (StartsAt(text, at, "<!--")) {
            at = After(text, at + 4, "-->");
        } else if (StartsAt(text, at, "<![CDATA[")) {
            at = After(text, at + 9, "]]>");
        } else if (StartsAt(text, at, "<!") || StartsAt(text, at, "<?")) {
            at = After(text, at + 2, ">");
        } else if (StartsAt(text, at, "</")) {
            depth -= depth > 0 ? 1 : 0;
            at = After(text, at + 2, ">");
        } else {
            char quote = 0;
            size_t attributes = 0;
            size_t end = at + 1;
            for (; end < text.size(); ++end) {
                const char c = text[end];
                if (quote) {
                    quote = c == quote ? 0 : quote;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '=') {
                    ++attributes;
                } else if (c == '>') {
                    break;
                }
            }
            if (attributes > maxAttributes)
                return "an element with more than " + std::to_string(maxAttributes) + " attributes";
            if ((end >= text.size() || text[end - 1] != '/') && ++depth > maxNesting)
                return "elements nested deeper than " + std::to_string(maxNesting) + " levels";
            at = end + 1;
        }
    }
    return std::string();
}
