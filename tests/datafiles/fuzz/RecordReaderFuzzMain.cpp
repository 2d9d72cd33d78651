#include <cstdio>
#include <cstdlib>

#include "tests/datafiles/fuzz/RecordReaderFuzz.h"

using namespace tz4870;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string fault = RecordReaderFault(data, size);
    if (!fault.empty()) {
        std::fprintf(stderr, "%s\n", fault.c_str());
        std::abort();
    }
    return 0;
}
