#pragma once

#include <juce_core/juce_core.h>

#include "editor/dispatch/HardwareDisplayCache.h"
#include "model/PCMDisplay.h"
#include "model/ParamDef.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zelvano
{

// The texts the unit reported for values, and the contexts the rows read values in when no
// text is known (a Size and Link on the same side of the algorithm, or the PCM 70's program).
// Message thread only.
// The contexts the rows read their values in, by page: the sides of a PCM 80..91 algorithm, or the
// PCM 70's one context for every page. A plain value the window is handed when they change.
struct PageContexts
{
    pcmDisplay::Context sideA, sideB, noSide;
    std::optional<pcmDisplay::Context> pcm70;

    // The context of a page's rows: its side's ("... A", "... B"), or the PCM 70's.
    pcmDisplay::Context forPage (const juce::String& page) const;
};

class DisplayTexts
{
public:
    using Entry = HardwareDisplayCache::Entry;

    // Display contexts per side of the algorithm (PCM 80..91), or the one PCM 70 context.
    struct Contexts
    {
        pcmDisplay::Context sideA, sideB, noSide;
    };

    //==============================================================================
    // Texts by key (type x 256 + offset), each valid only for the raw value and tempo flag it was read for.
    void store (int key, int raw, bool tempo, const std::string& text) { cache.store (key, raw, tempo, text); }
    const Entry* find (int key) const { return cache.find (key); }
    void erase (int key) { cache.erase (key); }
    // Empties the cache and bumps the generation: a reply to a request sent before is not taken.
    void clear();
    int generation() const noexcept { return cacheGeneration; }
    const HardwareDisplayCache& entries() const noexcept { return cache; }

    // The text of a kind-0 definition when it was read for the value and tempo flag held now.
    std::optional<juce::String> textFor (const ParamDef& definition, const std::map<int, int>& values,
                                         const std::map<int, bool>& tempoFlags) const;

    //==============================================================================
    // Works the contexts out from the Size and Link definitions; one without a value held
    // counts as the middle of its range.
    void workOutContexts (const std::vector<ParamDef>& definitions, const std::map<int, int>& values);
    // The PCM 70's one context: the size (key 0x103), program type and firmware.
    void workOutPcm70Context (const std::map<int, int>& values, int programType, int firmware);
    // The context of a page's rows: its side's ("... A", "... B"), or the PCM 70's.
    pcmDisplay::Context contextForPage (const juce::String& page, bool pcm70) const
    {
        return pageContexts (pcm70).forPage (page);
    }
    PageContexts pageContexts (bool pcm70) const;

    // While a drain runs the contexts are worked out once, at its end. deferWhileHeld is true
    // (and remembers the wish) while held; release tells whether one was wished for meanwhile.
    void holdForDrain() noexcept { heldForDrain = true; }
    bool deferWhileHeld() noexcept;
    bool releaseAfterDrain() noexcept;

private:
    friend struct EngineTestAccess;

    // What each definition is to the contexts (Size, Link or neither, and its side), parallel to
    // the definitions and worked out again only when a name or page there is replaced:
    // compacting every name for every received value was most of a busy tick.
    struct Role
    {
        juce::String name, page; // shared with the definition: same text buffer = unchanged
        int role = 0;            // 0 none, 1 size, 2 link
        int side = 0;            // 0 no side, 1 A, 2 B
    };
    void updateRoles (const std::vector<ParamDef>& definitions);

    HardwareDisplayCache cache;
    int cacheGeneration = 0;
    Contexts contexts;
    pcmDisplay::Context pcm70Context;
    bool heldForDrain = false;
    bool wanted = false;
    std::vector<Role> roles;
    std::vector<size_t> sources; // indices of the Size and Link definitions, list order
};

} // namespace zelvano
