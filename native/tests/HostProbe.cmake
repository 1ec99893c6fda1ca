# Test-only copies of the VST3 and LV2 plug-ins: the shipped shared code `Tindle` and JUCE's
# wrappers, plus hostprobe/TindleHostProbe.cpp, which reports each processor inside a real host
# through files (tests/hosts/). Bundles: build/native/hostprobe/VST3/Tindle.vst3 and
# build/native/hostprobe/LV2/Tindle.lv2, same ids as the shipped ones, so a test points its host
# at one or the other, never both. Never installed.
set(TINDLE_PROBE_WRAPPED
    _Z18createPluginFilterv
    _Z17bridgeEventScriptRKN4juce10IdentifierERKNS_3varE
    _Z19dispatchPageMessageRKN4juce3varERK15RestoreSnapshotR13BridgeEffects)
set(TINDLE_PROBE_ROOT "${PROJECT_BINARY_DIR}/hostprobe")

foreach(kind VST3 LV2)
    set(target TindleProbe_${kind})
    add_library(${target} MODULE "${CMAKE_CURRENT_SOURCE_DIR}/hostprobe/TindleHostProbe.cpp")
    target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:Tindle,INCLUDE_DIRECTORIES>)
    target_link_libraries(${target} PRIVATE Tindle juce::juce_audio_plugin_client_${kind})
    list(TRANSFORM TINDLE_PROBE_WRAPPED PREPEND "-Wl,--wrap=" OUTPUT_VARIABLE wraps)
    # -Bsymbolic: the module's own calls to operator new reach the probe's counting one.
    target_link_options(${target} PRIVATE "-Wl,--no-undefined" "-Wl,-Bsymbolic" ${wraps})
    set_target_properties(${target} PROPERTIES
        PREFIX ""
        OUTPUT_NAME Tindle
        POSITION_INDEPENDENT_CODE TRUE
        VISIBILITY_INLINES_HIDDEN TRUE
        C_VISIBILITY_PRESET hidden
        CXX_VISIBILITY_PRESET hidden)
endforeach()
set_source_files_properties("${CMAKE_CURRENT_SOURCE_DIR}/hostprobe/TindleHostProbe.cpp"
    PROPERTIES COMPILE_OPTIONS "-Wall;-Wextra;-Werror;-Wno-unused-parameter;-Wno-missing-prototypes;-Wno-return-type-c-linkage")

set_target_properties(TindleProbe_VST3 PROPERTIES
    LIBRARY_OUTPUT_DIRECTORY "${TINDLE_PROBE_ROOT}/VST3/Tindle.vst3/Contents/x86_64-linux")
set_target_properties(TindleProbe_LV2 PROPERTIES
    LIBRARY_OUTPUT_DIRECTORY "${TINDLE_PROBE_ROOT}/LV2/Tindle.lv2")
# The LV2 bundle's manifest, written by JUCE's helper from the built module (as for Tindle_LV2).
add_custom_command(TARGET TindleProbe_LV2 POST_BUILD
    COMMAND juce_lv2_helper "$<TARGET_FILE:TindleProbe_LV2>"
    VERBATIM)
