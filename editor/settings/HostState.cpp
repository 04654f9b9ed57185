#include "editor/settings/HostState.h"

#include "presets/Identifiers.h"
#include "storage/SafeFile.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>

namespace zelvano::hostState
{
const juce::Identifier& automationStateType = ids::automationState;

namespace
{
// An identifier's name as the UTF-8 bytes the direct reader compares tag names with.
std::string_view bytesOf (const juce::Identifier& id)
{
    return id.getCharPointer().getAddress();
}

constexpr juce::uint32 xmlBinaryMagic = 0x21324356;

// What JUCE's single-line writer puts before the document element.
constexpr std::string_view xmlHeader = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> ";

// The characters JUCE's XML writer leaves as they are in attribute values; it escapes every other.
constexpr std::array<bool, 128> makeLegalTable()
{
    std::array<bool, 128> legal{};
    for (int c = 0; c < 128; ++c)
        legal[(size_t) c] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    for (const char c : std::string_view (" .,;:-()_+=?!$#@[]/|*%~{}'\\"))
        legal[(size_t) c] = true;
    return legal;
}
constexpr auto legalInAttribute = makeLegalTable();

// The characters JUCE's XML parser takes into a tag or attribute name below 128.
constexpr std::array<bool, 128> makeNameTable()
{
    std::array<bool, 128> name{};
    for (int c = 0; c < 128; ++c)
        name[(size_t) c] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'
                           || c == '-' || c == ':' || c == '.';
    return name;
}
constexpr auto nameChar = makeNameTable();

void putLength (juce::MemoryBlock& dest)
{
    auto* bytes = static_cast<juce::uint8*> (dest.getData());
    const auto length = (juce::uint32) (dest.getSize() - 9);
    for (int i = 0; i < 4; ++i)
        bytes[4 + i] = (juce::uint8) (length >> (8 * i));
}

//==============================================================================
// ValueTree to the text JUCE's XmlElement::writeTo (singleLine) makes of its createXml(), straight
// into one buffer. Gives up on a value the XML route would turn into something else (binary data
// becomes a "base64:" attribute; objects, arrays and methods are no XML at all), on a name given
// twice (the XML route keeps one) and on an element of more than 32 properties.
class TextWriter
{
public:
    explicit TextWriter (size_t expected) { out.reserve (expected); }

    bool element (const juce::ValueTree& tree, const juce::ValueTree* replacedChild,
                  const std::string* replacingText = nullptr)
    {
        // A tree read from XML with an attribute given twice holds both; the XML route writes one.
        // Names are pooled: the same name is the same text pointer.
        const int count = tree.getNumProperties();
        juce::Identifier names[32];
        if (count > (int) std::size (names))
            return false;
        for (int i = 0; i < count; ++i)
        {
            names[i] = tree.getPropertyName (i);
            for (int j = 0; j < i; ++j)
                if (names[i] == names[j])
                    return false;
        }
        out += '<';
        name (tree.getType());
        for (int i = 0; i < count; ++i)
        {
            out += ' ';
            name (names[i]);
            out += "=\"";
            if (!value (tree.getProperty (names[i])))
                return false;
            out += '"';
        }

        const bool replacing = replacingText != nullptr || (replacedChild != nullptr && replacedChild->isValid());
        if (tree.getNumChildren() == 0 && !replacing)
        {
            out += "/>";
            return true;
        }
        out += '>';
        const auto replacedType = !replacing                 ? juce::Identifier()
                                  : replacingText != nullptr ? ids::midiSettings
                                                             : replacedChild->getType();
        for (const auto& child : tree)
        {
            if (replacing && child.hasType (replacedType))
                continue;
            if (!element (child, nullptr))
                return false;
        }
        if (replacingText != nullptr)
            out += *replacingText;
        else if (replacing && !element (*replacedChild, nullptr))
            return false;
        out += "</";
        name (tree.getType());
        out += '>';
        return true;
    }

    std::string out;

private:
    void name (const juce::Identifier& id) { out += id.getCharPointer().getAddress(); }

    bool value (const juce::var& v)
    {
        if (v.isInt() || v.isInt64())
        {
            char digits[24];
            const auto end = std::to_chars (digits, digits + sizeof (digits), (juce::int64) v).ptr;
            out.append (digits, (size_t) (end - digits));
            return true;
        }
        if (v.isBool())
        {
            out += (bool) v ? '1' : '0';
            return true;
        }
        if (v.getBinaryData() != nullptr || v.isObject() || v.isArray() || v.isMethod())
            return false;
        escape (v.toString());
        return true;
    }

    // XmlOutputFunctions::escapeIllegalXmlChars with new lines escaped, as for attributes.
    void escape (const juce::String& text)
    {
        auto t = text.getCharPointer();
        for (;;)
        {
            const auto c = (juce::uint32) t.getAndAdvance();
            if (c == 0)
                return;
            if (c < 128 && legalInAttribute[c])
            {
                out += (char) c;
                continue;
            }
            switch (c)
            {
            case '&':
                out += "&amp;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '<':
                out += "&lt;";
                break;
            default:
                out += "&#";
                out += std::to_string ((int) c);
                out += ';';
                break;
            }
        }
    }
};

//==============================================================================
// The text our writer makes, read straight into a tree: the header, no tag left open, one space
// before each attribute, double quotes, only the writer's own escapes, "/>" for an element without
// children, nothing but elements, ASCII only. Anything else (or anything JUCE's reader could take
// another way) is left to the full route: the reader then says so and the caller reads the text
// through the checks and JUCE's parser instead. Text in this form is exactly what writing its tree
// gives back, which lets a restore keep the settings as text (see SettingsText).
class DirectReader
{
public:
    DirectReader (const char* text, size_t size) : p (text), end (text + size) {}

    // The whole document; an invalid tree when it is not in the writer's form.
    juce::ValueTree parse()
    {
        if (!header())
            return {};
        juce::ValueTree root;
        if (!element (0, nullptr, true, &root) || p != end)
            return {};
        return root;
    }

    // The whole document without its settings children, and the text of the first of them
    // (checked, not read into a tree); false when the document is not in the writer's form.
    bool parseSplit (juce::ValueTree& root, std::string_view& settings, bool& snapshotHasChildren)
    {
        splitting = true;
        if (!header() || !element (0, nullptr, true, &root) || p != end)
            return false;
        settings = firstSettings;
        snapshotHasChildren = snapshotFound && snapshotChildren;
        return true;
    }

    // One element alone, as SettingsText holds it.
    juce::ValueTree parseElement()
    {
        juce::ValueTree tree;
        if (p == end || *p != '<' || !element (1, nullptr, true, &tree) || p != end)
            return {};
        return tree;
    }

private:
    // Below the checker's limit (storage::maxNestingDepth), so nothing it refuses gets through.
    static constexpr int deepest = 16;

    bool header()
    {
        if ((size_t) (end - p) < xmlHeader.size() || std::memcmp (p, xmlHeader.data(), xmlHeader.size()) != 0)
            return false;
        p += xmlHeader.size();
        return p != end && *p == '<';
    }

    // Reads the element at p; with build, makes its tree (through made), appended to parent when
    // given. Each element joins its parent before its children are read: appending a whole subtree
    // would tell every node in it about its new parent, once per level.
    bool element (int depth, juce::ValueTree* parent, bool build, juce::ValueTree* made)
    {
        if (depth > deepest)
            return false;
        ++p; // '<'
        const auto tag = nameHere();
        if (tag.empty())
            return false;
        juce::ValueTree tree;
        if (build)
            tree = juce::ValueTree (identifier (tag));

        std::string_view names[24];
        int count = 0;
        for (;;)
        {
            if (p == end)
                return false;
            if (*p == ' ')
            {
                ++p;
                const auto attribute = nameHere();
                if (attribute.empty() || attribute.substr (0, 7) == "base64:" || end - p < 2 || p[0] != '='
                    || p[1] != '"')
                    return false;
                // The same name twice: JUCE's reader keeps both.
                if (count == (int) std::size (names) || std::find (names, names + count, attribute) != names + count)
                    return false;
                names[count++] = attribute;
                p += 2;
                juce::String text;
                if (!quoted (text, build))
                    return false;
                if (build)
                    tree.setProperty (identifier (attribute), text, nullptr);
                continue;
            }
            break;
        }

        const bool isSnapshotProbe = probing && depth == 2 && !snapshotFound && tag == bytesOf (ids::parameterState);
        if (*p == '/')
        {
            if (end - p < 2 || p[1] != '>')
                return false;
            p += 2;
            if (isSnapshotProbe)
                snapshotFound = true;
            return finish (tree, parent, made);
        }
        if (*p != '>')
            return false;
        ++p;
        // "<A></A>" is no text the writer makes: it writes "<A/>".
        if (end - p < 2 || *p != '<' || p[1] == '/')
            return false;
        if (isSnapshotProbe)
            snapshotFound = snapshotChildren = true;
        if (build && !finish (tree, parent, made))
            return false;

        for (;;)
        {
            if (end - p < 2 || *p != '<')
                return false;
            if (p[1] == '/')
            {
                p += 2;
                if (nameHere() != tag || p == end || *p != '>')
                    return false;
                ++p;
                return true;
            }
            if (splitting && depth == 0 && peekName() == bytesOf (ids::midiSettings))
            {
                const auto* start = p;
                const bool first = firstSettings.data() == nullptr;
                probing = first;
                if (!element (1, nullptr, false, nullptr))
                    return false;
                probing = false;
                if (first)
                    firstSettings = { start, (size_t) (p - start) };
                continue;
            }
            if (!element (depth + 1, build ? &tree : nullptr, build, nullptr))
                return false;
        }
    }

    static bool finish (juce::ValueTree& tree, juce::ValueTree* parent, juce::ValueTree* made)
    {
        if (tree.isValid() && parent != nullptr)
            parent->appendChild (tree, nullptr);
        if (made != nullptr)
            *made = tree;
        return true;
    }

    std::string_view nameHere()
    {
        const auto* start = p;
        while (p != end && (unsigned char) *p < 128 && nameChar[(size_t) (unsigned char) *p])
            ++p;
        return { start, (size_t) (p - start) };
    }

    // The tag name of the element at p, which stays where it is.
    std::string_view peekName() const
    {
        const auto* q = p + 1;
        while (q != end && (unsigned char) *q < 128 && nameChar[(size_t) (unsigned char) *q])
            ++q;
        return { p + 1, (size_t) (q - p - 1) };
    }

    // After the opening quote, through the closing one; the value only with build.
    bool quoted (juce::String& result, bool build)
    {
        const auto* start = p;
        while (p != end && *p != '"' && *p != '&')
        {
            const auto c = (unsigned char) *p;
            if (c >= 128 || !legalInAttribute[c])
                return false;
            ++p;
        }
        if (p == end)
            return false;
        if (*p == '"')
        {
            if (build)
                result = plainText ({ start, (size_t) (p - start) });
            ++p;
            return true;
        }

        buffer.assign (start, (size_t) (p - start));
        while (p != end && *p != '"')
        {
            const auto c = (unsigned char) *p;
            if (c == '&')
            {
                if (!entity())
                    return false;
                continue;
            }
            if (c >= 128 || !legalInAttribute[c])
                return false;
            buffer += (char) c;
            ++p;
        }
        if (p == end)
            return false;
        ++p;
        if (build)
            result = juce::String::fromUTF8 (buffer.data(), (int) buffer.size());
        return true;
    }

    // Only the escapes the writer makes: the four names, and "&#" decimal ";" (no leading zero)
    // for any other character it escapes.
    bool entity()
    {
        const std::string_view rest (p, (size_t) (end - p));
        static constexpr std::pair<std::string_view, char> named[] = {
            { "&amp;", '&' }, { "&quot;", '"' }, { "&lt;", '<' }, { "&gt;", '>' }
        };
        for (const auto& [text, c] : named)
            if (rest.substr (0, text.size()) == text)
            {
                buffer += c;
                p += text.size();
                return true;
            }

        if (rest.size() < 4 || rest[1] != '#' || rest[2] == '0')
            return false;
        juce::uint32 code = 0;
        size_t i = 2;
        for (; i < rest.size() && i < 9 && rest[i] >= '0' && rest[i] <= '9'; ++i)
            code = code * 10 + (juce::uint32) (rest[i] - '0');
        if (i == 2 || i >= rest.size() || rest[i] != ';' || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)
            || (code < 128 && legalInAttribute[code]) || code == '&' || code == '"' || code == '<' || code == '>')
            return false;
        p += i + 1;
        char bytes[4];
        const auto length = juce::CharPointer_UTF8::getBytesRequiredFor ((juce::juce_wchar) code);
        juce::CharPointer_UTF8 (bytes).write ((juce::juce_wchar) code);
        buffer.append (bytes, length);
        return true;
    }

    // Short values repeat all through a state ("0", "127", "Page 1"): one string each, shared.
    juce::String plainText (std::string_view text)
    {
        if (text.size() > 16)
            return juce::String::fromUTF8 (text.data(), (int) text.size());
        const auto found = shortTexts.find (text);
        if (found != shortTexts.end())
            return found->second;
        return shortTexts.emplace (text, juce::String::fromUTF8 (text.data(), (int) text.size())).first->second;
    }

    // The few names a state uses, each looked up in JUCE's pool once.
    const juce::Identifier& identifier (std::string_view name)
    {
        const auto found = identifiers.find (name);
        if (found != identifiers.end())
            return found->second;
        return identifiers.emplace (name, juce::Identifier (juce::String::fromUTF8 (name.data(), (int) name.size())))
            .first->second;
    }

    const char* p;
    const char* const end;
    std::string buffer;
    std::unordered_map<std::string_view, juce::Identifier> identifiers;
    std::unordered_map<std::string_view, juce::String> shortTexts;
    // parseSplit: the first settings child, and what its first PARAMETER_STATE holds.
    bool splitting = false, probing = false, snapshotFound = false, snapshotChildren = false;
    std::string_view firstSettings;
};

// The text of the block, once its magic and length field are checked; null otherwise.
const char* textOf (const void* data, int sizeInBytes, size_t& length)
{
    // JUCE's own reader trusts the length field; a damaged one must not make anything read past
    // the block.
    if (data == nullptr || sizeInBytes < 9)
        return nullptr;
    const auto* bytes = static_cast<const juce::uint8*> (data);
    if (juce::ByteOrder::littleEndianInt (bytes) != xmlBinaryMagic)
        return nullptr;
    const auto field = (juce::int64) juce::ByteOrder::littleEndianInt (bytes + 4);
    if (field <= 0 || field > (juce::int64) sizeInBytes - 8)
        return nullptr;
    length = (size_t) field;
    return reinterpret_cast<const char*> (bytes + 8);
}

juce::ValueTree readChecked (const char* text, size_t length)
{
    // A text that is not strict UTF-8, cut short, nested too deeply or with any parse error is
    // refused as a whole (see storage::parseXml).
    auto xml = storage::parseXml (text, length);
    if (xml == nullptr || !xml->hasTagName (automationStateType.toString()))
        return {};
    return juce::ValueTree::fromXml (*xml);
}
} // namespace

juce::ValueTree read (const void* data, int sizeInBytes)
{
    size_t length = 0;
    const auto* text = textOf (data, sizeInBytes, length);
    if (text == nullptr)
        return {};
    // What we write is read directly; the same tree as the full route gives for it.
    if (auto tree = DirectReader (text, length).parse(); tree.hasType (automationStateType))
        return tree;
    return readChecked (text, length);
}

juce::ValueTree SettingsText::toTree() const
{
    return text != nullptr ? DirectReader (text->data(), text->size()).parseElement() : juce::ValueTree();
}

RestoredState readForRestore (const void* data, int sizeInBytes)
{
    RestoredState restored;
    size_t length = 0;
    const auto* text = textOf (data, sizeInBytes, length);
    if (text == nullptr)
        return restored;

    juce::ValueTree root;
    std::string_view settings;
    bool snapshotHasChildren = false;
    if (DirectReader (text, length).parseSplit (root, settings, snapshotHasChildren)
        && root.hasType (automationStateType))
    {
        restored.automation = root;
        if (settings.data() != nullptr)
        {
            restored.settingsText.text = std::make_shared<const std::string> (settings);
            restored.snapshotHasChildren = snapshotHasChildren;
        }
        return restored;
    }

    auto tree = readChecked (text, length);
    if (!tree.isValid())
        return restored;
    for (auto child = tree.getChildWithName (ids::midiSettings); child.isValid();
         child = tree.getChildWithName (ids::midiSettings))
    {
        tree.removeChild (child, nullptr);
        if (!restored.settings.isValid())
            restored.settings = child;
    }
    const auto snapshot = restored.settings.getChildWithName (ids::parameterState);
    restored.snapshotHasChildren = snapshot.isValid() && snapshot.getNumChildren() > 0;
    restored.automation = tree;
    return restored;
}

juce::ValueTree readThroughXmlElement (const void* data, int sizeInBytes)
{
    size_t length = 0;
    const auto* text = textOf (data, sizeInBytes, length);
    return text != nullptr ? readChecked (text, length) : juce::ValueTree();
}

void write (const juce::ValueTree& root, const juce::ValueTree& settings, juce::MemoryBlock& dest)
{
    write (root, settings, {}, dest);
}

void write (const juce::ValueTree& root, const juce::ValueTree& settings, const SettingsText& settingsText,
            juce::MemoryBlock& dest)
{
    if (!root.isValid())
        return;
    const auto* text = settingsText.text.get();
    TextWriter writer ((text != nullptr ? text->size() : 0) + (1 << 16));
    writer.out.append (8, '\0');
    writer.out += xmlHeader;
    if (!writer.element (root, &settings, text))
    {
        writeThroughXmlElement (root, text != nullptr ? settingsText.toTree() : settings, dest);
        return;
    }
    writer.out += '\0';
    dest.replaceAll (writer.out.data(), writer.out.size());
    auto* bytes = static_cast<juce::uint8*> (dest.getData());
    for (int i = 0; i < 4; ++i)
        bytes[i] = (juce::uint8) (xmlBinaryMagic >> (8 * i));
    putLength (dest);
}

void writeThroughXmlElement (const juce::ValueTree& root, const juce::ValueTree& settings, juce::MemoryBlock& dest)
{
    auto tree = root.createCopy();
    if (settings.isValid())
    {
        for (auto child = tree.getChildWithName (settings.getType()); child.isValid();
             child = tree.getChildWithName (settings.getType()))
            tree.removeChild (child, nullptr);
        tree.appendChild (settings.createCopy(), nullptr);
    }
    auto xml = tree.createXml();
    if (xml == nullptr)
        return;
    // AudioProcessor::copyXmlToBinary, which the core cannot reach.
    {
        juce::MemoryOutputStream out (dest, false);
        out.writeInt ((int) xmlBinaryMagic);
        out.writeInt (0);
        xml->writeTo (out, juce::XmlElement::TextFormat().singleLine());
        out.writeByte (0);
    }
    putLength (dest);
}
} // namespace zelvano::hostState
