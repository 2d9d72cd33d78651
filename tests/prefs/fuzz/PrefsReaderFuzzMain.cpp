/*
 * Passes each libFuzzer input to PrefsReaderFault and aborts on a fault, so that the fuzzer
 * records the input as a crash.
 */
#include <cstdio>
#include <cstdlib>

#include "tests/prefs/fuzz/PrefsReaderFuzz.h"

using namespace tz4870;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string fault = PrefsReaderFault(data, size);
    if (!fault.empty()) {
        std::fprintf(stderr, "preferences reader: %s\n", fault.c_str());
        std::abort();
    }
    return 0;
}
