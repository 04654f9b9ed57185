#include "graph/GraphState.h"
#include "graph/GraphTables.h"

namespace pcmGraph::detail
{

const std::vector<ClassRule>& classificationRules()
{
    // clang-format off
    static const std::vector<ClassRule> rules {
        // kind              nameHas                                                   nameIs                            pageHas                        nameOrPageHas        nameHasAll                   nameHasNone
        { Kind::selector,    { "selectedlfo" },                                        {},                               {},                            {},                  {},                          {} },
        { Kind::lfo,         {},                                                       {},                               {},                            { "lfo", "switch" }, {},                          { "env", "attack", "release" } },
        { Kind::selector,    { "patch", "keyword", "source", "destination", "mode", "type", "category", "pattern" }, {}, {},                         {},                  {},                          {} },
        { Kind::selector,    {},                                                       { "link", "clear", "infinite" },  {},                            {},                  {},                          {} },
        { Kind::lowRtMultiplier, { "lowrt", "bassrt", "rtlow", "hfrt" },               {},                               {},                            {},                  {},                          {} },
        { Kind::crossover,   { "crossover", "xover" },                                 {},                               {},                            {},                  {},                          {} },
        { Kind::shelf,       { "shelf", "boost" },                                     {},                               {},                            {},                  {},                          {} },
        { Kind::bandPass,    { "bandwidth" },                                          {},                               {},                            {},                  {},                          {} },
        { Kind::highPass,    { "lowcut", "locut", "vlfcut" },                          { "lc" },                         {},                            {},                  {},                          {} },
        { Kind::lowPass,     { "highcut", "hicut", "rthc", "rolloff", "filterfreq" },  { "hc" },                         {},                            {},                  {},                          {} },
        { Kind::pitch,       { "pitch", "tuning", "detune" },                          {},                               {},                            {},                  { "resonator", "frequency" }, {} },
        { Kind::modulation,  { "rate", "spin", "wander", "chorus", "modulation" },     {},                               {},                            {},                  {},                          {} },
        { Kind::pan,         { "pan" },                                                {},                               { "panning" },                 {},                  {},                          {} },
        { Kind::width,       { "width" },                                              {},                               {},                            {},                  {},                          {} },
        { Kind::diffusion,   { "diffusion" },                                          {},                               {},                            {},                  {},                          {} },
        { Kind::density,     { "density", "definition" },                              {},                               {},                            {},                  {},                          {} },
        { Kind::feedback,    { "feedback", "fdbk", "resonance", "resn" },              {},                               { "feedback" },                {},                  {},                          {} },
        { Kind::level,       { "level", "lvl", "gain" },                               {},                               {},                            {},                  {},                          {} },
        { Kind::level,       { "rfldb", "output" },                                    { "rvbout", "reverbout", "reverbin" }, { "levels", "reflectionlevel" }, {},       {},                          {} },
        { Kind::mix,         { "mix" },                                                { "fxadjust", "fxadj" },          {},                            {},                  {},                          {} },
        { Kind::roomSize,    { "size" },                                               { "scale" },                      {},                            {},                  {},                          {} },
        { Kind::preDelay,    { "predelay", "pdelay", "pdl" },                          {},                               {},                            {},                  {},                          {} },
        { Kind::gate,        { "gatetime", "duration" },                               {},                               {},                            {},                  {},                          {} },
        { Kind::attack,      { "attack" },                                             {},                               {},                            {},                  {},                          {} },
        { Kind::release,     { "release", "follower", "envelope" },                    {},                               {},                            {},                  {},                          {} },
        { Kind::decay,       { "rt", "decay", "revtime", "reverbtime", "slope" },      {},                               {},                            {},                  {},                          {} },
        { Kind::delayTaps,   { "delay", "dly", "rflms" },                              {},                               { "delay" },                   {},                  {},                          {} },
        { Kind::envelopeShape, { "spread", "shape" },                                  {},                               {},                            {},                  {},                          {} },
        { Kind::modulation,  { "freq" },                                               {},                               {},                            {},                  {},                          {} },
        { Kind::design,      {},                                                       {},                               { "design" },                  {},                  {},                          {} },
    };
    // clang-format on
    return rules;
}

} // namespace pcmGraph::detail
