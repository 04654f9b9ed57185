#pragma once

// The FXB bank record that JUCE's VST3 wrapper writes in front of the plug-in's own state when the
// VST3 may stand in for a VST2 build (JUCE_VST3_CAN_REPLACE_VST2). JUCE includes this file inside its
// namespace Vst2 and uses only fxBank: chunkMagic, byteSize, fxMagic, version, fxID, fxVersion,
// content.data.size and content.data.chunk. Every field is a 32-bit big-endian integer (the wrapper
// byte-swaps them itself) and the chunk begins 160 bytes into the record, as in the documented
// bank file layout: 'CcnK', byte size, 'FBCh', version, plug-in id, plug-in version, program
// count, current program, 124 reserved bytes, chunk size, chunk.
// Only the VST3 target has this folder on its include path. JUCE includes the file inside a
// namespace, so it includes nothing itself.

struct fxBank
{
    int chunkMagic; // 'CcnK'
    int byteSize;   // bytes after this field, chunk included
    int fxMagic;    // 'FBCh': the content is one opaque chunk
    int version;
    int fxID; // the plug-in's four-character code
    int fxVersion;
    int numPrograms;
    int currentProgram;
    char future[124];

    union
    {
        struct
        {
            int size;
            char chunk[1]; // the state; it runs past the record
        } data;
    } content;
};

static_assert (sizeof (int) == 4, "the bank fields are 32-bit");
static_assert (__builtin_offsetof(fxBank, content) == 156, "the chunk size sits 156 bytes into the bank record");
static_assert (__builtin_offsetof(fxBank, content.data.chunk) == 160,
               "the chunk begins 160 bytes into the bank record");
