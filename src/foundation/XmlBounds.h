#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Why TinyXML must not parse the text: elements nested deeper than it recurses safely, or an
// element with more attributes than it checks for duplicates quickly (each new one is compared
// with all before it). The tags are found as TinyXML finds them (comments to "-->", CDATA to
// "]]>", declarations and other markup to the first '>', quoted attribute values skipped whole).
// Empty when the text may be parsed. Linear in the text.
std::string HD_TooComplexToParse(std::string_view text, size_t maxNesting, size_t maxAttributes);
