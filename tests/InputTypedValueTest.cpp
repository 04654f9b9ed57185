#include <gtest/gtest.h>

#include "model/PCMDisplay.h"
#include "model/PCMInput.h"

#include <clocale>
#include <algorithm>
#include <cmath>
#include <locale>
#include <string>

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
    struct Case { const char* text; double value; const char* unit; };
    const Case cases[] = {
        { "1,5 kHz", 1500.0, "hz" }, { "250 ms", 0.25, "s" },     { "0.25 s", 0.25, "s" },
        { "0.250 sec", 0.25, "sec" }, { "-12dB", -12.0, "db" },    { "+3", 3.0, "" },
        { "0x10", 16.0, "" },         { "0x1.8p1", 3.0, "" },      { "0xg", 0.0, "xg" },
        { "1e3", 1000.0, "" },        { "5e", 5.0, "e" },          { "5e+", 5.0, "e+" },
        { ".5", 0.5, "" },            { "-.5 %", -0.5, "%" },      { "1 000", 1000.0, "" },
        { "1e-400", 0.0, "" },        { "12.5 MS", 0.0125, "s" },  { "2.5.1", 2.5, ".1" },
    };
    const auto check = [&cases] {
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

    for (const char* bad : { "", "   ", "abc", "-", "+-5", "--1", ".", "e5", "inf", "-Infinity", "nan", "NaN(1)",
                             "1e400", "0x1p99999" })
        EXPECT_FALSE (pcmInput::number (bad).has_value()) << bad;
}

TEST (InputRawForText, ExactTextWinsOverNumbers)
{
    const pcmInput::Formatter f = [] (int raw) { return raw == 0 ? juce::String ("Off") : juce::String (raw - 20) + " dB"; };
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
    const pcmInput::Formatter mixed = [] (int raw) { return raw % 2 == 0 ? juce::String (raw) : juce::String (raw) + " %"; };
    const pcmInput::Formatter tens = [] (int raw) { return juce::String (raw * 10); };

    const Case cases[] = {
        { "1,5 kHz", 0, 200, 0, suffixed ("Hz", 100), 15 },
        { "1520 hz", 0, 200, 0, suffixed ("Hz", 100), 15 },
        { "250 ms", 0, 1000, 0, suffixed ("ms"), 250 },
        { "0.25 s", 0, 1000, 0, suffixed ("ms"), 250 },
        { "0.250 sec", 0, 1000, 0, suffixed ("ms"), std::nullopt },
        { "-6", 0, 80, 28, suffixed ("dB", 1, -40), 34 },
        { "-6.4", 0, 80, 28, suffixed ("dB", 1, -40), 34 },
        { "3", 0, 10, 2, mixed, 2 },         // unitless: 2 and 4 equally near, the lower wins
        { "3", 0, 10, 3, mixed, 3 },         // borrows "%" from the current text
        { "15", 0, 10, 0, tens, 1 },         // tie between 10 and 20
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
    struct Row { int model; const char* name; const char* page; int min, max; };
    const Row rows[] = {
        { pcm80, "Level", "Mix", 0, 160 },       { pcm91, "Mid RT", "Time", 0, 63 },
        { pcm91, "Crossover", "Time", 0, 62 },   { pcm80, "High Cut", "Filter", 0, 121 },
        { pcm91, "Level 1", "Mix", 0, 80 },      { pcm91, "LFO Rate", "LFO", 0, 1000 },
        { pcm91, "Size", "Design", 0, 144 },     { pcm80, "FX Adjust", "Mix", 0, 80 },
        { pcm91, "Reverb Level", "Mix", 0, 15 }, { pcm80, "Pan", "Mix", 0, 100 },
    };

    const auto check = [&rows] {
        for (const auto& row : rows)
        {
            const pcmInput::Formatter f = [&row] (int raw) {
                return pcmDisplay::knownValue (row.model, row.name, row.page, row.min, row.max, raw, false, {})
                    .value_or (juce::String (raw));
            };
            // Every step of short ranges; about sixty spread over long ones, always including the ends.
            const int step = std::max (1, (row.max - row.min) / 60);
            for (int raw = row.min; raw <= row.max; raw = (raw < row.max && raw + step > row.max) ? row.max : raw + step)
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
    const pcmInput::Formatter highCut = [] (int raw) {
        return pcmDisplay::knownValue (pcm80, "High Cut", "Filter", 0, 121, raw, false, {}).value_or ("");
    };
    EXPECT_EQ (highCut (pcmInput::rawForText ("1,5 kHz", 0, 121, 0, highCut).value_or (-1)), "1500 Hz");
}
