/*
 * Text helpers that reduce names to lower-case ASCII letters and digits, strip a leading parameter
 * number and cut a bracketed unit from a caption. label leaves the cut to explicitUnitPresent,
 * which compares the bracket's compact content with a list of known units. All work on bytes and
 * return new strings.
 */
#include "graph/GraphText.h"

#include <cstring>

namespace pcmGraph::detail
{
namespace
{
bool isAsciiDigit (unsigned char c) { return c >= '0' && c <= '9'; }

bool isAsciiAlnum (unsigned char c)
{
    return isAsciiDigit (c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool explicitUnitPresent (const std::string& name)
{
    // Tested by itself because compact drops the percent sign and would leave nothing to compare.
    if (name.find ("(%)") != std::string::npos)
        return true;

    const auto open = name.rfind ('(');
    const auto close = name.rfind (')');

    if (open == std::string::npos || close == std::string::npos || close < open)
        return false;

    static const char* const units[] = { "hz", "x01hz", "ms", "s", "db", "m", "cent", "cents",
                                         "x01", "x001", "x", "oct", "octaves", "deg" };
    // Compacting removes dots and spaces, so "(x0.1 Hz)" is found as "x01hz".
    const auto inner = compact (name.substr (open + 1, close - open - 1));

    for (auto* u : units)
        if (inner == u)
            return true;

    return false;
}
} // namespace

std::string compact (const std::string& text)
{
    std::string out;
    out.reserve (text.size());

    for (char ch : text)
    {
        const auto c = static_cast<unsigned char> (ch);

        if (isAsciiAlnum (c))
            out.push_back (c >= 'A' && c <= 'Z' ? static_cast<char> (c - 'A' + 'a') : static_cast<char> (c));
    }

    return out;
}

bool contains (const std::string& text, const char* word)
{
    return std::strlen (word) == 0 || text.find (word) != std::string::npos;
}

std::string parameterName (const std::string& name)
{
    // The length test comes first so that indexes 0 to 3 exist. "1.2  Mix" gives "Mix"; "12.3 Mix"
    // is returned unchanged.
    if (name.size() < 5 || ! isAsciiDigit (static_cast<unsigned char> (name[0])) || name[1] != '.'
        || ! isAsciiDigit (static_cast<unsigned char> (name[2])) || name[3] != ' ')
        return name;

    auto start = name.find_first_not_of (' ', 4);
    return start == std::string::npos ? std::string() : name.substr (start);
}

std::string label (const std::string& name, bool plain)
{
    if (! plain || ! explicitUnitPresent (name))
        return name;

    // Cuts at the last opening bracket, then drops the spaces before it: "Delay (ms)" becomes
    // "Delay".
    auto cut = name.rfind ('(');
    auto out = cut == std::string::npos ? name : name.substr (0, cut);

    while (! out.empty() && out.back() == ' ')
        out.pop_back();

    return out;
}

} // namespace pcmGraph::detail
