#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

// The SDK interfaces that ship inside JUCE's hosting module, to read the bundle's factory directly.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow", "-Wunused-parameter", "-Wnon-virtual-dtor")
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstcomponent.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include <map>
#include <set>

// The built Zelvano.vst3 loaded the way a host loads it: through JUCE's VST3 hosting.
namespace
{
juce::File bundle()
{
    // ZELVANO_VST3_BINARY is Zelvano.vst3/Contents/<arch>-linux/Zelvano.so
    return juce::File (ZELVANO_VST3_BINARY).getParentDirectory().getParentDirectory().getParentDirectory();
}

// One row of a golden list. The numbers are the plain integers the plug-in shows as text, not the
// normalised 0 to 1 values a host passes around.
struct GoldenParameter
{
    juce::String id, name;
    int min = 0, max = 0, defaultValue = 0;
};

// Every automation parameter in host order: the golden lists, one per model family, in model order.
std::vector<GoldenParameter> goldenParameters()
{
    std::vector<GoldenParameter> all;
    // The order of these names is part of the check, because rows are appended file by file and
    // later compared with the plug-in's parameters by index.
    for (auto* file : { "automation_ids_pcm70.txt", "automation_ids_pcm80_91.txt", "automation_ids_pcm92_96.txt" })
    {
        juce::StringArray lines;
        lines.addLines (juce::File (juce::String (ZELVANO_TEST_DATA) + "/" + file).loadFileAsString());
        for (const auto& line : lines)
        {
            if (line.isEmpty())
                continue;
            // Splits on tabs alone and treats no character as a quote. An empty column still
            // yields a token, so the columns after it keep their positions.
            juce::StringArray f;
            f.addTokens (line, "\t", "");
            // Short rows are dropped without a message, and an unreadable file reads as empty
            // text. Either shows up only later, when the tests compare list sizes.
            if (f.size() < 5)
                continue;
            // Columns are id, min, max, default, name, while the struct wants the name second,
            // hence f[4] before f[1].
            all.push_back ({ f[0], f[4], f[1].getIntValue(), f[2].getIntValue(), f[3].getIntValue() });
        }
    }
    return all;
}

class PluginHost : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs with an
        // empty description.
        ASSERT_TRUE (bundle().isDirectory()) << bundle().getFullPathName();
        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, bundle().getFullPathName());
        ASSERT_EQ (found.size(), 1);
        description = *found[0];
    }

    // Returns null on failure after recording the host's error text. ASSERT macros need a void
    // function, so the check here is non-fatal and callers assert on the result before using it.
    std::unique_ptr<juce::AudioPluginInstance> load()
    {
        juce::String error;
        auto instance = format.createInstanceFromDescription (description, 48000.0, 512, error);
        EXPECT_NE (instance, nullptr) << error;
        return instance;
    }

    // The plug-in's own state bytes inside the host's wrapper state.
    static juce::MemoryBlock componentState (juce::AudioPluginInstance& instance)
    {
        // The host state is XML in JUCE's binary form, with the plug-in's bytes as base64 text in
        // the IComponent child. If the XML or that child is absent, the result is an empty block.
        juce::MemoryBlock hostState;
        instance.getStateInformation (hostState);
        auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
        juce::MemoryBlock inner;
        if (xml != nullptr)
            if (auto* component = xml->getChildByName ("IComponent"))
                inner.fromBase64Encoding (component->getAllSubText());
        return inner;
    }

    // The processor's own bytes inside the component state: the wrapper puts a VstW header and an
    // FXB bank record in front of them (empty when the layout is not that).
    static juce::MemoryBlock pluginChunk (const juce::MemoryBlock& component)
    {
        const auto* bytes = static_cast<const juce::uint8*> (component.getData());
        if (component.getSize() < vstwHeaderSize + bankRecordSize
            || juce::ByteOrder::bigEndianInt (bytes) != juce::ByteOrder::bigEndianInt ("VstW"))
            return {};
        const auto size = juce::ByteOrder::bigEndianInt (bytes + vstwHeaderSize + 156);
        if ((size_t) size != component.getSize() - vstwHeaderSize - bankRecordSize)
            return {};
        return { bytes + vstwHeaderSize + bankRecordSize, (size_t) size };
    }

    static constexpr size_t vstwHeaderSize = 16, bankRecordSize = 160;

    // Hands the plug-in raw component state, wrapped as the host wraps it.
    static void setComponentState (juce::AudioPluginInstance& instance, const juce::MemoryBlock& bytes)
    {
        juce::XmlElement state ("VST3PluginState");
        // toBase64Encoding writes JUCE's own format with the size in front, so it has to stay
        // paired with fromBase64Encoding in componentState.
        state.createNewChildElement ("IComponent")->addTextElement (bytes.toBase64Encoding());
        juce::MemoryBlock hostState;
        juce::AudioProcessor::copyXmlToBinary (state, hostState);
        instance.setStateInformation (hostState.getData(), (int) hostState.getSize());
    }

    // Normalised values in host order, including the bypass parameter at the end, so two snapshots
    // can be compared index by index.
    static std::vector<float> values (juce::AudioPluginInstance& instance)
    {
        std::vector<float> v;
        for (auto* p : instance.getParameters())
            v.push_back (p->getValue());
        return v;
    }

    // Instances are locals of the test bodies, so they are gone before the fixture destroys this.
    juce::VST3PluginFormat format;
    juce::PluginDescription description;
};
} // namespace

TEST_F (PluginHost, Description)
{
    EXPECT_EQ (description.name, "Zelvano");
    EXPECT_EQ (description.manufacturerName, "Orbiquent");
    EXPECT_EQ (description.version, ZELVANO_VERSION_STRING);
    EXPECT_TRUE (description.category.contains ("Fx")) << description.category;
    EXPECT_FALSE (description.isInstrument);
    EXPECT_EQ (description.numInputChannels, 2);
    EXPECT_EQ (description.numOutputChannels, 2);

    auto instance = load();
    ASSERT_NE (instance, nullptr);
    EXPECT_EQ (instance->getName(), "Zelvano");
    EXPECT_EQ (instance->getBusCount (true), 1);
    EXPECT_EQ (instance->getBusCount (false), 1);
    EXPECT_EQ (instance->getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (instance->getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (instance->getMainBusNumInputChannels(), 2);
    EXPECT_EQ (instance->getMainBusNumOutputChannels(), 2);
    EXPECT_TRUE (instance->acceptsMidi());
    EXPECT_FALSE (instance->producesMidi());
    EXPECT_TRUE (instance->hasEditor());
    // With a single program the framework's VST3 client lists no program list at all.
    EXPECT_LE (instance->getNumPrograms(), 1);
}

TEST_F (PluginHost, Layouts)
{
    auto instance = load();
    ASSERT_NE (instance, nullptr);
    using Set = juce::AudioChannelSet;
    // Mono to stereo covers unequal sides; 5.1 to 5.1 shows that equal sides alone are not enough.
    struct Case
    {
        Set in, out;
        bool accepted;
    } cases[] = {
        { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::mono(), true },
        { Set::mono(), Set::stereo(), false },
        { Set::create5point1(), Set::create5point1(), false },
    };
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        // Only asks whether the layout would be accepted and does not apply it, so the cases do
        // not affect each other.
        EXPECT_EQ (instance->checkBusesLayoutSupported (layout), c.accepted)
            << c.in.getDescription() << " -> " << c.out.getDescription();
    }
}

TEST_F (PluginHost, AudioPassesThroughAndNoMidiComesOut)
{
    auto instance = load();
    ASSERT_NE (instance, nullptr);
    instance->prepareToPlay (48000.0, 512);
    // A fixed seed repeats the same noise on each run. nextFloat gives 0 up to but not including
    // 1, so 0.75 becomes a sample of 0.5 and the range is -1 to 1.
    juce::Random random (42);
    for (int block = 0; block < 4; ++block)
    {
        juce::AudioBuffer<float> buffer (2, 512), original;
        for (int c = 0; c < 2; ++c)
            for (int s = 0; s < 512; ++s)
                buffer.setSample (c, s, random.nextFloat() * 2.0f - 1.0f);
        // processBlock works in place, so the input has to be copied first for the bitwise
        // comparison below.
        original.makeCopyOf (buffer);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.8f), 10);
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 7, 100), 20);
        instance->processBlock (buffer, midi);
        for (int c = 0; c < 2; ++c)
            EXPECT_EQ (std::memcmp (buffer.getReadPointer (c), original.getReadPointer (c), 512 * sizeof (float)), 0)
                << "block " << block << " channel " << c;
        // The same buffer carries MIDI in and out, so the note and controller added above must be
        // gone, not echoed.
        EXPECT_TRUE (midi.isEmpty());
    }
    instance->releaseResources();
}

TEST_F (PluginHost, ParametersMatchTheGoldenList)
{
    const auto golden = goldenParameters();
    // Stops early if the golden files were not read, before an empty list could make the loop
    // below check nothing.
    ASSERT_GT (golden.size(), 6000u);
    auto instance = load();
    ASSERT_NE (instance, nullptr);
    const auto& params = instance->getParameters();
    // The framework's VST3 client adds its bypass parameter after ours.
    ASSERT_EQ ((size_t) params.size(), golden.size() + 1);
    EXPECT_EQ (params.getLast()->getName (100), "Bypass");
    for (size_t i = 0; i < golden.size(); ++i)
    {
        const auto& g = golden[i];
        auto* p = params[(int) i];
        // The 100 is a maximum length, so a longer golden name could not match.
        EXPECT_EQ (p->getName (100), g.name) << g.id;
        // Range and default as the plug-in writes them.
        EXPECT_EQ (p->getText (0.0f, 100), juce::String (g.min)) << g.id;
        EXPECT_EQ (p->getText (1.0f, 100), juce::String (g.max)) << g.id;
        // getDefaultValue is normalised, so it goes through getText to be compared with the golden
        // integer.
        EXPECT_EQ (p->getText (p->getDefaultValue(), 100), juce::String (g.defaultValue)) << g.id;
        EXPECT_TRUE (p->isAutomatable()) << g.id;
    }
}

TEST_F (PluginHost, StateRestoresIntoASecondInstance)
{
    const auto golden = goldenParameters();
    auto first = load();
    ASSERT_NE (first, nullptr);
    const auto& params = first->getParameters();
    const int count = params.size() - 1;
    ASSERT_EQ ((size_t) count, golden.size());
    for (int i : { 0, 1, 700, 2000, count / 2, count - 1 })
    {
        const int span = golden[(size_t) i].max - golden[(size_t) i].min;
        params[i]->setValueNotifyingHost ((float) (i % span + 1) / (float) span);
    }
    const auto expected = values (*first);

    const auto bytes = componentState (*first);
    const auto chunk = pluginChunk (bytes);
    ASSERT_GT (chunk.getSize(), 8u);
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (chunk.getData()), 0x21324356u);
    auto xml = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("ZELVANO_AUTOMATION"));
    EXPECT_EQ (xml->getChildByName ("MIDI_SETTINGS"), nullptr); // the editor never ran

    juce::MemoryBlock hostState;
    first->getStateInformation (hostState);
    auto second = load();
    ASSERT_NE (second, nullptr);
    second->setStateInformation (hostState.getData(), (int) hostState.getSize());
    const auto restored = values (*second);
    ASSERT_EQ (restored.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_FLOAT_EQ (restored[i], expected[i]) << "parameter " << i;
    EXPECT_EQ (componentState (*second), bytes);
}

TEST_F (PluginHost, GarbageAndForeignStateAreIgnored)
{
    auto instance = load();
    ASSERT_NE (instance, nullptr);
    // Moves a parameter first, so that a fall back to defaults would show unless its default is
    // already the maximum.
    instance->getParameters()[3]->setValueNotifyingHost (1.0f);
    const auto before = values (*instance);

    juce::Random random (9);
    juce::MemoryBlock garbage (4096);
    random.fillBitsRandomly (garbage.getData(), garbage.getSize());
    juce::MemoryBlock foreign;
    juce::AudioProcessor::copyXmlToBinary (juce::XmlElement ("SOMEONE_ELSE"), foreign);
    const auto own = componentState (*instance);
    // The first third keeps the start of valid state but cuts the XML text short.
    juce::MemoryBlock truncated (own.getData(), own.getSize() / 3);

    for (const auto* block : { &garbage, &foreign, &truncated })
        setComponentState (*instance, *block);
    // The loop wraps its blocks so they reach the plug-in; this one goes in bare, as host state
    // that is not valid itself.
    instance->setStateInformation (garbage.getData(), (int) garbage.getSize());

    EXPECT_EQ (values (*instance), before);
    EXPECT_EQ (componentState (*instance), own);
}

TEST_F (PluginHost, EditorOpensResizesClosesAndReopens)
{
    auto instance = load();
    ASSERT_NE (instance, nullptr);
    for (int round = 0; round < 2; ++round)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditor());
        ASSERT_NE (editor, nullptr);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
        EXPECT_EQ (editor->getWidth(), 688);
        EXPECT_EQ (editor->getHeight(), 720);
        editor->setSize (344, 360);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
        editor = nullptr;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    }
    // The editor component's settings reached the host's state and survive the closed window.
    const auto chunk = pluginChunk (componentState (*instance));
    auto xml = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_NE (xml->getChildByName ("MIDI_SETTINGS"), nullptr);
}

namespace
{
// JUCE's VST2-compatible class ids (getUUIDForVST2ID in its plug-in client utilities): the hex text
// "%06X" of 'VST' (component) or 'VSE' (controller), "%08X" of the plug-in code 'Zlv1', then "%02X"
// of each of the first nine bytes of the lower-cased plug-in name "zelvano" padded with zeros, read
// back as the sixteen id bytes; off Windows the byte order of the id is the text's order.
const juce::String goldenComponentId = "5653545A6C76317A656C76616E6F0000";
const juce::String goldenControllerId = "5653455A6C76317A656C76616E6F0000";

juce::String hex (const Steinberg::TUID id)
{
    return juce::String::toHexString (id, 16, 0).toUpperCase();
}

// JUCE's description ids: the hash it keeps of the id bytes, and of the id as four 32-bit words.
int hashOf (const juce::String& idText, bool asWords)
{
    juce::MemoryBlock bytes;
    bytes.loadFromHexString (idText);
    const auto* b = static_cast<const juce::uint8*> (bytes.getData());
    juce::uint32 value = 0;
    if (asWords)
        for (int w = 0; w < 4; ++w)
            value = value * 31 + juce::ByteOrder::bigEndianInt (b + 4 * w);
    else
        for (int i = 0; i < 16; ++i)
            value = value * 31 + (juce::uint32) (juce::int8) b[i];
    return (int) value;
}
} // namespace

TEST_F (PluginHost, ClassIdsAreTheVst2CompatibleOnes)
{
    EXPECT_EQ (description.deprecatedUid, hashOf (goldenComponentId, false));
    EXPECT_EQ (description.uniqueId, hashOf (goldenComponentId, true));

    auto instance = load();
    ASSERT_NE (instance, nullptr);
    struct ComponentOf final : juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
        Steinberg::Vst::IComponent* component = nullptr;
    } visitor;
    instance->getExtensions (visitor);
    auto* component = visitor.component;
    ASSERT_NE (component, nullptr);
    Steinberg::TUID controllerId{};
    ASSERT_EQ (component->getControllerClassId (controllerId), Steinberg::kResultOk);
    EXPECT_EQ (hex (controllerId), goldenControllerId);

    // The factory's own list: one processor class and one controller class, with those ids.
    juce::DynamicLibrary module;
    ASSERT_TRUE (module.open (ZELVANO_VST3_BINARY));
    using GetFactory = Steinberg::IPluginFactory*(PLUGIN_API*) ();
    auto getFactory = reinterpret_cast<GetFactory> (module.getFunction ("GetPluginFactory"));
    ASSERT_NE (getFactory, nullptr);
    auto* factory = getFactory();
    ASSERT_NE (factory, nullptr);
    std::map<juce::String, juce::String> idsByCategory;
    for (Steinberg::int32 i = 0; i < factory->countClasses(); ++i)
    {
        Steinberg::PClassInfo info{};
        if (factory->getClassInfo (i, &info) == Steinberg::kResultOk)
            idsByCategory[juce::String (info.category)] = hex (info.cid);
    }
    factory->release();
    EXPECT_EQ (idsByCategory["Audio Module Class"], goldenComponentId);
    EXPECT_EQ (idsByCategory["Component Controller Class"], goldenControllerId);
}

TEST_F (PluginHost, StateCarriesTheVst2BankRecord)
{
    auto instance = load();
    ASSERT_NE (instance, nullptr);
    const auto bytes = componentState (*instance);
    ASSERT_GT (bytes.getSize(), vstwHeaderSize + bankRecordSize);
    const auto* b = static_cast<const juce::uint8*> (bytes.getData());
    const auto field = [b] (size_t offset) { return juce::ByteOrder::bigEndianInt (b + offset); };
    const auto chunkSize = bytes.getSize() - vstwHeaderSize - bankRecordSize;

    EXPECT_EQ (field (0), juce::ByteOrder::bigEndianInt ("VstW"));
    EXPECT_EQ (field (4), 8u);  // header size
    EXPECT_EQ (field (8), 1u);  // header version
    EXPECT_EQ (field (12), 0u); // not bypassed
    const auto* bank = b + vstwHeaderSize;
    EXPECT_EQ (juce::ByteOrder::bigEndianInt (bank), juce::ByteOrder::bigEndianInt ("CcnK"));
    EXPECT_EQ (juce::ByteOrder::bigEndianInt (bank + 4), bankRecordSize - 8 + chunkSize);
    EXPECT_EQ (juce::ByteOrder::bigEndianInt (bank + 8), juce::ByteOrder::bigEndianInt ("FBCh"));
    EXPECT_EQ (juce::ByteOrder::bigEndianInt (bank + 12), 2u);
    EXPECT_EQ (juce::ByteOrder::bigEndianInt (bank + 16), juce::ByteOrder::bigEndianInt ("Zlv1"));
    // The plug-in version: major, minor and patch of the project version, a byte each.
    const auto version = juce::StringArray::fromTokens (ZELVANO_VERSION_STRING, ".", "");
    ASSERT_EQ (version.size(), 3);
    EXPECT_EQ (
        juce::ByteOrder::bigEndianInt (bank + 20),
        (juce::uint32) ((version[0].getIntValue() << 16) | (version[1].getIntValue() << 8) | version[2].getIntValue()));
    for (size_t i = 24; i < 156; ++i)
        EXPECT_EQ (bank[i], 0) << "reserved byte " << i;
    EXPECT_EQ (juce::ByteOrder::bigEndianInt (bank + 156), (juce::uint32) chunkSize);

    const auto chunk = pluginChunk (bytes);
    auto xml = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("ZELVANO_AUTOMATION"));
}

// Projects saved before the bank record hold the processor's bytes alone: they still restore, and
// the next save wraps them.
TEST_F (PluginHost, StateWithoutTheBankRecordStillRestores)
{
    auto first = load();
    ASSERT_NE (first, nullptr);
    first->getParameters()[5]->setValueNotifyingHost (1.0f);
    first->getParameters()[800]->setValueNotifyingHost (0.0f);
    const auto expected = values (*first);
    const auto bytes = componentState (*first);
    const auto chunk = pluginChunk (bytes);
    ASSERT_GT (chunk.getSize(), 8u);

    auto second = load();
    ASSERT_NE (second, nullptr);
    setComponentState (*second, chunk);
    EXPECT_EQ (values (*second), expected);
    EXPECT_EQ (componentState (*second), bytes);
}

// Every parameter is integer-valued: the VST3 info steps it over its whole range, max - min steps,
// with the normalised value v maps to unchanged.
TEST_F (PluginHost, ParametersStepOverTheirRange)
{
    const auto golden = goldenParameters();
    auto instance = load();
    ASSERT_NE (instance, nullptr);
    const auto& params = instance->getParameters();
    ASSERT_EQ ((size_t) params.size(), golden.size() + 1);
    std::set<int> spans;
    for (size_t i = 0; i < golden.size(); ++i)
    {
        const auto& g = golden[i];
        auto* p = params[(int) i];
        const int span = g.max - g.min;
        spans.insert (span);
        EXPECT_TRUE (p->isDiscrete()) << g.id;
        EXPECT_EQ (p->getNumSteps() - 1, span) << g.id; // the host's getNumSteps is stepCount + 1
        const int v = g.min + span / 3;
        EXPECT_EQ (p->getText ((float) (v - g.min) / (float) span, 100), juce::String (v)) << g.id;
    }
    // The list holds switches, short lists and wide ranges alike.
    EXPECT_TRUE (spans.count (1) && spans.count (127)) << spans.size();
    EXPECT_GT (*spans.rbegin(), 1000);
}

namespace
{
const juce::String unreadableStateStatus = "Project state could not be read - settings left as they were";

juce::File connectionLog()
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
        .getChildFile ("Orbiquent/Zelvano/MIDI_CONNECT_" ZELVANO_VERSION_STRING ".log");
}

int linesSaying (const juce::String& text)
{
    juce::StringArray lines;
    lines.addLines (connectionLog().loadFileAsString());
    int count = 0;
    for (const auto& line : lines)
        count += line.endsWith (text) ? 1 : 0;
    return count;
}

void putBigEndian (juce::MemoryBlock& block, size_t offset, juce::uint32 value)
{
    auto* b = static_cast<juce::uint8*> (block.getData());
    for (int i = 0; i < 4; ++i)
        b[offset + (size_t) i] = (juce::uint8) (value >> (24 - 8 * i));
}

void putLittleEndian64 (juce::MemoryBlock& block, size_t offset, juce::uint64 value)
{
    auto* b = static_cast<juce::uint8*> (block.getData());
    for (int i = 0; i < 8; ++i)
        b[offset + (size_t) i] = (juce::uint8) (value >> (8 * i));
}
} // namespace

// A damaged project must not take the host down. The wrapper reads the VstW header, the bank record
// and its own private block at the end before the plug-in sees a byte; states cut short of them or
// with sizes in them that lie reach the component through the host's own call, change nothing, and
// the status line (and the connection log beside it) says the state could not be read.
TEST_F (PluginHost, DamagedWrapperStatesChangeNothingAndSaySo)
{
    auto reference = load();
    ASSERT_NE (reference, nullptr);
    const auto own = componentState (*reference);
    ASSERT_GT (own.getSize(), vstwHeaderSize + bankRecordSize + 31);
    reference = nullptr;
    const auto cut = [&own] (size_t size) { return juce::MemoryBlock (own.getData(), size); };
    const auto withField = [&own] (size_t offset, juce::uint32 value)
    {
        auto bytes = own;
        putBigEndian (bytes, offset, value);
        return bytes;
    };
    const size_t chunkSizeField = vstwHeaderSize + 156;
    const auto chunkSize = (juce::uint32) (own.getSize() - vstwHeaderSize - bankRecordSize);
    // The private block's size stands 23 bytes before the end ("JUCEPrivateData" is the last 15).
    const size_t privateSizeField = own.getSize() - 23;
    auto privateTooLarge = own;
    putLittleEndian64 (privateTooLarge, privateSizeField, own.getSize());
    auto privateHuge = own;
    putLittleEndian64 (privateHuge, privateSizeField, ~(juce::uint64) 0 - 8);
    juce::MemoryBlock bankAlone (static_cast<const char*> (own.getData()) + vstwHeaderSize, 100);
    juce::MemoryBlock presetFile (48);
    std::memcpy (presetFile.getData(), "VST3", 4);
    putBigEndian (presetFile, 40, 0xffffff7f); // the chunk list far past the end

    struct Case
    {
        const char* what;
        juce::MemoryBlock bytes;
    };
    const Case cases[] = {
        { "cut to 8 bytes", cut (8) },
        { "cut to 16 bytes", cut (16) },
        { "cut to 100 bytes", cut (100) },
        { "cut inside the bank record", cut (vstwHeaderSize + 157) },
        { "a bank record alone, cut to 100 bytes", bankAlone },
        { "chunk size past the end", withField (chunkSizeField, chunkSize + 1000) },
        { "chunk size below zero", withField (chunkSizeField, 0xfffffff0) },
        { "header size past the end", withField (4, 0x7ffffff0) },
        { "header size below zero", withField (4, 0xfffffff0) },
        { "private block larger than the state", privateTooLarge },
        { "private block size wrapping around", privateHuge },
        { "preset file with its chunk list past the end", presetFile },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto instance = load();
        ASSERT_NE (instance, nullptr);
        instance->getParameters()[3]->setValueNotifyingHost (1.0f);
        const auto before = values (*instance);
        const auto state = componentState (*instance);
        const int reported = linesSaying (unreadableStateStatus);

        setComponentState (*instance, c.bytes);
        EXPECT_EQ (values (*instance), before);
        EXPECT_EQ (componentState (*instance), state);
        // The status waits for the session, which the window brings, and its first tick, which runs
        // on the plug-in's own message thread: wait for it (bounded), without a fixed sleep.
        std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditor());
        ASSERT_NE (editor, nullptr);
        const auto deadline = juce::Time::getMillisecondCounter() + 10000;
        while (linesSaying (unreadableStateStatus) == reported && juce::Time::getMillisecondCounter() < deadline)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        EXPECT_EQ (linesSaying (unreadableStateStatus), reported + 1);
        editor = nullptr;
    }
}
