#pragma once

#include <map>
#include <optional>

namespace zelvano
{

// Values changed here that the unit has not confirmed yet, by parameter key. Until an edit expires,
// an older reply of the unit (a value or a dump it read before the edit arrived) must not undo it,
// and the unit's text for the parameter is taken only once the value is confirmed. Times are
// milliseconds on the engine's clock.
class LocalEdits
{
public:
    struct Edit
    {
        int value = 0;          // raw value sent
        double expiresMs = 0.0; // sent + its lifetime, confirmed + the confirmed lifetime
        bool confirmed = false;
    };

    void sent (int key, int value, double expiresMs) { edits[key] = { value, expiresMs, false }; }
    void clear() noexcept { edits.clear(); }
    bool empty() const noexcept { return edits.empty(); }

    // A value the unit sent for key: true when it is an older reply the edit overtook, to be dropped.
    // The answer to a request that carries the edit's own value confirms it for confirmedLifetimeMs.
    bool overtakes (int key, int received, bool answered, double now, double confirmedLifetimeMs)
    {
        auto* edit = liveEdit (key, now);
        if (edit == nullptr)
            return false;
        if (received != edit->value)
            return true;
        if (answered && !edit->confirmed)
        {
            edit->confirmed = true;
            edit->expiresMs = now + confirmedLifetimeMs;
        }
        return false;
    }

    // The unit's text for key waits while an edit of it is unconfirmed.
    bool holdsTextOf (int key, double now)
    {
        const auto* edit = liveEdit (key, now);
        return edit != nullptr && !edit->confirmed;
    }

    // Each edit still alive, as (key, value): what a dump read is overlaid with.
    template <typename Apply> void forEachLive (double now, Apply&& apply) const
    {
        for (const auto& [key, edit] : edits)
            if (now <= edit.expiresMs)
                apply (key, edit.value);
    }

    // The edit of key as it stands, expired or not (none once dropped).
    std::optional<Edit> find (int key) const
    {
        const auto edit = edits.find (key);
        return edit != edits.end() ? std::optional<Edit> (edit->second) : std::nullopt;
    }

private:
    // The edit of key while it lives; an expired one is forgotten.
    Edit* liveEdit (int key, double now)
    {
        const auto edit = edits.find (key);
        if (edit == edits.end())
            return nullptr;
        if (now > edit->second.expiresMs)
        {
            edits.erase (edit);
            return nullptr;
        }
        return &edit->second;
    }

    std::map<int, Edit> edits;
};

} // namespace zelvano
