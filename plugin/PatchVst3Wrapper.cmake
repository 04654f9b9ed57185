# JUCE's VST3 wrapper reads a host's state before the processor sees a byte of it: the VstW header,
# the FXB bank record, a preset file's chunk list and the wrapper's own private block at the end,
# each trusting the sizes written in it. A state cut short (8, 16, 100 bytes) or with a size that
# lies reads past its buffer and can take the host down. The state reaches the wrapper's component
# class, private to this one source file, through IComponent::setState, and every other interface
# the host holds leads back to that same object, so nothing can stand in front of it without
# breaking the component's identity. So the plug-in compiles a copy of the file with one check
# added where the wrapper starts on a state (loadStateData): zelvano::admitHostState
# (plugin/HostStateGate.h) walks the whole frame first and refuses it when any read would leave the
# block. Nothing else in the file changes; configuring fails if JUCE's text is not as expected.
set(zelvano_vst3_wrapper_dir "${JUCE_MODULES_DIR}/juce_audio_plugin_client/VST3")
file(READ "${zelvano_vst3_wrapper_dir}/juce_VST3_Wrapper.cpp" zelvano_wrapper_text)
string(REPLACE "\r" "" zelvano_wrapper_text "${zelvano_wrapper_text}") # JUCE ships it with CR LF

function(zelvano_patch_once anchor replacement)
    string(FIND "${zelvano_wrapper_text}" "${anchor}" first)
    string(FIND "${zelvano_wrapper_text}" "${anchor}" last REVERSE)
    if(first EQUAL -1 OR NOT first EQUAL last)
        message(FATAL_ERROR "juce_VST3_Wrapper.cpp: expected this text once:\n${anchor}")
    endif()
    string(REPLACE "${anchor}" "${replacement}" patched "${zelvano_wrapper_text}")
    set(zelvano_wrapper_text "${patched}" PARENT_SCOPE)
endfunction()

zelvano_patch_once("#include <juce_audio_processors/format_types/juce_VST3Common.h>\n"
                   "#include <juce_audio_processors/format_types/juce_VST3Common.h>\n#include \"plugin/HostStateGate.h\"\n")
zelvano_patch_once("    void loadStateData (const void* data, int size)\n    {\n"
                   "    void loadStateData (const void* data, int size)\n    {\n        if (! zelvano::admitHostState (*pluginInstance, data, size))\n            return;\n\n")

set(zelvano_wrapper_copy "${CMAKE_CURRENT_BINARY_DIR}/juce_vst3_wrapper/juce_VST3_Wrapper.cpp")
file(WRITE "${zelvano_wrapper_copy}.new" "${zelvano_wrapper_text}")
configure_file("${zelvano_wrapper_copy}.new" "${zelvano_wrapper_copy}" COPYONLY) # touched only when it changes
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${zelvano_vst3_wrapper_dir}/juce_VST3_Wrapper.cpp")

# The copy replaces JUCE's one-line source that includes the original; its own relative includes
# ("../utility/...") resolve from JUCE's folder.
set_property(SOURCE "${JUCE_MODULES_DIR}/juce_audio_plugin_client/juce_audio_plugin_client_VST3.cpp"
             TARGET_DIRECTORY ZelvanoPlugin_VST3 PROPERTY HEADER_FILE_ONLY TRUE)
target_sources(ZelvanoPlugin_VST3 PRIVATE "${zelvano_wrapper_copy}")
target_include_directories(ZelvanoPlugin_VST3 PRIVATE "${zelvano_vst3_wrapper_dir}")
