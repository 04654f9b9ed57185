#include "model/PCMInput.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace zelvano::pcmInput
{
namespace
{

bool isHexDigit (char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Reads a number from the start of s the way strtod does, but never through the process locale:
// optional sign, decimal with "." and exponent, or hexadecimal with "0x" and a binary exponent.
// Returns the value and the count of characters read (0 when none).
std::pair<double, size_t> readNumber (const std::string& s)
{
    const char* const begin = s.data();
    const char* const end = begin + s.size();
    const char* p = begin;

    bool negative = false;
    if (p != end && (*p == '+' || *p == '-'))
        negative = (*p++ == '-');
    if (p == end || *p == '+' || *p == '-')
        return { 0.0, 0 };

    auto format = std::chars_format::general;
    if (end - p >= 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X'))
    {
        const char* q = p + 2;
        if (q != end && (isHexDigit (*q) || (*q == '.' && q + 1 != end && isHexDigit (q[1]))))
        {
            format = std::chars_format::hex;
            p = q;
        }
    }

    double value = 0.0;
    const auto result = std::from_chars (p, end, value, format);
    if (result.ptr == p)
        return { 0.0, 0 };

    if (result.ec == std::errc::result_out_of_range)
    {
        // strtod gives 0 on underflow and infinity on overflow; infinity is refused by the caller.
        const std::string digits (p, result.ptr);
        const bool underflow = digits.find ("e-") != std::string::npos || digits.find ("p-") != std::string::npos
                               || digits.rfind ("0.", 0) == 0 || digits.rfind (".", 0) == 0;
        value = underflow ? 0.0 : std::numeric_limits<double>::infinity();
    }

    return { negative ? -value : value, size_t (result.ptr - begin) };
}

} // namespace

namespace
{
// The classic locale's white space: blank, tab, line feed, vertical tab, form feed, carriage return.
bool isClassicSpace (unsigned char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// clean() on the UTF-8 bytes. Only ASCII bytes are classified, as unsigned values and by the classic
// locale's rules, so the result never depends on the process locale and the bytes of a non-ASCII
// character pass through whole.
std::string cleanBytes (const juce::String& text)
{
    std::string result;
    result.reserve (text.getNumBytesAsUTF8());
    for (auto* p = reinterpret_cast<const unsigned char*> (text.toRawUTF8()); *p != 0; ++p)
    {
        const unsigned char c = *p;
        if (isClassicSpace (c))
            continue;
        if (c >= 'A' && c <= 'Z')
            result += (char) (c - 'A' + 'a');
        else
            result += c == ',' ? '.' : (char) c;
    }
    return result;
}

// number() on a text that is already clean.
std::optional<std::pair<double, juce::String>> numberOfClean (const std::string& t)
{
    const auto [value, count] = readNumber (t);
    if (count == 0 || !std::isfinite (value))
        return std::nullopt;

    auto unit = juce::String::fromUTF8 (t.data() + count, (int) (t.size() - count));
    if (unit == "khz")
        return std::make_pair (value * 1000.0, juce::String ("hz"));
    if (unit == "ms")
        return std::make_pair (value / 1000.0, juce::String ("s"));
    return std::make_pair (value, unit);
}
} // namespace

juce::String clean (const juce::String& text)
{
    const auto bytes = cleanBytes (text);
    return juce::String::fromUTF8 (bytes.data(), (int) bytes.size());
}

std::optional<std::pair<double, juce::String>> number (const juce::String& text)
{
    return numberOfClean (cleanBytes (text));
}

std::optional<int> rawForText (const juce::String& text, int min, int max, int current, const Formatter& format)
{
    if (!format)
        return std::nullopt;

    const auto typed = cleanBytes (text);
    if (typed.empty())
        return std::nullopt;

    // The exact pass keeps every cleaned value text, so the nearest pass reads the same texts without
    // asking the formatter again: on a 0..65535 range the formatter is the cost of a typed entry.
    // 64-bit loop counters so a range ending at INT_MAX still ends.
    std::vector<std::string> texts;
    if (min <= max)
        texts.reserve ((size_t) juce::jmin<long long> ((long long) max - min + 1, 1 << 20));
    for (long long i = min; i <= max; ++i)
    {
        auto shown = cleanBytes (format ((int) i));
        if (shown == typed)
            return (int) i;
        texts.push_back (std::move (shown));
    }

    auto wanted = numberOfClean (typed);
    if (!wanted)
        return std::nullopt;

    if (wanted->second.isEmpty())
    {
        // A bare number reads in the unit the current value is shown in.
        const auto shown = current >= min && current <= max ? texts[(size_t) ((long long) current - min)]
                                                            : cleanBytes (format (current));
        const auto start = shown.find_first_not_of ("+-0123456789.e");
        if (start != std::string::npos)
            if (auto withUnit = numberOfClean (typed + shown.substr (start)))
                wanted = withUnit;
    }

    std::optional<int> best;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (size_t k = 0; k < texts.size(); ++k)
    {
        const auto m = numberOfClean (texts[k]);
        if (!m || m->second != wanted->second)
            continue;
        const double d = std::abs (m->first - wanted->first);
        if (d < bestDistance)
        {
            bestDistance = d;
            best = (int) ((long long) min + (long long) k);
        }
    }
    return best;
}

} // namespace zelvano::pcmInput
