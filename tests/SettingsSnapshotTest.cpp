/*
 * Captures an engine's parameter state as a tree, edits or damages such trees, and checks what a
 * restore makes of them. A tree is judged first as a whole: with the wrong root type or without
 * one valid PARAM it changes nothing. Otherwise its definitions replace the old list and the
 * stored values are clamped into range. Many cases start from validParam and stateWith and change
 * one property, so that a failure points at one rule. The sample state is filled in again where a
 * case depends on what the engine held before.
 */
#include "SettingsTestSupport.h"

#include "model/ModelCatalogue.h"

#include <limits>
#include "tests/EngineTestAccess.h"

using namespace zelvano;

using namespace settingstest;
using zelvano::paramKey;

namespace
{
class SettingsSnapshot : public SettingsTest
{
protected:
    // What a restore must bring back, compared field by field.
    static void expectSameState (const EditorEngine& restored, const EditorEngine& original)
    {
        ASSERT_EQ (restored.getDefinitions().size(), original.getDefinitions().size());
        for (size_t i = 0; i < original.getDefinitions().size(); ++i)
        {
            const auto& a = restored.getDefinitions()[i];
            const auto& b = original.getDefinitions()[i];
            auto expected = b;
            // A capture writes the learnt tempo flag into the definition, so a restored definition
            // may differ from the original in that field. The copy takes the flag in force, which
            // is what the tree carried.
            expected.tempo = effectiveTempo (original, b);
            EXPECT_EQ (fieldsOf (a), fieldsOf (expected)) << "definition " << i << " " << b.name;
            EXPECT_EQ (effectiveTempo (restored, a), effectiveTempo (original, b)) << b.name;
        }
        EXPECT_EQ (restored.getValues(), original.getValues());
        EXPECT_EQ (restored.getKeywords(), original.getKeywords());
        EXPECT_EQ (restored.getMachineChoice(), original.getMachineChoice());
        EXPECT_EQ (restored.getMachineAlgorithms(), original.getMachineAlgorithms());
        EXPECT_EQ (restored.getPage(), original.getPage());
        EXPECT_EQ (restored.getAlgorithm(), original.getAlgorithm());
    }

public:
    // Type 1 and offset 4 give the key 0x104 under which the tests look up the value. The defaults
    // lie inside the accepted limits, so a test that changes one property tests that property
    // alone.
    static juce::ValueTree validParam (int raw = -1)
    {
        juce::ValueTree p (ids::param);
        p.setProperty (ids::page, "Time", nullptr);
        p.setProperty (ids::name, "Decay", nullptr);
        p.setProperty (ids::kind, 0, nullptr);
        p.setProperty (ids::type, 1, nullptr);
        p.setProperty (ids::offset, 4, nullptr);
        p.setProperty (ids::min, 0, nullptr);
        p.setProperty (ids::max, 127, nullptr);
        // A negative raw stands for no raw property at all, so a stored negative value has to be
        // set by the test itself, as the case with -5 does.
        if (raw >= 0)
            p.setProperty (ids::raw, raw, nullptr);
        return p;
    }

    // Algorithm 9 differs from the 2 of the sample state, so it shows whether a restore was taken.
    // The page Elsewhere has no definition on it, which brings in the rule for a page that is not
    // in the list.
    static juce::ValueTree stateWith (const juce::ValueTree& child)
    {
        juce::ValueTree state (ids::parameterState);
        state.setProperty (ids::algorithm, 9, nullptr);
        state.setProperty (ids::page, "Elsewhere", nullptr);
        state.appendChild (child, nullptr);
        return state;
    }
};
} // namespace

TEST_F (SettingsSnapshot, RoundTripIntoAFreshEngineDirectAndThroughXmlText)
{
    fillSampleState (*engine);
    const auto snapshot = engine->captureParameterSnapshot();

    // The tree keeps numbers and flags as they are, while XML text returns them as strings, so the
    // second pass also tests the reading of text.
    for (bool viaXml : { false, true })
    {
        SCOPED_TRACE (viaXml ? "through XML text" : "tree");
        auto fresh = makeEngine (viaXml ? "xml" : "tree");
        fresh->restoreParameterSnapshot (viaXml ? throughXml (snapshot) : snapshot);

        expectSameState (*fresh, *engine);

        // The current text of a parameter comes back; one read for another raw value does not.
        const auto* shown = fresh->getDisplayTexts().find (paramKey (engine->getDefinitions()[1]));
        ASSERT_NE (shown, nullptr);
        EXPECT_EQ (shown->raw, 3);
        EXPECT_TRUE (shown->tempo);
        EXPECT_EQ (juce::String::fromUTF8 (shown->hardwareDisplay.c_str()), juce::String::fromUTF8 ("3 \xe2\x99\xa9"));
        EXPECT_EQ (fresh->getDisplayTexts().find (paramKey (engine->getDefinitions()[3])), nullptr);

        // Captured again, the restored editor gives the same tree.
        EXPECT_TRUE (fresh->captureParameterSnapshot().isEquivalentTo (snapshot))
            << fresh->captureParameterSnapshot().toXmlString() << "\n---\n"
            << snapshot.toXmlString();
    }
}

TEST_F (SettingsSnapshot, CaptureWritesPropertiesInTheirOrder)
{
    fillSampleState (*engine);
    const auto snapshot = engine->captureParameterSnapshot();

    // Each slot's keyword and machine algorithm are written as a pair, slot 0 to slot 3, after the
    // three single properties. Comparing saved states as text depends on this order.
    EXPECT_EQ (
        propertyNames (snapshot),
        juce::StringArray ({ "algorithm", "page", "machine", "keyword0", "machineAlgorithm0", "keyword1",
                             "machineAlgorithm1", "keyword2", "machineAlgorithm2", "keyword3", "machineAlgorithm3" }));
    ASSERT_EQ (snapshot.getNumChildren(), (int) engine->getDefinitions().size());

    // The part common to the three rows checked below. raw is added when a value is known, and
    // hardwareDisplay only when its text was read for exactly that value: a text read for 3 is
    // written while the value is 3.
    const juce::StringArray fixed{ "page",       "name",       "kind", "type",
                                   "offset",     "min",        "max",  "hasDisplayRange",
                                   "displayMin", "displayMax", "tempo" };
    auto withText = fixed;
    withText.addArray ({ "hardwareDisplay", "raw" });
    auto withRaw = fixed;
    withRaw.add ("raw");

    EXPECT_EQ (propertyNames (snapshot.getChild (1)), withText);         // current text of the current value
    EXPECT_EQ (propertyNames (snapshot.getChild (3)), withRaw);          // its text was read for another value
    EXPECT_EQ (propertyNames (snapshot.getChild (2)), fixed);            // no value known
    EXPECT_TRUE ((bool) snapshot.getChild (1).getProperty (ids::tempo)); // the learnt flag wins
}

TEST_F (SettingsSnapshot, KeywordRowLeavesTheControlThatSharesItsKeyAlone)
{
    fillSampleState (*engine);
    const auto snapshot = engine->captureParameterSnapshot();
    const auto keywordParam = snapshot.getChild (7);
    ASSERT_EQ ((int) keywordParam.getProperty (ids::kind), zelvano::kindKeyword);
    // The key has a value, but it is the control's, so the keyword row gets no raw of its own.
    EXPECT_FALSE (keywordParam.hasProperty (ids::raw));

    // Even a tree that carries the control's value on the keyword row keeps the control's value.
    auto editedTree = snapshot.createCopy();
    // getChild hands back a reference to the same node, so this changes editedTree itself; the
    // deep copy keeps snapshot as it was.
    editedTree.getChild (7).setProperty (ids::raw, 100, nullptr);
    auto fresh = makeEngine ("keyword");
    fresh->restoreParameterSnapshot (editedTree);
    EXPECT_EQ (fresh->getValues().at (0), 100);
    // Keyword values live in slots of their own: slot 0 stays 7 and does not take the 100 from the
    // row.
    EXPECT_EQ (fresh->getKeywords()[0], 7);
}

TEST_F (SettingsSnapshot, BadSnapshotsChangeNothing)
{
    struct Case
    {
        const char* what;
        std::function<juce::ValueTree (SettingsSnapshot&)> make;
        bool accepted;
    };
    auto paramWith = [] (const juce::Identifier& property, juce::var value)
    {
        return [property, value] (SettingsSnapshot& t)
        {
            auto p = t.validParam (5);
            p.setProperty (property, value, nullptr);
            return stateWith (p);
        };
    };
    auto paramWithout = [] (const juce::Identifier& property)
    {
        return [property] (SettingsSnapshot& t)
        {
            auto p = t.validParam (5);
            p.removeProperty (property, nullptr);
            return stateWith (p);
        };
    };

    // Neighbouring cases mark the limits: kind 0 to 3, type 0 to 16, offset 0 to 127, max up to
    // 65535, and min from 0 up to max. With max 127 a min of 127 passes and 128 does not. Text is
    // read as a number first, so "70000" is refused like the number itself, while "lots" counts as
    // 0 and gives the range 0 to 0, which is valid.
    const Case cases[] = {
        { "wrong type",
          [] (SettingsSnapshot& t)
          {
              auto s = stateWith (t.validParam (5));
              return s.getChild (0).createCopy();
          },
          false },
        { "MIDI_SETTINGS",
          [] (SettingsSnapshot& t)
          {
              juce::ValueTree s (ids::midiSettings);
              s.appendChild (t.validParam (5), nullptr);
              return s;
          },
          false },
        { "no children", [] (SettingsSnapshot&) { return juce::ValueTree (ids::parameterState); }, false },
        { "no PARAM child", [] (SettingsSnapshot&) { return stateWith (juce::ValueTree ("PARAMETER")); }, false },
        { "invalid tree", [] (SettingsSnapshot&) { return juce::ValueTree(); }, false },
        { "kind -1", paramWith (ids::kind, -1), false },
        { "kind 4", paramWith (ids::kind, 4), false },
        { "kind 3", paramWith (ids::kind, 3), true },
        { "type -1", paramWith (ids::type, -1), false },
        { "type 17", paramWith (ids::type, 17), false },
        { "type 16", paramWith (ids::type, 16), true },
        { "offset -1", paramWith (ids::offset, -1), false },
        { "offset 128", paramWith (ids::offset, 128), false },
        { "offset 127", paramWith (ids::offset, 127), true },
        { "min -1", paramWith (ids::min, -1), false },
        { "min above max", paramWith (ids::min, 128), false },
        { "min equal to max", paramWith (ids::min, 127), true },
        { "max 65536", paramWith (ids::max, 65536), false },
        { "max 65535", paramWith (ids::max, 65535), true },
        { "max far beyond int", paramWith (ids::max, "99999999999999999999"), false },
        { "max as decimal text", paramWith (ids::max, "70000"), false },
        { "max as text that is no number", paramWith (ids::max, "lots"), true }, // reads as missing: 0
        { "offset as text with trailing letters", paramWith (ids::offset, "12abc"), true },
        { "max missing", paramWithout (ids::max), true },
        { "kind as an object", paramWith (ids::kind, juce::var (new juce::DynamicObject())), true },
        { "max as NaN", paramWith (ids::max, std::numeric_limits<double>::quiet_NaN()), true },
        { "everything missing", [] (SettingsSnapshot&) { return stateWith (juce::ValueTree (ids::param)); }, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // An accepted case leaves a single definition behind, so the sample state is put back
        // before each case; the checks of a refused one compare with it.
        fillSampleState (*engine);
        const auto definitions = engine->getDefinitions();
        const auto values = engine->getValues();
        // The generation would show a write to the texts even if the same content came out of it.
        const int generation = engine->getDisplayTexts().generation();
        const int parameterSets = sui.parameterSets;

        engine->restoreParameterSnapshot (c.make (*this));

        if (c.accepted)
        {
            EXPECT_EQ (engine->getDefinitions().size(), 1u);
            // "Elsewhere" is no page of the restored list, so the page rule settles on the list's first.
            EXPECT_EQ (engine->getPage(), engine->getPages()[0]);
            EXPECT_FALSE (engine->getPages().contains ("Elsewhere"));
            EXPECT_EQ (engine->getAlgorithm(), 9);
            // The interface is told once for an accepted tree; a refused one must not cause a
            // rebuild.
            EXPECT_EQ (sui.parameterSets, parameterSets + 1);
            continue;
        }
        // The lists compared here are copies taken before the restore, so they do not change along
        // with the engine. Equal sizes come first because the loop indexes both.
        ASSERT_EQ (engine->getDefinitions().size(), definitions.size());
        for (size_t i = 0; i < definitions.size(); ++i)
            EXPECT_EQ (fieldsOf (engine->getDefinitions()[i]), fieldsOf (definitions[i]));
        EXPECT_EQ (engine->getValues(), values);
        EXPECT_EQ (engine->getPage(), definitions[3].page);
        EXPECT_EQ (engine->getAlgorithm(), 2);
        EXPECT_EQ (engine->getKeywords()[1], 12);
        EXPECT_EQ (engine->getDisplayTexts().generation(), generation);
        EXPECT_EQ (sui.parameterSets, parameterSets);
    }
}

TEST_F (SettingsSnapshot, StoredNumbersAreClampedOrTakenAsTheyAreAllowed)
{
    struct Case
    {
        const char* what;
        juce::Identifier property;
        juce::var stored;
        std::function<bool (const EditorEngine&)> holds;
    };
    // The range is 0 to 127: 500 ends at 127 and -5 at 0, while text that holds a number is taken
    // as that number. Text without one leaves the key with no value at all, not with 0.
    const Case cases[] = {
        { "raw above max", ids::raw, 500, [] (const EditorEngine& e) { return e.getValues().at (0x104) == 127; } },
        { "raw below min", ids::raw, -5, [] (const EditorEngine& e) { return e.getValues().at (0x104) == 0; } },
        { "raw at max", ids::raw, 127, [] (const EditorEngine& e) { return e.getValues().at (0x104) == 127; } },
        { "raw as text", ids::raw, "61", [] (const EditorEngine& e) { return e.getValues().at (0x104) == 61; } },
        { "raw no number", ids::raw, "x", [] (const EditorEngine& e) { return e.getValues().count (0x104) == 0; } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto p = validParam();
        p.setProperty (c.property, c.stored, nullptr);
        // The engine is not refilled between cases. The last one follows a case that left 61 under
        // the key, so its count of 0 also shows that a restore drops values the tree does not
        // carry.
        engine->restoreParameterSnapshot (stateWith (p));
        EXPECT_TRUE (c.holds (*engine));
    }

    struct StateCase
    {
        const char* what;
        juce::Identifier property;
        juce::var stored;
        std::function<bool (const EditorEngine&)> holds;
    };
    // The machine is held to 1 to 4 and a machine algorithm to 1 to 11, so 5 becomes 4 and 12
    // becomes 11. A keyword is kept as stored, even 60, and unreadable text gives 0. A void entry
    // stands for a property taken out: a missing algorithm keeps the 2 of the sample state, and a
    // missing page falls to Time, the only page in the restored list.
    const StateCase stateCases[] = {
        { "machine 0", ids::machine, 0, [] (const EditorEngine& e) { return e.getMachineChoice() == 1; } },
        { "machine 5", ids::machine, 5, [] (const EditorEngine& e) { return e.getMachineChoice() == 4; } },
        { "machine 4", ids::machine, 4, [] (const EditorEngine& e) { return e.getMachineChoice() == 4; } },
        { "machine algorithm 0", ids::machineAlgorithmSlot (2), 0,
          [] (const EditorEngine& e) { return e.getMachineAlgorithms()[2] == 1; } },
        { "machine algorithm 12", ids::machineAlgorithmSlot (2), 12,
          [] (const EditorEngine& e) { return e.getMachineAlgorithms()[2] == 11; } },
        { "machine algorithm 11", ids::machineAlgorithmSlot (2), 11,
          [] (const EditorEngine& e) { return e.getMachineAlgorithms()[2] == 11; } },
        { "keyword above the list", ids::keywordSlot (3), 60,
          [] (const EditorEngine& e) { return e.getKeywords()[3] == 60; } },
        { "keyword as text", ids::keywordSlot (3), "nope",
          [] (const EditorEngine& e) { return e.getKeywords()[3] == 0; } },
        { "page missing", ids::page, juce::var(), [] (const EditorEngine& e) { return e.getPage() == "Time"; } },
        { "algorithm missing", ids::algorithm, juce::var(),
          [] (const EditorEngine& e) { return e.getAlgorithm() == 2; } },
    };
    for (const auto& c : stateCases)
    {
        SCOPED_TRACE (c.what);
        fillSampleState (*engine);
        auto state = stateWith (validParam (5));
        if (c.stored.isVoid())
            state.removeProperty (c.property, nullptr);
        else
            state.setProperty (c.property, c.stored, nullptr);
        engine->restoreParameterSnapshot (state);
        EXPECT_TRUE (c.holds (*engine));
    }

    // The machine now shown picks the algorithm combo's choice.
    auto state = stateWith (validParam (5));
    // Machines count from 1 and their slots from 0, so machine 2 takes its algorithm from slot 1.
    state.setProperty (ids::machine, 2, nullptr);
    state.setProperty (ids::machineAlgorithmSlot (1), 6, nullptr);
    engine->restoreParameterSnapshot (state);
    EXPECT_EQ (engine->getSoftAlgorithmChoice(), 6);
}

// A snapshot holding one key in several PARAMs of different ranges (a damaged or hand-made state)
// shares one value between them: saved, read again and saved, it must give the same tree, not a
// value that the next read clamps into another range.
TEST_F (SettingsSnapshot, OneKeyInSeveralRangesComesBackTheSameAfterARestore)
{
    const auto param = [] (int min, int max, int raw)
    {
        auto p = validParam (raw);
        p.setProperty (ids::min, min, nullptr).setProperty (ids::max, max, nullptr);
        return p;
    };
    struct Case
    {
        const char* what;
        std::vector<juce::ValueTree> params;
        int value; // what the editor holds for the key
    };
    // The last raw given is held to the range of the last PARAM: 90 ends at 20 in 10 to 20, 3 ends
    // at 10, and 1 ends at 0 in a range of 0 to 0. In the second case the wide range comes last,
    // so 1 stays.
    const Case cases[] = {
        { "wide with a value, then narrow without", { param (0, 5, 1), param (0, 0, -1) }, 0 },
        { "narrow without, then wide with a value", { param (0, 0, -1), param (0, 5, 1) }, 1 },
        { "both with values, the last one narrow", { param (0, 127, 90), param (10, 20, 15) }, 15 },
        { "a value above the last range", { param (0, 127, 90), param (0, 127, -1), param (10, 20, -1) }, 20 },
        { "a value below the last range", { param (0, 127, 3), param (10, 20, -1) }, 10 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::ValueTree state (ids::parameterState);
        for (const auto& p : c.params)
            state.appendChild (p, nullptr);

        auto first = makeEngine ("first");
        first->restoreParameterSnapshot (state);
        EXPECT_EQ (first->getValues().at (0x104), c.value);
        const auto saved = first->captureParameterSnapshot().toXmlString();

        auto second = makeEngine ("second");
        // Goes through XML text as well, so a value that the second read would clamp differently
        // shows up as a changed tree.
        second->restoreParameterSnapshot (throughXml (first->captureParameterSnapshot()));
        EXPECT_EQ (second->captureParameterSnapshot().toXmlString(), saved);
    }
}

TEST_F (SettingsSnapshot, DisplayTextsComeBackEvenFromAnInvalidParam)
{
    auto invalid = validParam (300); // raw beyond max: the text is kept unclamped
    // Kind 9 bars the PARAM from the definitions, and offset 7 gives it the key 0x107, apart from
    // the valid rows at 0x104 and 0x108.
    invalid.setProperty (ids::kind, 9, nullptr);
    invalid.setProperty (ids::offset, 7, nullptr);
    invalid.setProperty (ids::hardwareDisplay, "LOUD", nullptr);
    invalid.setProperty (ids::tempo, true, nullptr);
    // A valid row, so it counts as a definition and brings the total to 2; its empty text does not
    // become an entry.
    auto empty = validParam (5);
    empty.setProperty (ids::offset, 8, nullptr);
    empty.setProperty (ids::hardwareDisplay, "", nullptr);

    auto state = stateWith (validParam (5));
    state.appendChild (invalid, nullptr);
    state.appendChild (empty, nullptr);
    engine->restoreParameterSnapshot (state);

    EXPECT_EQ (engine->getDefinitions().size(), 2u);
    const auto* kept = engine->getDisplayTexts().find (0x107);
    ASSERT_NE (kept, nullptr);
    EXPECT_EQ (kept->raw, 300);
    EXPECT_TRUE (kept->tempo);
    EXPECT_EQ (kept->hardwareDisplay, "LOUD");
    EXPECT_EQ (engine->getDisplayTexts().find (0x108), nullptr);

    // Without one valid PARAM nothing is taken, texts included.
    engine->recallPreset(); // a recall empties the texts (nothing is stored, and nothing is sent)
    // The texts must be empty beforehand, otherwise the last check could not tell old entries from
    // newly restored ones.
    ASSERT_TRUE (engine->getDisplayTexts().entries().empty());
    auto onlyInvalid = stateWith (invalid);
    engine->restoreParameterSnapshot (onlyInvalid);
    EXPECT_TRUE (engine->getDisplayTexts().entries().empty());
}

TEST_F (SettingsSnapshot, HeadingFollowsTheModelsOwnRule)
{
    struct Case
    {
        int model;
        int algorithm;
        int machineAlgorithm; // of machine 1
        const char* heading;
    };
    // The algorithm is an index from 0 into the model's names. On the PCM91 14 gives the last
    // name, while 15 falls back to the READY heading, as -1 does on the PCM80. Rows with nullptr
    // have their heading worked out in the loop from the name tables.
    const Case cases[] = {
        { zelvano::modelPCM80, -1, 1, "PCM80 READY" }, { zelvano::modelPCM81, 1, 1, "CHAMBER" },
        { zelvano::modelPCM80, 10, 1, "PCM80 READY" }, { zelvano::modelPCM91, 14, 1, nullptr }, // the table's last name
        { zelvano::modelPCM91, 15, 1, "PCM91 READY" }, { zelvano::modelPCM90, 5, 1, "PCM90 READY" },
        { zelvano::modelPCM70, 3, 1, "PCM70 READY" },  { zelvano::modelPCM70, 7, 1, "CONCERT HALL" },
        { zelvano::modelPCM96, -1, 2, nullptr }, // "PCM96 " + the soft-row algorithm name
        { zelvano::modelPCM92, -1, 1, nullptr },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.model) + " / " + juce::String (c.algorithm));
        // The model comes first because the restore builds the heading by the rule of the model
        // selected at that moment.
        engine->selectModel (c.model);
        ASSERT_EQ (engine->getModel(), c.model);
        auto state = stateWith (validParam (5));
        state.setProperty (ids::algorithm, c.algorithm, nullptr);
        state.setProperty (ids::machineAlgorithmSlot (0), c.machineAlgorithm, nullptr);
        engine->restoreParameterSnapshot (state);

        juce::String expected = c.heading != nullptr ? juce::String (c.heading) : juce::String();
        // machineAlgorithm counts from 1 and the name list from 0, so a choice of 2 takes element
        // 1.
        if (c.heading == nullptr && engine->isSoftRowModel())
            expected = engine->currentModelName() + " "
                       + zelvano::softRowAlgorithmNames()[c.machineAlgorithm - 1].toUpperCase();
        else if (c.heading == nullptr)
            expected = zelvano::pcm90Names()[14];
        ASSERT_FALSE (sui.titles.isEmpty());
        // The list still holds the titles of previous cases, so only the newest one can belong to
        // this restore.
        EXPECT_EQ (sui.titles[sui.titles.size() - 1], expected);
        EXPECT_FALSE (sui.titles[sui.titles.size() - 1].startsWith ("ALGORITHM"));
    }
}
