#pragma once
// Entry points shared by the fuzz targets and the unit test that replays
// the seed corpus. Each returns false when one of the checked properties
// does not hold; the fuzz targets abort on that.

#include <cstddef>
#include <cstdint>

namespace qorid::fuzz {

// Splits the input as a reply line and as whole replies.
bool fuzzReplyLine(const uint8_t *data, size_t size);

// Feeds a reply in pieces into the reply buffer with two markers and takes
// the template from it. Layout: byte 0 chooses the piece sizes, then the
// success marker and the error marker each end at a "\n" (at most 40 bytes),
// the rest is what the unit sends.
bool fuzzReplyStream(const uint8_t *data, size_t size);

} // namespace qorid::fuzz
