# The fuzz targets of the port sources, the script and the command line, as data:
# for each NAME, fuzz/NAME_fuzz.cpp linked with QUARNE_FUZZ_<NAME>_LIBRARIES.
# Build each with clang++ -fsanitize=fuzzer (the libraries with
# -fsanitize=fuzzer-no-link); its seed corpus is fuzz/corpus/NAME/.
set(QUARNE_FUZZ_TARGETS_BOXES wav msr com_source script options)

set(QUARNE_FUZZ_wav_SOURCES fuzz/wav_fuzz.cpp)
set(QUARNE_FUZZ_wav_LIBRARIES quarne_boxes)

set(QUARNE_FUZZ_msr_SOURCES fuzz/msr_fuzz.cpp)
set(QUARNE_FUZZ_msr_LIBRARIES quarne_boxes quarne_host)

set(QUARNE_FUZZ_com_source_SOURCES fuzz/com_source_fuzz.cpp)
set(QUARNE_FUZZ_com_source_LIBRARIES quarne_boxes quarne_host)

set(QUARNE_FUZZ_script_SOURCES fuzz/script_fuzz.cpp)
set(QUARNE_FUZZ_script_LIBRARIES quarne_host)

set(QUARNE_FUZZ_options_SOURCES fuzz/options_fuzz.cpp)
set(QUARNE_FUZZ_options_LIBRARIES quarne_control)
