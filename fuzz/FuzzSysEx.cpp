// Every reply parser over arbitrary bytes between F0 and F7 (7-bit or not, of any length): no parser
// may crash, read out of bounds or hand back a value outside its documented range.
#include "fuzz/FuzzSupport.h"
#include "protocol/PCM91SysEx.h"

using namespace zelvano;

using fuzzing::check;

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto message = juce::MidiMessage::createSysExMessage (data, (int) size);

    if (auto h = pcm91::parseHeader (message))
        check (h->size == (int) size && h->data != nullptr);
    if (auto v = pcm91::parseParameterValue (message))
        check (v->value >= 0 && v->value <= 65535);
    if (auto v = pcm91::parsePCM70ParameterValue (message))
        check (v->value >= 0 && v->value <= 1023 && v->offset >= 0 && v->offset <= 89);
    if (auto d = pcm91::parseParameterDisplay (message))
        check (d->text.length() <= 20);
    if (auto s = pcm91::parseParameterSpec (message))
        check (s->max_value >= 0 && s->max_value <= 65535 && s->row.length() <= 12 && s->name.length() <= 12);
    if (auto c = pcm91::parseCustomControlName (message))
        check (c->name.length() <= 20);
    if (auto k = pcm91::parseKeywordDump (message))
        for (int kw : k->keywords)
            check (kw >= 0 && kw <= 49);
    if (auto e = pcm91::parseEffectDump (message))
        check (e->bank >= 0 && e->bank <= 127 && e->preset >= 0 && e->preset <= 127);
    for (auto fw : { pcm70::firmware2, pcm70::firmware3 })
        if (auto e = pcm91::parsePCM70EffectDump (message, fw))
            check (e->programType >= 4 && e->programType <= 14);

    return 0;
}
