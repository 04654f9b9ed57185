/*
 * Feeds trees and blocks through the direct writer and reader of the host state and holds the
 * results against a second route through JUCE's XML classes, which serves as the reference. Trees
 * written must give the reference's bytes, and texts read must give its tree or its refusal. A
 * restore takes the settings out of the state, as text or as a tree, and write joins the parts
 * again. Two invalid trees count as equal in these comparisons, so agreement alone does not show
 * that a block was read.
 */
#include <gtest/gtest.h>

#include "editor/settings/HostState.h"
#include "presets/Identifiers.h"

#include <limits>

using namespace zelvano;

namespace
{
// The block a host hands back: JUCE's binary XML layout (magic, text length, text, a zero byte).
std::vector<juce::uint8> block (const std::string& text)
{
    // Eight bytes of header, the text and one closing zero byte: an empty OTHER element of 8
    // characters makes a block of 17 bytes. The length counts the text alone. Both header numbers
    // are copied in the machine's own byte order.
    const auto length = (juce::uint32) text.size();
    std::vector<juce::uint8> bytes (8 + length + 1, 0);
    const juce::uint32 magic = 0x21324356;
    std::memcpy (bytes.data(), &magic, 4);
    std::memcpy (bytes.data() + 4, &length, 4);
    std::memcpy (bytes.data() + 8, text.data(), length);
    return bytes;
}

// For text that a juce::String can hold; broken or over-long UTF-8 goes in through the std::string
// form. A bare literal converts to both types and would be ambiguous, so callers name the one they
// mean.
std::vector<juce::uint8> block (const juce::String& text)
{
    return block (text.toStdString());
}

juce::ValueTree read (const std::vector<juce::uint8>& bytes)
{
    return zelvano::hostState::read (bytes.data(), (int) bytes.size());
}
} // namespace

TEST (HostState, ReadsOurTreeAndRefusesEveryOtherBlock)
{
    const juce::String good = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                              "<ZELVANO_AUTOMATION><MIDI_SETTINGS model=\"5\"/></ZELVANO_AUTOMATION>";
    const auto tree = read (block (good));
    ASSERT_TRUE (tree.hasType (zelvano::hostState::automationStateType));
    EXPECT_EQ ((int) tree.getChildWithName (zelvano::ids::midiSettings)["model"], 5);

    auto lengthPastTheEnd = block (good);
    // On a little-endian machine this is the low byte of the length. The 106 characters become a
    // claimed 255, beyond the 115 bytes the block has.
    lengthPastTheEnd[4] = 0xff;
    auto wrongMagic = block (good);
    wrongMagic[0] ^= 1;
    auto badUtf8 = block (good);
    // Byte 60 of the block is 52 characters into the text, inside the root's name. 0xff occurs in
    // no UTF-8 sequence.
    badUtf8[60] = 0xff;
    auto headerOnly = block (good);
    // Leaves the magic and a length that still promises 106 characters, with nothing behind them.
    headerOnly.resize (8);

    struct Case
    {
        const char* label;
        std::vector<juce::uint8> bytes;
    };
    const Case cases[] = {
        { "empty", {} },
        { "header only", headerOnly },
        { "length past the end", lengthPastTheEnd },
        { "wrong magic", wrongMagic },
        { "invalid UTF-8", badUtf8 },
        { "other tree", block (juce::String ("<OTHER/>")) },
        { "document type",
          block (juce::String ("<!DOCTYPE ZELVANO_AUTOMATION [<!ENTITY x \"y\">]><ZELVANO_AUTOMATION a=\"&x;\"/>")) },
        // JUCE's parser never returns from text after a processing instruction inside an element.
        { "processing instruction", block (juce::String ("<ZELVANO_AUTOMATION><?x?>text</ZELVANO_AUTOMATION>")) },
        // An over-long UTF-8 form: JUCE lets it through, and copying a String holding one overruns.
        { "over-long UTF-8", block (std::string ("<ZELVANO_AUTOMATION a=\"\xe0\x8d\x9e\"/>")) },
        // JUCE keeps both values; the first save wrote the stale one and the next the engine's.
        { "an attribute given twice",
          block (juce::String (
              "<ZELVANO_AUTOMATION><MIDI_SETTINGS algorithm=\"1\" algorithm=\"\"/></ZELVANO_AUTOMATION>")) },
        { "an attribute given twice in the written form",
          block (juce::String ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <ZELVANO_AUTOMATION><MIDI_SETTINGS "
                               "algorithm=\"1\" model=\"5\" algorithm=\"\"/></ZELVANO_AUTOMATION>")) },
    };
    // Plain reading and restoring are separate entry points, so a block refused by one could still
    // get in through the other; each case goes through both.
    for (const auto& c : cases)
    {
        EXPECT_FALSE (read (c.bytes).isValid()) << c.label;
        EXPECT_FALSE (zelvano::hostState::readForRestore (c.bytes.data(), (int) c.bytes.size()).automation.isValid())
            << c.label;
    }
}

namespace
{
// The same tree down to the kind of every value (a restored value is text, never a number).
::testing::AssertionResult sameTree (const juce::ValueTree& a, const juce::ValueTree& b)
{
    // Past these two checks both trees are valid. A pair of invalid ones is equal, which is how
    // two refusals of the same text match.
    if (a.isValid() != b.isValid())
        return ::testing::AssertionFailure() << "one tree is invalid";
    if (!a.isValid())
        return ::testing::AssertionSuccess();
    if (a.getType() != b.getType() || a.getNumProperties() != b.getNumProperties()
        || a.getNumChildren() != b.getNumChildren())
        return ::testing::AssertionFailure()
               << "differs at " << a.getType().toString() << " / " << b.getType().toString();
    // Position matters: the names at each index have to agree, so the same properties in another
    // order are a difference.
    for (int i = 0; i < a.getNumProperties(); ++i)
    {
        const auto name = a.getPropertyName (i);
        const auto& x = a.getProperty (name);
        const auto& y = b.getProperty (name);
        // Binary values are compared by their bytes, since the two trees hold separate
        // MemoryBlocks. When they match, the comparison as text below is skipped.
        const bool sameBinary =
            x.getBinaryData() != nullptr && y.getBinaryData() != nullptr && *x.getBinaryData() == *y.getBinaryData();
        if (name != b.getPropertyName (i) || x.isString() != y.isString()
            || (x.getBinaryData() == nullptr) != (y.getBinaryData() == nullptr)
            || (!sameBinary && x.toString() != y.toString()))
            return ::testing::AssertionFailure() << "property " << name.toString() << " of " << a.getType().toString();
    }
    // The child counts are known to be equal by now, so an index into a is good for b too. The
    // first difference ends the walk, and its message is passed up unchanged.
    for (int i = 0; i < a.getNumChildren(); ++i)
        if (auto r = sameTree (a.getChild (i), b.getChild (i)); !r)
            return r;
    return ::testing::AssertionSuccess();
}

// As vectors, the bytes can be compared with EXPECT_EQ, which prints both sides when they differ.
std::vector<juce::uint8> bytesOf (const juce::MemoryBlock& block)
{
    const auto* p = static_cast<const juce::uint8*> (block.getData());
    return { p, p + block.getSize() };
}

// Every kind of value a state holds, and text with every character the writer escapes.
juce::ValueTree awkwardTree()
{
    juce::String everyAscii;
    // Starts at 1 because a zero would end the string, and stops at 127, the last ASCII character.
    for (juce::juce_wchar c = 1; c < 128; ++c)
        everyAscii += c;
    juce::ValueTree root (zelvano::hostState::automationStateType);
    root.setProperty ("version", 3, nullptr);
    // These are children 0 to 2, with the values 0, -7 and -14. They put the settings at index 3,
    // where a later test fetches them by number.
    for (int i = 0; i < 3; ++i)
        root.appendChild (juce::ValueTree ("PARAM", { { "id", "p" + juce::String (i) }, { "value", -i * 7 } }),
                          nullptr);
    juce::ValueTree settings (zelvano::ids::midiSettings);
    // setProperty returns the tree, hence the chain. 2^40 does not fit in 32 bits, and the
    // smallest int has no positive counterpart, so a number writer that negates first would
    // stumble over it.
    settings.setProperty ("ascii", everyAscii, nullptr)
        .setProperty ("wide", juce::String::fromUTF8 ("Hall \xc3\xa9\xe2\x82\xac \xf0\x9f\x8e\xb9"), nullptr)
        .setProperty ("lines", "a\nb\r\nc\td", nullptr)
        .setProperty ("empty", juce::String(), nullptr)
        .setProperty ("nothing", juce::var(), nullptr)
        .setProperty ("yes", true, nullptr)
        .setProperty ("no", false, nullptr)
        .setProperty ("big", (juce::int64) 1 << 40, nullptr)
        .setProperty ("negative", std::numeric_limits<int>::min(), nullptr)
        .setProperty ("fraction", 0.125, nullptr)
        .setProperty ("entityText", "&amp; &#65; <x/> \"q\" 'a'", nullptr);
    juce::ValueTree nested ("USER_PRESETS");
    // A ValueTree is a handle to shared data, so level can move down while nested keeps hold of
    // the top. The result is a chain from LEVEL_0 to LEVEL_4, each inside the one before.
    juce::ValueTree level = nested;
    for (int depth = 0; depth < 5; ++depth)
    {
        juce::ValueTree child ("LEVEL_" + juce::String (depth));
        child.setProperty ("depth", depth, nullptr);
        level.appendChild (child, nullptr);
        level = child;
    }
    settings.appendChild (nested, nullptr);
    settings.appendChild (juce::ValueTree ("EMPTY"), nullptr);
    root.appendChild (settings, nullptr);
    return root;
}
} // namespace

// The state is written without building JUCE's XML, and must come out byte for byte as the XML
// route writes it: hosts compare and keep these bytes.
TEST (HostState, WritesTheSameBytesAsTheXmlRoute)
{
    namespace ids = zelvano::ids;
    const auto awkward = awkwardTree();
    juce::ValueTree replacement (ids::midiSettings);
    replacement.setProperty ("model", 91, nullptr);
    // A copy, because other cases use awkward with a single settings child. replacement is copied
    // as well when it is appended: a tree has only one parent, and the cases still pass the
    // original on its own.
    auto twoSettings = awkward.createCopy();
    twoSettings.appendChild (replacement.createCopy(), nullptr);
    juce::ValueTree binary (zelvano::hostState::automationStateType);
    binary.setProperty ("blob", juce::MemoryBlock ("\x01\x02\x03", 3), nullptr);

    // JUCE's reader keeps an attribute given twice as two properties of one name.
    const auto twiceNamed = juce::ValueTree::fromXml (*juce::parseXML (
        "<ZELVANO_AUTOMATION a=\"1\" b=\"2\" a=\"3\"><PARAM id=\"x\" id=\"y\"/></ZELVANO_AUTOMATION>"));
    // Makes sure that the duplicate survived the parser, giving a, b and a again. Otherwise the
    // last case would only test an ordinary tree.
    ASSERT_EQ (twiceNamed.getNumProperties(), 3);

    struct Case
    {
        const char* label;
        juce::ValueTree root, settings;
    };
    // With an invalid settings tree the root's own settings child is written. A valid one takes
    // the place of every such child, which twoSettings checks with two of them.
    const Case cases[] = {
        { "bare root", juce::ValueTree (zelvano::hostState::automationStateType), {} },
        { "every kind of value", awkward, {} },
        { "settings replace the tree's own", awkward, replacement },
        { "every settings child goes", twoSettings, replacement },
        { "settings on an empty root", juce::ValueTree (zelvano::hostState::automationStateType),
          awkward.getChild (3) },
        { "binary data (written as the XML route writes it)", binary, {} },
        { "a name given twice (written once, as the XML route writes it)", twiceNamed, {} },
    };
    for (const auto& c : cases)
    {
        // direct starts out with five old bytes, so a writer that appended to the block instead of
        // replacing its content would show up.
        juce::MemoryBlock direct ("stale", 5), reference;
        zelvano::hostState::write (c.root, c.settings, direct);
        zelvano::hostState::writeThroughXmlElement (c.root, c.settings, reference);
        EXPECT_EQ (bytesOf (direct), bytesOf (reference)) << c.label;
    }
}

// What the writer makes is read directly; any other text goes the full way. Both must give the
// tree JUCE's parser gives after the checks, or refuse what it refuses.
TEST (HostState, ReadsEveryTextAsTheXmlRouteDoes)
{
    const auto read = [] (const std::vector<juce::uint8>& bytes)
    { return zelvano::hostState::read (bytes.data(), (int) bytes.size()); };
    const auto reference = [] (const std::vector<juce::uint8>& bytes)
    { return zelvano::hostState::readThroughXmlElement (bytes.data(), (int) bytes.size()); };

    juce::MemoryBlock written;
    zelvano::hostState::write (awkwardTree(), {}, written);
    const auto writtenBytes = bytesOf (written);
    // Asserted first, because sameTree would also be content with two refusals.
    ASSERT_TRUE (reference (writtenBytes).isValid());
    EXPECT_TRUE (sameTree (read (writtenBytes), reference (writtenBytes)));
    // Held against the tree after a trip through XML and not against awkwardTree itself, whose
    // numbers and booleans come back as text.
    EXPECT_TRUE (sameTree (read (writtenBytes), juce::ValueTree::fromXml (*awkwardTree().createXml())));

    const std::string header = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> ";
    std::string deep = "<ZELVANO_AUTOMATION>", deeper = deep;
    // With the root this makes 18 levels, and the loop for deeper makes 41. Either text may be
    // read or refused, as long as both routes agree.
    for (int i = 0; i < 17; ++i)
        deep += "<A>";
    for (int i = 0; i < 17; ++i)
        deep += "</A>";
    deep += "</ZELVANO_AUTOMATION>";
    for (int i = 0; i < 40; ++i)
        deeper += "<A>";
    for (int i = 0; i < 40; ++i)
        deeper += "</A>";
    deeper += "</ZELVANO_AUTOMATION>";

    // Some of these texts are readable and some are not. The list does not say which, since the
    // reference route decides; a case only fails when the two routes part.
    const std::string texts[] = {
        header + "<ZELVANO_AUTOMATION/>",
        "<ZELVANO_AUTOMATION/>",
        header + "<ZELVANO_AUTOMATION></ZELVANO_AUTOMATION>",
        header + "<ZELVANO_AUTOMATION a=\"1\" b=\"x&amp;y&lt;&gt;&quot;&apos;&#233;&#127929;\"/>",
        // Pretty-printed, as a hand-edited or older file may be.
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<ZELVANO_AUTOMATION>\n  <PARAM id=\"a\" "
        "value=\"2\"/>\n</ZELVANO_AUTOMATION>\n",
        header + "<ZELVANO_AUTOMATION a='1'/>",
        header + "<ZELVANO_AUTOMATION  a=\"1\"/>",
        header + "<ZELVANO_AUTOMATION a = \"1\"/>",
        header + "<ZELVANO_AUTOMATION a=\"&AMP;&#x41;&#65\"/>",
        header + "<ZELVANO_AUTOMATION a=\"&#0;\"/>",
        header + "<ZELVANO_AUTOMATION a=\"&#55296;\"/>",
        header + "<ZELVANO_AUTOMATION a=\"&#99999999;\"/>",
        header + "<ZELVANO_AUTOMATION a=\"&unknown;\"/>",
        header + "<ZELVANO_AUTOMATION a=\"tab\there\"/>",
        header + "<ZELVANO_AUTOMATION a=\"\xc3\xa9\"/>",
        header + "<ZELVANO_AUTOMATION a=\"1\" a=\"2\"/>",
        header + "<ZELVANO_AUTOMATION base64:a=\"AQID\"/>",
        header + "<ZELVANO_AUTOMATION><A></B></ZELVANO_AUTOMATION>",
        header + "<ZELVANO_AUTOMATION>text</ZELVANO_AUTOMATION>",
        header + "<ZELVANO_AUTOMATION><!-- note --><A/></ZELVANO_AUTOMATION>",
        header + "<ZELVANO_AUTOMATION><![CDATA[x]]></ZELVANO_AUTOMATION>",
        header + "<ZELVANO_AUTOMATION/> ",
        header + "<ZELVANO_AUTOMATION/><X/>",
        header + "<ZELVANO_AUTOMATION><A>",
        header + "<ZELVANO_AUTOMATION a=\"1",
        header + "<zelvano_automation/>",
        header + "<OTHER/>",
        header + "<ZELVANO_AUTOMATION\xc3\xa9/>",
        header + deep,
        header + deeper,
    };
    for (const auto& text : texts)
        EXPECT_TRUE (sameTree (read (block (text)), reference (block (text)))) << text;
}

// A restore splits the settings off the state: kept as text when the block is in the written form,
// read as a tree otherwise. Either way the same host tree, the same settings and the same answer
// about the snapshot as splitting the whole tree read the XML way, and the same bytes saved again.
TEST (HostState, RestoreSplitsTheSettingsAsTheXmlRouteDoes)
{
    namespace ids = zelvano::ids;
    // present puts two snapshots directly into the settings. If children is set the first one gets
    // a child and the second none, otherwise the other way round, so looking at the wrong snapshot
    // gives the wrong answer in both cases. deeperOnly buries one inside USER_SOUND, where it must
    // not count.
    const auto withSnapshot = [] (bool present, bool children, bool deeperOnly)
    {
        auto root = awkwardTree();
        // A handle into root, so whatever is appended to settings below is part of the tree that
        // is returned.
        auto settings = root.getChildWithName (ids::midiSettings);
        if (deeperOnly)
        {
            juce::ValueTree sound ("USER_SOUND");
            juce::ValueTree inner (ids::parameterState);
            inner.appendChild (juce::ValueTree ("PARAM"), nullptr);
            sound.appendChild (inner, nullptr);
            settings.appendChild (sound, nullptr);
        }
        if (present)
        {
            juce::ValueTree snapshot (ids::parameterState);
            snapshot.setProperty (ids::page, "Time", nullptr);
            if (children)
                snapshot.appendChild (juce::ValueTree ("PARAM", { { "raw", 3 } }), nullptr);
            settings.appendChild (snapshot, nullptr);
            // Only the first one counts.
            juce::ValueTree second (ids::parameterState);
            if (!children)
                second.appendChild (juce::ValueTree ("PARAM"), nullptr);
            settings.appendChild (second, nullptr);
        }
        // A second settings tree after the first: never restored.
        root.appendChild (juce::ValueTree (ids::midiSettings, { { "model", 96 } }), nullptr);
        return root;
    };
    const auto written = [] (const juce::ValueTree& tree)
    {
        juce::MemoryBlock block;
        zelvano::hostState::write (tree, {}, block);
        return bytesOf (block);
    };
    // toString lays the XML out over several lines. The same tree thus arrives in a form that the
    // direct writer does not produce.
    const auto indented = [] (const juce::ValueTree& tree) { return block (tree.createXml()->toString()); };

    struct Case
    {
        const char* label;
        std::vector<juce::uint8> bytes;
        // True where the settings are expected in settingsText. False covers settings that arrive
        // as a tree as well as blocks that have none or are refused.
        bool textKept;
    };
    const Case cases[] = {
        { "written, snapshot with children", written (withSnapshot (true, true, false)), true },
        { "written, empty snapshot", written (withSnapshot (true, false, false)), true },
        { "written, no snapshot", written (withSnapshot (false, false, false)), true },
        { "written, a snapshot only inside the library", written (withSnapshot (false, false, true)), true },
        { "written, no settings", written (juce::ValueTree (zelvano::hostState::automationStateType)), false },
        { "indented, snapshot with children", indented (withSnapshot (true, true, false)), false },
        { "indented, empty snapshot", indented (withSnapshot (true, false, false)), false },
        { "indented, a snapshot only inside the library", indented (withSnapshot (false, false, true)), false },
        { "refused", block (std::string ("<ZELVANO_AUTOMATION><A></B></ZELVANO_AUTOMATION>")), false },
    };
    for (const auto& c : cases)
    {
        // What the plug-in did before: the whole tree, its first settings child taken out.
        auto whole = zelvano::hostState::readThroughXmlElement (c.bytes.data(), (int) c.bytes.size());
        juce::ValueTree first;
        // Every settings child is taken out, not just the first, because none may stay in the
        // host's tree. The handle keeps a removed child alive, so first is still complete after
        // the removal.
        for (auto child = whole.getChildWithName (ids::midiSettings); child.isValid();
             child = whole.getChildWithName (ids::midiSettings))
        {
            whole.removeChild (child, nullptr);
            if (!first.isValid())
                first = child;
        }
        // Without settings first is invalid, and so is the snapshot looked up in it. The answers
        // expected below then come out as false without a case of their own.
        const auto snapshot = first.getChildWithName (ids::parameterState);

        const auto restored = zelvano::hostState::readForRestore (c.bytes.data(), (int) c.bytes.size());
        EXPECT_TRUE (sameTree (restored.automation, whole)) << c.label;
        EXPECT_EQ (restored.settingsText.isValid(), c.textKept) << c.label;
        // The settings are in one of two places, depending on the form of the block. Turning the
        // text into a tree lets one comparison serve both.
        const auto settings = restored.settingsText.isValid() ? restored.settingsText.toTree() : restored.settings;
        EXPECT_TRUE (sameTree (settings, first)) << c.label;
        EXPECT_EQ (restored.hasSettings(), first.isValid()) << c.label;
        EXPECT_EQ (restored.snapshotHasChildren, snapshot.isValid() && snapshot.getNumChildren() > 0) << c.label;

        // The refused block ends here, as it leaves no state to save again.
        if (!whole.isValid())
            continue;
        juce::MemoryBlock again, viaXml;
        // Text and tree are both passed on, and at most one of them holds the settings. Either
        // must come out in the same bytes that the XML route gives for first.
        zelvano::hostState::write (restored.automation, restored.settings, restored.settingsText, again);
        zelvano::hostState::writeThroughXmlElement (whole, first, viaXml);
        EXPECT_EQ (bytesOf (again), bytesOf (viaXml)) << c.label;
    }
}

// Text in the written form is exactly what writing its tree gives; any other way of writing the
// same tree is read the full way (and so never kept as text).
TEST (HostState, WrittenFormIsWhatWritingGivesBack)
{
    juce::MemoryBlock first;
    zelvano::hostState::write (awkwardTree(), {}, first);
    // By now the numbers of the first tree have become text. Writing them a second time must still
    // give the same characters, or a state would change each time it is loaded and saved.
    const auto tree = zelvano::hostState::read (first.getData(), (int) first.getSize());
    juce::MemoryBlock second;
    zelvano::hostState::write (tree, {}, second);
    EXPECT_EQ (bytesOf (first), bytesOf (second));

    const std::string header = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> ";
    // Each text departs from the writer's spelling in one point: an apostrophe by name, the letter
    // A as number 65, a leading zero in 233, an ampersand as number 38, and twice an opening and
    // closing pair around nothing.
    const std::string otherForms[] = {
        "<ZELVANO_AUTOMATION><MIDI_SETTINGS a=\"&apos;\"/></ZELVANO_AUTOMATION>",
        "<ZELVANO_AUTOMATION><MIDI_SETTINGS a=\"&#65;\"/></ZELVANO_AUTOMATION>",
        "<ZELVANO_AUTOMATION><MIDI_SETTINGS a=\"&#0233;\"/></ZELVANO_AUTOMATION>",
        "<ZELVANO_AUTOMATION><MIDI_SETTINGS a=\"&#38;\"/></ZELVANO_AUTOMATION>",
        "<ZELVANO_AUTOMATION><MIDI_SETTINGS><A></A></MIDI_SETTINGS></ZELVANO_AUTOMATION>",
        "<ZELVANO_AUTOMATION><MIDI_SETTINGS></MIDI_SETTINGS></ZELVANO_AUTOMATION>",
    };
    for (const auto& form : otherForms)
    {
        const auto bytes = block (header + form);
        const auto restored = zelvano::hostState::readForRestore (bytes.data(), (int) bytes.size());
        // Together the three checks say that another spelling costs nothing but the kept text: the
        // settings still arrive as a tree, and a plain read agrees with the reference.
        EXPECT_FALSE (restored.settingsText.isValid()) << form;
        EXPECT_TRUE (restored.settings.isValid()) << form;
        EXPECT_TRUE (sameTree (zelvano::hostState::read (bytes.data(), (int) bytes.size()),
                               zelvano::hostState::readThroughXmlElement (bytes.data(), (int) bytes.size())))
            << form;
    }
    // The canonical forms of the same characters are kept as text.
    const auto canonical =
        block (header + "<ZELVANO_AUTOMATION><MIDI_SETTINGS a=\"'A&#233;&amp;\"/></ZELVANO_AUTOMATION>");
    // Here the apostrophe and the A stand for themselves, 233 has no leading zero and the
    // ampersand goes by its name. A check that refused every text with an escape in it would fail
    // on this one.
    EXPECT_TRUE (zelvano::hostState::readForRestore (canonical.data(), (int) canonical.size()).settingsText.isValid());
}
