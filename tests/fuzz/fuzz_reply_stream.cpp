// libFuzzer target: replies arriving in pieces, markers and templates.
#include "fuzzentries.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (!qorid::fuzz::fuzzReplyStream(data, size))
        std::abort();
    return 0;
}
