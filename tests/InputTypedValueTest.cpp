#include <gtest/gtest.h>

#include "model/PCMDisplay.h"
#include "model/PCMInput.h"
#include "model/ParamDef.h"

#include <clocale>
#include <algorithm>
#include <cmath>
#include <locale>
#include <string>

using namespace zelvano;

namespace
{

pcmInput::Formatter suffixed (const char* unit, int scale = 1, int offset = 0)
{
    return [unit, scale, offset] (int raw) { return juce::String (raw * scale + offset) + " " + unit; };
}

struct CommaPoint : std::numpunct<char>
{
    char do_decimal_point() const override { return ','; }
};

// Sets a comma decimal point in the C++ global locale, and in the C locale too when the system has one.
struct CommaLocaleGuard
{
    CommaLocaleGuard() : previous (std::locale::global (std::locale (std::locale::classic(), new CommaPoint)))
    {
        if (const char* old = std::setlocale (LC_NUMERIC, nullptr))
            previousC = old;
        for (const char* name : { "de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "de_DE" })
            if (std::setlocale (LC_NUMERIC, name) != nullptr)
                break;
    }
    ~CommaLocaleGuard()
    {
        std::setlocale (LC_NUMERIC, previousC.c_str());
        std::locale::global (previous);
    }
    std::locale previous;
    std::string previousC = "C";
};

} // namespace

TEST (InputClean, DropsSpaceLowersAndSwapsComma)
{
    EXPECT_EQ (pcmInput::clean ("1,5 kHz"), "1.5khz");
    EXPECT_EQ (pcmInput::clean (" A\tB\r\nC "), "abc");
    EXPECT_EQ (pcmInput::clean (""), "");
}

TEST (InputNumber, ReadsLikeStrtodWithoutTheLocale)
{
    struct Case
    {
        const char* text;
        double value;
        const char* unit;
    };
    const Case cases[] = {
        { "1,5 kHz", 1500.0, "hz" }, { "250 ms", 0.25, "s" }, { "0.25 s", 0.25, "s" }, { "0.250 sec", 0.25, "sec" },
        { "-12dB", -12.0, "db" },    { "+3", 3.0, "" },       { "0x10", 16.0, "" },    { "0x1.8p1", 3.0, "" },
        { "0xg", 0.0, "xg" },        { "1e3", 1000.0, "" },   { "5e", 5.0, "e" },      { "5e+", 5.0, "e+" },
        { ".5", 0.5, "" },           { "-.5 %", -0.5, "%" },  { "1 000", 1000.0, "" }, { "1e-400", 0.0, "" },
        { "12.5 MS", 0.0125, "s" },  { "2.5.1", 2.5, ".1" },
    };
    const auto check = [&cases]
    {
        for (const auto& c : cases)
        {
            const auto n = pcmInput::number (c.text);
            ASSERT_TRUE (n.has_value()) << c.text;
            EXPECT_DOUBLE_EQ (n->first, c.value) << c.text;
            EXPECT_EQ (n->second, c.unit) << c.text;
        }
    };
    check();
    {
        CommaLocaleGuard comma;
        check();
    }

    for (const char* bad :
         { "", "   ", "abc", "-", "+-5", "--1", ".", "e5", "inf", "-Infinity", "nan", "NaN(1)", "1e400", "0x1p99999" })
        EXPECT_FALSE (pcmInput::number (bad).has_value()) << bad;
}

TEST (InputRawForText, ExactTextWinsOverNumbers)
{
    const pcmInput::Formatter f = [] (int raw)
    { return raw == 0 ? juce::String ("Off") : juce::String (raw - 20) + " dB"; };
    EXPECT_EQ (pcmInput::rawForText ("OFF", 0, 40, 10, f), std::optional<int> (0));
    EXPECT_EQ (pcmInput::rawForText ("  off ", 0, 40, 10, f), std::optional<int> (0));
    EXPECT_EQ (pcmInput::rawForText ("-5 dB", 0, 40, 10, f), std::optional<int> (15));

    const pcmInput::Formatter withInf = [] (int raw) { return raw == 5 ? juce::String ("Inf") : juce::String (raw); };
    EXPECT_EQ (pcmInput::rawForText ("inf", 0, 5, 0, withInf), std::optional<int> (5));
    EXPECT_FALSE (pcmInput::rawForText ("inf", 0, 4, 0, withInf).has_value());
}

TEST (InputRawForText, NearestNumberWithTheSameUnit)
{
    struct Case
    {
        const char* text;
        int min, max, current;
        pcmInput::Formatter format;
        std::optional<int> expected;
    };
    // Even raw values read as bare numbers, odd ones in percent.
    const pcmInput::Formatter mixed = [] (int raw)
    { return raw % 2 == 0 ? juce::String (raw) : juce::String (raw) + " %"; };
    const pcmInput::Formatter tens = [] (int raw) { return juce::String (raw * 10); };

    const Case cases[] = {
        { "1,5 kHz", 0, 200, 0, suffixed ("Hz", 100), 15 },
        { "1520 hz", 0, 200, 0, suffixed ("Hz", 100), 15 },
        { "250 ms", 0, 1000, 0, suffixed ("ms"), 250 },
        { "0.25 s", 0, 1000, 0, suffixed ("ms"), 250 },
        { "0.250 sec", 0, 1000, 0, suffixed ("ms"), std::nullopt },
        { "-6", 0, 80, 28, suffixed ("dB", 1, -40), 34 },
        { "-6.4", 0, 80, 28, suffixed ("dB", 1, -40), 34 },
        { "3", 0, 10, 2, mixed, 2 }, // unitless: 2 and 4 equally near, the lower wins
        { "3", 0, 10, 3, mixed, 3 }, // borrows "%" from the current text
        { "15", 0, 10, 0, tens, 1 }, // tie between 10 and 20
        { "999", 0, 10, 0, tens, 10 },
        { "20 db", 0, 100, 0, suffixed ("%"), std::nullopt },
        { "3", 0, 10, 0, [] (int r) { return juce::String (r) + " sec"; }, 3 },
        { "   ", 0, 10, 0, tens, std::nullopt },
        { "", 0, 10, 0, tens, std::nullopt },
        { "loud", 0, 10, 0, tens, std::nullopt },
        { "100 ms", 7, 7, 7, suffixed ("ms"), 7 },
        { "3", 7, 7, 7, suffixed ("ms"), 7 },
        { "7 ms", 8, 7, 7, suffixed ("ms"), std::nullopt },
        { "5", 0, 10, 0, pcmInput::Formatter(), std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ (pcmInput::rawForText (c.text, c.min, c.max, c.current, c.format), c.expected)
            << "'" << c.text << "' in " << c.min << ".." << c.max;
}

TEST (InputRawForText, BorrowedUnitIgnoredWhenCurrentTextIsAllNumber)
{
    // Current text "1e5" holds only number characters: the typed number stays unitless.
    const pcmInput::Formatter f = [] (int raw) { return raw == 3 ? juce::String ("1e5") : juce::String (raw); };
    EXPECT_EQ (pcmInput::rawForText ("2.2", 0, 5, 3, f), std::optional<int> (2));
}

// Text written for a raw value reads back to a raw value with the same text.
TEST (InputRawForText, RoundTripsThroughValueTexts)
{
    constexpr int pcm80 = 2, pcm91 = 5;
    struct Row
    {
        int model;
        const char* name;
        const char* page;
        int min, max;
    };
    const Row rows[] = {
        { pcm80, "Level", "Mix", 0, 160 },       { pcm91, "Mid RT", "Time", 0, 63 },
        { pcm91, "Crossover", "Time", 0, 62 },   { pcm80, "High Cut", "Filter", 0, 121 },
        { pcm91, "Level 1", "Mix", 0, 80 },      { pcm91, "LFO Rate", "LFO", 0, 1000 },
        { pcm91, "Size", "Design", 0, 144 },     { pcm80, "FX Adjust", "Mix", 0, 80 },
        { pcm91, "Reverb Level", "Mix", 0, 15 }, { pcm80, "Pan", "Mix", 0, 100 },
    };

    const auto check = [&rows]
    {
        for (const auto& row : rows)
        {
            const pcmInput::Formatter f = [&row] (int raw)
            {
                return pcmDisplay::knownValue (row.model, row.name, row.page, row.min, row.max, raw, false, {})
                    .value_or (juce::String (raw));
            };
            // Every step of short ranges; about sixty spread over long ones, always including the ends.
            const int step = std::max (1, (row.max - row.min) / 60);
            for (int raw = row.min; raw <= row.max;
                 raw = (raw < row.max && raw + step > row.max) ? row.max : raw + step)
            {
                const auto text = f (raw);
                const auto back = pcmInput::rawForText (text, row.min, row.max, row.min, f);
                ASSERT_TRUE (back.has_value()) << row.name << " " << text;
                EXPECT_EQ (f (*back), text) << row.name << " raw " << raw;
            }
        }
    };
    check();
    {
        CommaLocaleGuard comma;
        check();
    }

    // Typed with a comma and another unit spelling, a PCM 80 high cut still finds its step.
    const pcmInput::Formatter highCut = [] (int raw)
    { return pcmDisplay::knownValue (pcm80, "High Cut", "Filter", 0, 121, raw, false, {}).value_or (""); };
    EXPECT_EQ (highCut (pcmInput::rawForText ("1,5 kHz", 0, 121, 0, highCut).value_or (-1)), "1500 Hz");
}

namespace
{
// The typed-input rules written out plainly, asking the formatter in both passes: the reference that
// the one-format-per-value search must agree with.
std::optional<int> referenceRawForText (const juce::String& text, int min, int max, int current,
                                        const pcmInput::Formatter& format)
{
    const auto c = pcmInput::clean (text);
    if (c.isEmpty())
        return std::nullopt;
    for (int i = min; i <= max; ++i)
        if (pcmInput::clean (format (i)) == c)
            return i;
    auto n = pcmInput::number (text);
    if (!n)
        return std::nullopt;
    if (n->second.isEmpty())
    {
        const auto f = pcmInput::clean (format (current));
        int k = 0;
        while (k < f.length() && juce::String ("+-0123456789.e").containsChar (f[k]))
            ++k;
        if (k < f.length())
            if (auto m = pcmInput::number (text + f.substring (k)))
                n = m;
    }
    std::optional<int> best;
    double bestDistance = HUGE_VAL;
    for (int i = min; i <= max; ++i)
        if (const auto m = pcmInput::number (format (i)); m && m->second == n->second)
            if (std::abs (m->first - n->first) < bestDistance)
            {
                bestDistance = std::abs (m->first - n->first);
                best = i;
            }
    return best;
}

// A row's value text when the unit has sent none: known value, else raw and unit word, else the number.
pcmInput::Formatter rowText (int model, const char* name, const char* page, int min, int max)
{
    return [=] (int raw)
    {
        if (auto known = pcmDisplay::knownValue (model, name, page, min, max, raw, false, {}))
            return *known;
        const auto unit = pcmDisplay::unit (model, name, page, max, true, false);
        return unit.isEmpty() ? juce::String (raw) : juce::String (raw) + " " + unit;
    };
}
} // namespace

TEST (InputRawForText, SameResultsAsThePlainRulesWithEachValueFormattedOnce)
{
    constexpr int pcm80 = 2, pcm91 = 5;
    struct Row
    {
        pcmInput::Formatter format;
        int min, max;
    };
    const Row rows[] = {
        { rowText (pcm91, "Dly L", "Delay", 0, 1200), 0, 1200 },
        { rowText (pcm80, "Level", "Mix", 0, 160), 0, 160 },
        { rowText (pcm91, "Mid RT", "Time", 0, 63), 0, 63 },
        { rowText (pcm80, "High Cut", "Filter", 0, 121), 0, 121 },
        { rowText (pcm91, "Crossover", "Time", 0, 62), 0, 62 },
        { rowText (pcm80, "Pan", "Mix", 0, 100), 0, 100 },
        { rowText (pcm91, "Thing", "Controls", 3, 90), 3, 90 },
        { [] (int raw) { return raw % 3 == 0 ? juce::String ("Off") : juce::String (raw / 3) + " dB"; }, 0, 60 },
    };
    const char* typed[] = { "off",         "OFF", "20 ms",   "0.02 s", "1,5 kHz", "-12",  "-12 dB",   "0 dB INV",
                            "L12",         "c",   "0.3 sec", "7",      "7.5",     "0x10", "1e2",      "inf",
                            "nan",         "",    " ",       "x",      "-",       "R50",  "\xc3\xa4", "5 \xc2\xb5s",
                            "\xef\xbc\x95" };
    for (const auto& row : rows)
        for (int current : { row.min, (row.min + row.max) / 2, row.max, row.max + 5 })
            for (const char* t : typed)
            {
                int calls = 0;
                const pcmInput::Formatter counted = [&] (int raw)
                {
                    ++calls;
                    return row.format (raw);
                };
                const auto text = juce::String::fromUTF8 (t);
                EXPECT_EQ (pcmInput::rawForText (text, row.min, row.max, current, counted),
                           referenceRawForText (text, row.min, row.max, current, row.format))
                    << "'" << t << "' current " << current << " range " << row.min << ".." << row.max;
                // At most one text per raw value, plus the current one when it lies outside the range.
                EXPECT_LE (calls, row.max - row.min + 2) << t;
            }
}

TEST (InputRawForText, WidestLearntRangeWithTheRowFormatter)
{
    // A learnt delay of 0..65535 reads "<raw> ms"; the current text is "12 ms".
    const auto format = rowText (5, "Dly L", "Delay", 0, 65535);
    struct Case
    {
        const char* text;
        std::optional<int> expected;
    };
    const Case cases[] = {
        { "40000 ms", 40000 }, { "40 s", 40000 },  { "40000", 40000 },
        { "0x10", 16 },        { "99999", 65535 }, { "40 sec", std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ (pcmInput::rawForText (c.text, 0, 65535, 12, format), c.expected) << c.text;
}

TEST (InputRawForText, HexAndGarbage)
{
    const auto plain = [] (int raw) { return juce::String (raw); };
    const auto percent = suffixed ("%");
    struct Case
    {
        const char* text;
        pcmInput::Formatter format;
        int current;
        std::optional<int> expected;
    };
    const Case cases[] = {
        { "0x10", plain, 0, 16 },
        { "0X1F", plain, 0, 31 },
        { "0x10", percent, 5, 16 },
        { "0x", plain, 0, std::nullopt },
        { "0xzz", plain, 0, std::nullopt },
        { "--5", plain, 0, std::nullopt },
        { "5%%", percent, 0, std::nullopt },
        { "%5", percent, 0, std::nullopt },
        { "1e999", plain, 0, std::nullopt },
        { "nan", plain, 0, std::nullopt },
        { "+inf %", percent, 0, std::nullopt },
        { "12abc", plain, 0, std::nullopt },
        { ".", plain, 0, std::nullopt },
        { "\t\r\n", plain, 0, std::nullopt },
        { "1 2", plain, 0, 12 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (pcmInput::rawForText (c.text, 0, 100, c.current, c.format), c.expected) << c.text;
}

// Typed text outside ASCII (from a keyboard layout or a paste) never trips a classification: it matches
// only a value text with the same characters, and a number in front of it still reads.
TEST (InputRawForText, NonAsciiInputIsSafe)
{
    const pcmInput::Formatter micro = [] (int raw)
    {
        return raw == 0 ? juce::String::fromUTF8 ("\xc3\x9c"
                                                  "ber")
                        : juce::String (raw) + juce::String::fromUTF8 (" \xc2\xb5s");
    };
    struct Case
    {
        const char* utf8;
        std::optional<int> expected;
    };
    const Case cases[] = {
        { "\xc3\x9c"
          "ber",
          0 }, // exact, upper case outside ASCII kept as it is
        { "\xc3\x9c"
          "BER",
          0 }, // ASCII letters still fold
        { "\xc3\xbc"
          "ber",
          std::nullopt },                    // no case folding outside ASCII, whatever the locale
        { "7 \xc2\xb5s", 7 },                // exact
        { "7.4\xc2\xb5s", 7 },               // nearest with the same unit
        { "7", 7 },                          // borrows " us" from the current text
        { "\xe2\x82\xac", std::nullopt },    // euro sign
        { "\xef\xbc\x95", std::nullopt },    // full-width digit five is no digit
        { "5\xe2\x80\x83ms", std::nullopt }, // em space is no classic white space
        { "\xf0\x9f\x8e\x9b\xef\xb8\x8f", std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ (pcmInput::rawForText (juce::String::fromUTF8 (c.utf8), 0, 20, 3, micro), c.expected) << c.utf8;

    // Every byte value 0x80..0xff after a digit, one at a time as its own code point.
    for (juce::juce_wchar ch = 0x80; ch <= 0xff; ++ch)
    {
        const auto text = "5" + juce::String::charToString (ch);
        EXPECT_FALSE (pcmInput::rawForText (text, 0, 20, 3, suffixed ("ms")).has_value()) << (int) ch;
        EXPECT_EQ (pcmInput::clean (text), text) << (int) ch;
    }
}

// clean gives the same text under the C and the UTF-8 C locale, which classify characters outside
// ASCII differently.
TEST (InputClean, SameResultWhateverTheCharacterLocale)
{
    const auto text = juce::String::fromUTF8 ("\xc3\x84 B\xe2\x80\x83"
                                              "1,5\xc2\xa0kHz\tX");
    const auto expected = juce::String::fromUTF8 ("\xc3\x84"
                                                  "b\xe2\x80\x83"
                                                  "1.5\xc2\xa0khzx");
    const std::string previous = std::setlocale (LC_CTYPE, nullptr);
    for (const char* name : { "C", "C.UTF-8", "C.utf8", "POSIX" })
        if (std::setlocale (LC_CTYPE, name) != nullptr)
        {
            EXPECT_EQ (pcmInput::clean (text), expected) << name;
        }
    std::setlocale (LC_CTYPE, previous.c_str());
}
