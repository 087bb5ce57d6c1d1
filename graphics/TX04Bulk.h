#pragma once

#include <cstddef>
#include <cstdint>

// The bulk of a TX04 decode: the tokens that lie far enough from the end of
// the stream and of the output that none of them needs a bounds check of its
// own. Copies then move 8 or 16 bytes at a time and may write up to 31 bytes
// past their end, which later tokens write over; none reaches total. It
// stops before the first token that is too close to either end or that
// references bytes before the start, leaving at and pos at that token for
// the careful loop to finish or reject.
void DecodeTX04Bulk(const std::uint8_t* in, std::size_t end, std::size_t& at, std::uint8_t* out,
                    std::int64_t total, std::int64_t& pos, std::int64_t width);
