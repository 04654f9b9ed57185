#include <gtest/gtest.h>

#include "WindowTestAccess.h"
#include "WindowTestEditor.h"
#include "editor/ui/EditorStyle.h"
#include "model/ProgramLists.h"
#include "protocol/Clock.h"
#include "protocol/MidiPorts.h"
#include "tests/NoMidiPorts.h"

#include <set>

// Combo texts that do not fit their box: squeezed a little, then set smaller, then cut where the
// items differ. And the MIDI port combos when no port exists.

using namespace zelvano;

namespace
{
using testSupport::NoPorts;

// The text area of a 28 px high combo of that width under the editor's look (16 px font): the label
// leaves 30 px for the arrow, its border 5 px on the left and 2 px on the right.
float textWidthOfCombo (int comboWidth)
{
    return (float) (comboWidth - 30 - 7);
}

// An editor without ports, switched to the PCM 96.
struct Pcm96Editor
{
    Pcm96Editor() { a.modelCombo().setSelectedId (modelPCM96, juce::sendNotificationSync); }

    pcmIo::ManualClock clock;
    NoPorts ports;
    windowTest::TestEditor editor{ ports, clock };
    WindowTestAccess a{ *editor };
};

juce::Image paintedText (juce::ComboBox& combo)
{
    return combo.createComponentSnapshot (combo.getLocalBounds(), true, 2.0f);
}

bool samePixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}
} // namespace

TEST (WindowComboText, EveryItemOfTheLongListsStaysDistinctWhenFitted)
{
    windowTest::prepareDesktop();
    const juce::Font font (16.0f);
    ModelCatalogue pcm96;
    pcm96.model = modelPCM96;
    struct Case
    {
        const char* what;
        juce::StringArray items;
        int comboWidth;
    };
    const Case cases[] = {
        { "PCM 96 banks", programLists::bankItems (modelPCM96), 110 },
        { "PCM 96 programs", programLists::programItems (pcm96, {}), 132 },
        { "PCM 91 banks", programLists::bankItems (modelPCM91), 110 },
    };
    for (const auto& c : cases)
    {
        std::set<juce::String> shown;
        for (const auto& item : c.items)
        {
            const auto fitted = editorStyle::fitComboText (item, font, textWidthOfCombo (c.comboWidth), c.items);
            EXPECT_GE (fitted.horizontalScale, editorStyle::comboMinimumHorizontalScale - 0.001f) << item;
            EXPECT_GE (fitted.font.getHeight(), editorStyle::comboSmallestFontHeight) << item;
            EXPECT_LE (fitted.font.getStringWidthFloat (fitted.text) * fitted.horizontalScale,
                       textWidthOfCombo (c.comboWidth))
                << item;
            EXPECT_EQ (fitted.cut, fitted.text != item) << item;
            shown.insert (fitted.text);
        }
        EXPECT_EQ ((int) shown.size(), c.items.size()) << c.what << ": two items look the same";
    }
}

TEST (WindowComboText, ShortTextsStayWholeAndCutsKeepTheDifference)
{
    windowTest::prepareDesktop();
    const juce::Font font (16.0f);
    const float width = textWidthOfCombo (110);

    const auto p0 = editorStyle::fitComboText ("P0", font, width, { "P0", "P1" });
    EXPECT_EQ (p0.text, "P0");
    EXPECT_FALSE (p0.cut);
    EXPECT_FLOAT_EQ (p0.horizontalScale, 1.0f);
    EXPECT_FLOAT_EQ (p0.font.getHeight(), 16.0f);

    // A little too long: squeezed or set smaller, never cut.
    const auto register_ = editorStyle::fitComboText ("REGISTER", font, width, {});
    EXPECT_EQ (register_.text, "REGISTER");

    const juce::StringArray banks{ "INT MONO 1 [72]", "INT MONO 2 [73]", "CARD MONO 1 [100]" };
    const auto mono1 = editorStyle::fitComboText (banks[0], font, width, banks);
    ASSERT_TRUE (mono1.cut);
    EXPECT_TRUE (mono1.text.contains ("1")) << mono1.text;
    EXPECT_TRUE (mono1.text.startsWith ("INT")) << mono1.text;
}

TEST (WindowComboText, Pcm96BankComboPaintsMono1AndMono2Differently)
{
    Pcm96Editor pcm96;
    auto& a = pcm96.a;
    auto& bank = a.bankCombo();
    ASSERT_EQ (bank.getItemText (0), "INT MONO 1 [72]");
    ASSERT_EQ (bank.getItemText (1), "INT MONO 2 [73]");

    bank.setSelectedItemIndex (0, juce::dontSendNotification);
    const auto mono1 = paintedText (bank);
    bank.setSelectedItemIndex (1, juce::dontSendNotification);
    const auto mono2 = paintedText (bank);
    bank.setSelectedItemIndex (0, juce::dontSendNotification);
    EXPECT_TRUE (samePixels (mono1, paintedText (bank))) << "painting is not repeatable";
    EXPECT_FALSE (samePixels (mono1, mono2)) << "INT MONO 1 and INT MONO 2 look the same";

    // Cut in the box, the full name is the tooltip.
    auto* label = dynamic_cast<juce::Label*> (bank.getChildComponent (0));
    ASSERT_NE (label, nullptr);
    EXPECT_EQ (label->getTooltip(), "INT MONO 1 [72]");
    // A combo with a tooltip of its own keeps it.
    auto* firmwareLabel = dynamic_cast<juce::Label*> (a.firmwareCombo().getChildComponent (0));
    ASSERT_NE (firmwareLabel, nullptr);
    EXPECT_EQ (firmwareLabel->getTooltip(), a.firmwareCombo().getTooltip());
}

TEST (WindowComboText, PortCombosSayNoPortWasFound)
{
    pcmIo::ManualClock clock;
    NoPorts ports;
    windowTest::TestEditor editor (ports, clock);
    WindowTestAccess a{ *editor };
    for (auto* combo : { &a.midiInCombo(), &a.midiOutCombo() })
    {
        EXPECT_EQ (combo->getNumItems(), 0);
        EXPECT_TRUE (combo->getTextWhenNothingSelected().startsWith ("No MIDI "));
        EXPECT_TRUE (combo->getTextWhenNoChoicesAvailable().startsWith ("No MIDI "));
        EXPECT_TRUE (combo->getTextWhenNothingSelected().endsWith (" port found"));
    }
    EXPECT_EQ (a.midiInCombo().getTextWhenNoChoicesAvailable(), "No MIDI input port found");
    EXPECT_EQ (a.midiOutCombo().getTextWhenNoChoicesAvailable(), "No MIDI output port found");
    // The status line keeps its own text.
    EXPECT_EQ (a.statusLabel().getText(), "Select Direct MIDI In and Out, then Connect");
}

TEST (WindowComboText, Pcm96BankNamesKeepTheirKindAndNumberWhenCut)
{
    windowTest::prepareDesktop();
    const juce::Font font (16.0f);
    const auto banks = programLists::bankItems (modelPCM96);
    // The word most of the list shares goes first (INT and CARD tie with the kinds for the internal
    // banks: the earlier word goes); the bracketed number tells card and internal banks apart.
    const std::pair<const char*, const char*> cases[] = {
        { "INT MONO 1 [72]", "MONO 1 [72]" },        { "INT MONO 2 [73]", "MONO 2 [73]" },
        { "INT STEREO 1 [74]", "STEREO 1 [74]" },    { "INT SYSTEM 2 [77]", "SYSTEM 2 [77]" },
        { "CARD MONO 1 [100]", "MONO 1 [100]" },     { "CARD MONO 4 [103]", "MONO 4 [103]" },
        { "CARD STEREO 1 [104]", "STEREO 1 [104]" }, { "CARD STEREO 4 [107]", "STEREO 4 [107]" },
        { "CARD SYSTEM 1 [108]", "SYSTEM 1 [108]" }, { "CARD SYSTEM 4 [111]", "SYSTEM 4 [111]" },
    };
    for (const auto& [name, shown] : cases)
    {
        ASSERT_TRUE (banks.contains (name)) << name;
        const auto fitted = editorStyle::fitComboText (name, font, textWidthOfCombo (110), banks);
        EXPECT_EQ (fitted.text, shown) << name;
        EXPECT_TRUE (fitted.cut) << name;
        EXPECT_GE (fitted.horizontalScale, editorStyle::comboMinimumHorizontalScale - 0.001f) << name;
    }

    // A word is dropped only while no other item holds all the words left.
    const juce::StringArray pair{ "CARD MONO 1", "INT MONO 1" };
    const auto card = editorStyle::fitComboText ("CARD MONO 1", font, 40.0f, pair);
    EXPECT_TRUE (card.text.contains ("CARD")) << card.text;
}

TEST (WindowComboText, TheBankComboShowsTheKindAndTipsTheFullName)
{
    Pcm96Editor pcm96;
    auto& bank = pcm96.a.bankCombo();
    auto* label = dynamic_cast<juce::Label*> (bank.getChildComponent (0));
    ASSERT_NE (label, nullptr);
    // The text area the box really has, at the editor's 688 x 720.
    const auto area = bank.getLookAndFeel().getLabelBorderSize (*label).subtractedFrom (label->getLocalBounds());
    EXPECT_EQ ((float) area.getWidth(), textWidthOfCombo (bank.getWidth()));

    for (int index : { 2, 10, 14 })
    {
        bank.setSelectedItemIndex (index, juce::dontSendNotification);
        const auto full = bank.getItemText (index);
        const auto fitted = editorStyle::fitComboText (full, bank.getLookAndFeel().getLabelFont (*label),
                                                       (float) area.getWidth(), programLists::bankItems (modelPCM96));
        EXPECT_FALSE (fitted.text.startsWith ("INT") || fitted.text.startsWith ("CARD")) << fitted.text;
        EXPECT_TRUE (full.endsWith (fitted.text)) << fitted.text;
        EXPECT_EQ (label->getTooltip(), full);
    }
}
