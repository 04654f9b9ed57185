#include "editor/settings/HostState.h"

#include "storage/SafeFile.h"

#include <array>
#include <charconv>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>

namespace zelvano::hostState
{
const juce::Identifier automationStateType { "ZELVANO_AUTOMATION" };

namespace
{
constexpr juce::uint32 xmlBinaryMagic = 0x21324356;

// What JUCE's single-line writer puts before the document element.
constexpr std::string_view xmlHeader = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> ";

// The characters JUCE's XML writer leaves as they are in attribute values; it escapes every other.
constexpr std::array<bool, 128> makeLegalTable()
{
    std::array<bool, 128> legal {};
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
    std::array<bool, 128> name {};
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
// becomes a "base64:" attribute; objects, arrays and methods are no XML at all) and on a name
// given twice (the XML route keeps one).
class TextWriter
{
public:
    explicit TextWriter (size_t expected) { out.reserve (expected); }

    bool element (const juce::ValueTree& tree, const juce::ValueTree* replacedChild)
    {
        // A tree read from XML with an attribute given twice holds both; the XML route writes one.
        const int count = tree.getNumProperties();
        for (int i = 1; i < count; ++i)
            for (int j = 0; j < i; ++j)
                if (tree.getPropertyName (i) == tree.getPropertyName (j))
                    return false;
        out += '<';
        name (tree.getType());
        for (int i = 0; i < tree.getNumProperties(); ++i)
        {
            const auto property = tree.getPropertyName (i);
            out += ' ';
            name (property);
            out += "=\"";
            if (! value (tree.getProperty (property)))
                return false;
            out += '"';
        }

        const bool replacing = replacedChild != nullptr && replacedChild->isValid();
        if (tree.getNumChildren() == 0 && ! replacing)
        {
            out += "/>";
            return true;
        }
        out += '>';
        for (const auto& child : tree)
        {
            if (replacing && child.hasType (replacedChild->getType()))
                continue;
            if (! element (child, nullptr))
                return false;
        }
        if (replacing && ! element (*replacedChild, nullptr))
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
                case '&': out += "&amp;"; break;
                case '"': out += "&quot;"; break;
                case '>': out += "&gt;"; break;
                case '<': out += "&lt;"; break;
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
// The text our writer makes, read straight into a tree: no tag left open, one space before each
// attribute, double quotes, the writer's escapes, nothing but elements, ASCII only. Anything else
// (or anything JUCE's reader could take another way) is left to the full route: parse() then says
// so and the caller reads the text through the checks and JUCE's parser instead.
class DirectReader
{
public:
    DirectReader (const char* text, size_t size) : p (text), end (text + size) {}

    // An invalid tree when the text is not in the writer's form.
    juce::ValueTree parse()
    {
        if ((size_t) (end - p) >= xmlHeader.size() && std::memcmp (p, xmlHeader.data(), xmlHeader.size()) == 0)
            p += xmlHeader.size();
        if (p == end || *p != '<')
            return {};
        auto root = element (0, nullptr);
        if (! root.isValid() || p != end)
            return {};
        return root;
    }

private:
    // Below the checker's limit (storage::maxNestingDepth), so nothing it refuses gets through.
    static constexpr int deepest = 16;

    // Each element joins its parent before its children are read: appending a whole subtree would
    // tell every node in it about its new parent, once per level.
    juce::ValueTree element (int depth, juce::ValueTree* parent)
    {
        if (depth > deepest)
            return {};
        ++p; // '<'
        const auto tag = nameHere();
        if (tag.empty())
            return {};
        juce::ValueTree tree (identifier (tag));

        for (;;)
        {
            if (p == end)
                return {};
            if (*p == ' ')
            {
                ++p;
                const auto attribute = nameHere();
                if (attribute.empty() || attribute.substr (0, 7) == "base64:" || end - p < 2 || p[0] != '='
                    || p[1] != '"')
                    return {};
                p += 2;
                juce::String text;
                if (! quoted (text))
                    return {};
                const int before = tree.getNumProperties();
                tree.setProperty (identifier (attribute), text, nullptr);
                if (tree.getNumProperties() == before)
                    return {}; // the same name twice: JUCE's reader keeps both
                continue;
            }
            if (*p == '/')
            {
                if (end - p < 2 || p[1] != '>')
                    return {};
                p += 2;
                if (parent != nullptr)
                    parent->appendChild (tree, nullptr);
                return tree;
            }
            if (*p != '>')
                return {};
            ++p;
            break;
        }
        if (parent != nullptr)
            parent->appendChild (tree, nullptr);

        for (;;)
        {
            if (end - p < 2 || *p != '<')
                return {};
            if (p[1] == '/')
            {
                p += 2;
                if (nameHere() != tag || p == end || *p != '>')
                    return {};
                ++p;
                return tree;
            }
            if (! element (depth + 1, &tree).isValid())
                return {};
        }
    }

    std::string_view nameHere()
    {
        const auto* start = p;
        while (p != end && (unsigned char) *p < 128 && nameChar[(size_t) (unsigned char) *p])
            ++p;
        return { start, (size_t) (p - start) };
    }

    // After the opening quote, through the closing one.
    bool quoted (juce::String& result)
    {
        const auto* start = p;
        while (p != end && *p != '"' && *p != '&')
        {
            const auto c = (unsigned char) *p;
            if (c >= 128 || ! legalInAttribute[c])
                return false;
            ++p;
        }
        if (p == end)
            return false;
        if (*p == '"')
        {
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
                if (! entity())
                    return false;
                continue;
            }
            if (c >= 128 || ! legalInAttribute[c])
                return false;
            buffer += (char) c;
            ++p;
        }
        if (p == end)
            return false;
        ++p;
        result = juce::String::fromUTF8 (buffer.data(), (int) buffer.size());
        return true;
    }

    bool entity()
    {
        const std::string_view rest (p, (size_t) (end - p));
        static constexpr std::pair<std::string_view, char> named[] = {
            { "&amp;", '&' }, { "&quot;", '"' }, { "&apos;", '\'' }, { "&lt;", '<' }, { "&gt;", '>' }
        };
        for (const auto& [text, c] : named)
            if (rest.substr (0, text.size()) == text)
            {
                buffer += c;
                p += text.size();
                return true;
            }

        // "&#" decimal digits ";", as the writer makes them.
        if (rest.size() < 4 || rest[1] != '#')
            return false;
        juce::uint32 code = 0;
        size_t i = 2;
        for (; i < rest.size() && i < 9 && rest[i] >= '0' && rest[i] <= '9'; ++i)
            code = code * 10 + (juce::uint32) (rest[i] - '0');
        if (i == 2 || i >= rest.size() || rest[i] != ';' || code == 0 || code > 0x10ffff
            || (code >= 0xd800 && code <= 0xdfff))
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
    if (xml == nullptr || ! xml->hasTagName (automationStateType.toString()))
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

juce::ValueTree readThroughXmlElement (const void* data, int sizeInBytes)
{
    size_t length = 0;
    const auto* text = textOf (data, sizeInBytes, length);
    return text != nullptr ? readChecked (text, length) : juce::ValueTree();
}

void write (const juce::ValueTree& root, const juce::ValueTree& settings, juce::MemoryBlock& dest)
{
    if (! root.isValid())
        return;
    TextWriter writer (1 << 16);
    writer.out.append (8, '\0');
    writer.out += xmlHeader;
    if (! writer.element (root, &settings))
    {
        writeThroughXmlElement (root, settings, dest);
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
