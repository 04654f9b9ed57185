/*
 * Holds the ordered word rules that classify walks, written as chained calls on a small builder
 * that converts to ClassRule. The table is built on the first call and shared by reference
 * afterwards.
 */
#include "graph/GraphState.h"
#include "graph/GraphTables.h"

namespace zelvano::pcmGraph::detail
{
namespace
{
using Words = std::vector<const char*>;

// Builds one rule so that each reads on one line.
struct Rule
{
    // ClassRule gives kind no default, so it is required here. The lists start empty, and an empty
    // list matches nothing.
    explicit Rule (int kind) { r.kind = kind; }
    // Like the other setters, this replaces the whole list, so a second call on the same rule
    // would drop the first words. Returning *this lets the calls chain on the temporary.
    Rule& has (Words w) { r.nameHas = std::move (w); return *this; }
    Rule& is (Words w) { r.nameIs = std::move (w); return *this; }
    Rule& pageHas (Words w) { r.pageHas = std::move (w); return *this; }
    Rule& eitherHas (Words w) { r.nameOrPageHas = std::move (w); return *this; }
    Rule& hasAll (Words w) { r.nameHasAll = std::move (w); return *this; }
    Rule& hasNone (Words w) { r.nameHasNone = std::move (w); return *this; }
    // Lets a chained Rule stand where the vector expects a ClassRule. It copies r, so nothing
    // refers to the temporary once the table is built.
    operator ClassRule() const { return r; }

    ClassRule r;
};
} // namespace

// Order carries meaning, since short words lie inside longer ones. "bandwidth" must come before
// "width", "lowrt" before "rt", "predelay" before "delay" and "filterfreq" before "freq"; moved
// after them, those rules would lose their names to the general ones. When adding a word, check
// which later rules also hold it and which earlier ones already take the name.
const std::vector<ClassRule>& classificationRules()
{
    // Numbered as the word rules are; rule 1 (custom controls) and the fallback to plain are in classify.
    // clang-format off
    static const std::vector<ClassRule> rules {
        /*  2 */ Rule (Kind::selector).has ({ "selectedlfo" }),
        /*  3 */ Rule (Kind::lfo).eitherHas ({ "lfo", "switch" }).hasNone ({ "env", "attack", "release" }),
        /*  4 */ Rule (Kind::selector).has ({ "patch", "keyword", "source", "destination", "mode", "type", "category",
                                              "pattern" }),
        /*  5 */ Rule (Kind::selector).is ({ "link", "clear", "infinite" }),
        /*  6 */ Rule (Kind::lowRtMultiplier).has ({ "lowrt", "bassrt", "rtlow", "hfrt" }),
        /*  7 */ Rule (Kind::crossover).has ({ "crossover", "xover" }),
        /*  8 */ Rule (Kind::shelf).has ({ "shelf", "boost" }),
        /*  9 */ Rule (Kind::bandPass).has ({ "bandwidth" }),
        /* 10 */ Rule (Kind::highPass).has ({ "lowcut", "locut", "vlfcut" }).is ({ "lc" }),
        /* 11 */ Rule (Kind::lowPass).has ({ "highcut", "hicut", "rthc", "rolloff", "filterfreq" }).is ({ "hc" }),
        /* 12 */ Rule (Kind::pitch).hasAll ({ "resonator", "frequency" }).has ({ "pitch", "tuning", "detune" }),
        /* 13 */ Rule (Kind::modulation).has ({ "rate", "spin", "wander", "chorus", "modulation" }),
        /* 14 */ Rule (Kind::pan).has ({ "pan" }).pageHas ({ "panning" }),
        /* 15 */ Rule (Kind::width).has ({ "width" }),
        /* 16 */ Rule (Kind::diffusion).has ({ "diffusion" }),
        /* 17 */ Rule (Kind::density).has ({ "density", "definition" }),
        /* 18 */ Rule (Kind::feedback).has ({ "feedback", "fdbk", "resonance", "resn" }).pageHas ({ "feedback" }),
        /* 19 */ Rule (Kind::level).has ({ "level", "lvl", "gain" }),
        /* 20 */ Rule (Kind::level).has ({ "rfldb", "output" }).is ({ "rvbout", "reverbout", "reverbin" })
                                   .pageHas ({ "levels", "reflectionlevel" }),
        /* 21 */ Rule (Kind::mix).has ({ "mix" }).is ({ "fxadjust", "fxadj" }),
        /* 22 */ Rule (Kind::roomSize).has ({ "size" }).is ({ "scale" }),
        /* 23 */ Rule (Kind::preDelay).has ({ "predelay", "pdelay", "pdl" }),
        /* 24 */ Rule (Kind::gate).has ({ "gatetime", "duration" }),
        /* 25 */ Rule (Kind::attack).has ({ "attack" }),
        /* 26 */ Rule (Kind::release).has ({ "release", "follower", "envelope" }),
        /* 27 */ Rule (Kind::decay).has ({ "rt", "decay", "revtime", "reverbtime", "slope" }),
        /* 28 */ Rule (Kind::delayTaps).has ({ "delay", "dly", "rflms" }).pageHas ({ "delay" }),
        /* 29 */ Rule (Kind::envelopeShape).has ({ "spread", "shape" }),
        /* 30 */ Rule (Kind::modulation).has ({ "freq" }),
        /* 31 */ Rule (Kind::design).pageHas ({ "design" }),
    };
    // clang-format on
    return rules;
}

} // namespace pcmGraph::detail
