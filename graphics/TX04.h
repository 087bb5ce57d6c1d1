#pragma once

#include <cstdint>
#include <span>

// The TX04 stream: "TX0", a version digit, W and H (signed 16-bit), the first
// two output bytes, then tokens (literal runs, back references, references to
// the one or two rows above). Pictures and animation clips are packed with it.

constexpr int TX04HeaderSize = 10;
// The last token of a valid stream may write up to 255 bytes past W x H;
// callers give the decoder this much room beyond the picture.
constexpr int TX04Spare = 1024;

// Results besides W x H.
constexpr int TX04NotTX0 = -1;   // the stream does not begin with "TX0"
constexpr int TX04BadVersion = 0; // the version digit is not '4'
constexpr int TX04Corrupt = -2;  // negative size, a reference before the start, or the stream ends early

// Reads W and H without decoding; false when the header is not a TX04 one.
bool ReadTX04Size(std::span<const std::uint8_t> stream, int& width, int& height);

// Decodes stream into output and returns W x H, or one of the results above.
// Nothing is written past the end of output, and nothing at all for a wrong
// magic or version or an output smaller than W x H. A stream that references bytes before the start of the
// output or ends before W x H bytes are made is reported as corrupt; what it
// wrote until then stays in output.
int DecodeTX04(std::span<const std::uint8_t> stream, std::span<std::uint8_t> output);
