// libFuzzer target: reply lines.
#include "fuzzentries.h"

#include <cstdlib>

// Aborting on a false return lets libFuzzer record the input as a crash.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (!qorid::fuzz::fuzzReplyLine(data, size))
        std::abort();
    return 0;
}
