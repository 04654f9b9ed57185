#pragma once

#include "model/ParamDef.h"

#include <utility>
#include <vector>

namespace zelvano
{

// The engine's current parameter list. Every change goes through a call here and moves the revision,
// so what is worked out from the list (the definitions by automation id) knows when to work it out
// again. Message thread only.
class DefinitionList
{
public:
    DefinitionList& operator= (std::vector<ParamDef> newList)
    {
        list = std::move (newList);
        ++changes;
        return *this;
    }
    void clear() noexcept
    {
        list.clear();
        ++changes;
    }
    void push_back (ParamDef definition)
    {
        list.push_back (std::move (definition));
        ++changes;
    }

    const std::vector<ParamDef>& all() const noexcept { return list; }
    operator const std::vector<ParamDef>&() const noexcept { return list; }
    auto begin() const noexcept { return list.begin(); }
    auto end() const noexcept { return list.end(); }
    size_t size() const noexcept { return list.size(); }
    bool empty() const noexcept { return list.empty(); }
    const ParamDef& front() const { return list.front(); }
    const ParamDef& back() const { return list.back(); }
    const ParamDef& operator[] (size_t i) const { return list[i]; }
    // One definition to change in place (counts as a change).
    ParamDef& operator[] (size_t i)
    {
        ++changes;
        return list[i];
    }

    // Moves with every change; equal revisions of one list mean the same content.
    unsigned revision() const noexcept { return changes; }

private:
    std::vector<ParamDef> list;
    unsigned changes = 0;
};

} // namespace zelvano
