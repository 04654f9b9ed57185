#pragma once

#include <vector>

// Constant tables of the graph code. Internal to graph/.
namespace zelvano::pcmGraph::detail
{

// One word rule of the classifier. It matches when any of the "has"/"is" lists matches (or all of
// nameHasAll), and the name holds none of nameHasNone. n is the compact name, p the compact page.
struct ClassRule
{
    int kind;
    std::vector<const char*> nameHas;       // n contains one of these
    std::vector<const char*> nameIs;        // n equals one of these
    std::vector<const char*> pageHas;       // p contains one of these
    std::vector<const char*> nameOrPageHas; // n or p contains one of these
    std::vector<const char*> nameHasAll;    // n contains every one of these
    std::vector<const char*> nameHasNone;   // n contains none of these
};

// The rules after the custom-control test, in order: the first match gives the kind.
const std::vector<ClassRule>& classificationRules();

// Low-RT multipliers by raw value 0..9.
extern const double lowRtRatios[10];

// Waveform number for a soft-row shape number 0..3.
extern const int softRowWaves[4];

} // namespace zelvano::pcmGraph::detail
