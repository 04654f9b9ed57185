#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <memory>
#include <string>

// The plug-in's saved state as a host hands it back: JUCE's binary XML layout (magic, text length,
// UTF-8 text, a zero byte) around a ZELVANO_AUTOMATION tree. No state; any thread.
namespace zelvano::hostState
{
extern const juce::Identifier& automationStateType; // ids::automationState

struct RestoredState;

// The settings child of a restored state kept as the text it came in, when that text is in the
// plug-in's own written form (checked when it was read): it becomes a tree only where one is needed,
// and is written back as it is, which is what writing its tree would give. Copies share the text;
// nothing changes it.
class SettingsText
{
public:
    SettingsText() = default;
    bool isValid() const noexcept { return text != nullptr; }
    // The tree the XML route reads from the same text.
    juce::ValueTree toTree() const;

private:
    friend RestoredState readForRestore (const void*, int);
    friend void write (const juce::ValueTree&, const juce::ValueTree&, const SettingsText&, juce::MemoryBlock&);
    std::shared_ptr<const std::string> text;
};

// A state read for the plug-in's restore: the tree without any MIDI_SETTINGS child, and the first
// such child, as a tree or as its text.
struct RestoredState
{
    juce::ValueTree automation; // invalid when the block is refused (as read() refuses it)
    juce::ValueTree settings;   // the first MIDI_SETTINGS child, when read as a tree
    SettingsText settingsText;  // or its text
    // Whether the first PARAMETER_STATE child of those settings holds any child.
    bool snapshotHasChildren = false;

    bool hasSettings() const noexcept { return settings.isValid() || settingsText.isValid(); }
};

// What read() gives, split as above; a block in the plug-in's own written form keeps its settings
// as text, any other has them read as a tree.
RestoredState readForRestore (const void* data, int sizeInBytes);

// The ZELVANO_AUTOMATION tree in the block, or an invalid tree when the block is damaged, is not
// UTF-8 text, does not parse or holds another tree. Never reads outside the block.
juce::ValueTree read (const void* data, int sizeInBytes);

// The block for root, byte for byte what AudioProcessor::copyXmlToBinary (*root.createXml(), dest)
// writes, without building the XML. When settings is valid, root's children of settings' type are
// left out and settings is written as root's last child instead. Replaces dest's content.
void write (const juce::ValueTree& root, const juce::ValueTree& settings, juce::MemoryBlock& dest);
// The same with the settings held as text: written as they came, as their tree would be written.
void write (const juce::ValueTree& root, const juce::ValueTree& settings, const SettingsText& settingsText,
            juce::MemoryBlock& dest);

// The reference both functions must agree with: read through JUCE's parser alone after the
// checks, and write by building the XML. Kept for tests and the fuzzer.
juce::ValueTree readThroughXmlElement (const void* data, int sizeInBytes);
void writeThroughXmlElement (const juce::ValueTree& root, const juce::ValueTree& settings, juce::MemoryBlock& dest);
} // namespace zelvano::hostState
