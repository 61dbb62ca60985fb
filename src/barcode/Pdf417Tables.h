#pragma once

#include <cstdint>

namespace varnook::pdf417 {

/// Text compaction: the sub-modes that hold each byte (1 upper, 2 lower, 4 mixed, 8 punctuation;
/// 0 for a byte text compaction cannot carry) and the byte's value in them.
extern const std::int8_t kTextSubModes[256];
extern const std::uint8_t kTextValues[127];

/// Reed-Solomon generator coefficients for 2 << level error codewords, from offset (2 << level)
/// - 2.
extern const std::uint16_t kErrorCoefficients[1022];

/// The bar and space pattern of every codeword in clusters 0, 3 and 6 (929 each).
extern const std::uint16_t kCodewordPatterns[2787];

}  // namespace varnook::pdf417
