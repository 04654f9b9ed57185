#pragma once

#include <string>

// Name helpers the graph needs from the value-text rules. Internal to graph/: they go once the shared
// value-text functions are available.
namespace pcmGraph::detail
{

// ASCII letters and digits of text, lower-cased. Bytes are taken as unsigned, so UTF-8 is simply dropped.
std::string compact (const std::string& text);

// An empty word is always contained.
bool contains (const std::string& text, const char* word);

// name without a leading "d.d  " parameter number.
std::string parameterName (const std::string& name);

// The row caption: without its bracketed unit when a plain value shows that unit.
std::string label (const std::string& name, bool plain);

} // namespace pcmGraph::detail
