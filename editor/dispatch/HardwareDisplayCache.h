#pragma once

#include <map>
#include <string>

namespace zelvano
{

// Texts the unit reported for parameter values, keyed by type x 256 + offset.
// An entry only describes the raw value and tempo flag it was read for; callers
// test that before they show it. Message thread only.
struct HardwareDisplayCache
{
    struct Entry
    {
        int raw = 0;
        bool tempo = false;
        std::string hardwareDisplay; // never empty
    };

    std::map<int, Entry> entries;

    // An empty text is not a display text: it leaves an existing entry alone.
    void store (int key, int raw, bool tempo, const std::string& text)
    {
        if (text.empty())
            return;
        entries[key] = Entry{ raw, tempo, text };
    }

    const Entry* find (int key) const
    {
        auto it = entries.find (key);
        return it == entries.end() ? nullptr : &it->second;
    }

    void erase (int key) { entries.erase (key); }
    void clear() { entries.clear(); }
    bool empty() const { return entries.empty(); }
};

} // namespace zelvano
