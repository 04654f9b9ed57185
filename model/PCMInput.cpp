#include "model/PCMInput.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace pcmInput
{
namespace
{

bool isHexDigit (char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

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

juce::String clean (const juce::String& text)
{
    juce::String result;
    result.preallocateBytes (text.getNumBytesAsUTF8());
    for (auto c : text)
    {
        if (juce::CharacterFunctions::isWhitespace (c))
            continue;
        c = juce::CharacterFunctions::toLowerCase (c);
        result += juce::String::charToString (c == ',' ? juce::juce_wchar ('.') : c);
    }
    return result;
}

std::optional<std::pair<double, juce::String>> number (const juce::String& text)
{
    const auto t = clean (text).toStdString();
    const auto [value, count] = readNumber (t);
    if (count == 0 || ! std::isfinite (value))
        return std::nullopt;

    auto unit = juce::String::fromUTF8 (t.data() + count, (int) (t.size() - count));
    if (unit == "khz")
        return std::make_pair (value * 1000.0, juce::String ("hz"));
    if (unit == "ms")
        return std::make_pair (value / 1000.0, juce::String ("s"));
    return std::make_pair (value, unit);
}

std::optional<int> rawForText (const juce::String& text, int min, int max, int current, const Formatter& format)
{
    if (! format)
        return std::nullopt;

    const auto typed = clean (text);
    if (typed.isEmpty())
        return std::nullopt;

    // 64-bit loop counters so a range ending at INT_MAX still ends.
    for (long long i = min; i <= max; ++i)
        if (clean (format ((int) i)) == typed)
            return (int) i;

    auto wanted = number (text);
    if (! wanted)
        return std::nullopt;

    if (wanted->second.isEmpty())
    {
        // A bare number reads in the unit the current value is shown in.
        const auto shown = clean (format (current));
        const juce::String numberChars ("+-0123456789.e");
        int start = 0;
        while (start < shown.length() && numberChars.containsChar (shown[start]))
            ++start;
        if (start < shown.length())
            if (auto withUnit = number (text + shown.substring (start)))
                wanted = withUnit;
    }

    std::optional<int> best;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (long long i = min; i <= max; ++i)
    {
        const auto m = number (format ((int) i));
        if (! m || m->second != wanted->second)
            continue;
        const double d = std::abs (m->first - wanted->first);
        if (d < bestDistance)
        {
            bestDistance = d;
            best = (int) i;
        }
    }
    return best;
}

} // namespace pcmInput
