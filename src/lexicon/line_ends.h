// The lines of a text, found many bytes at a time: a dictionary has some
// hundred thousand lines of a few letters each, so what costs is finding
// where each ends, not looking at it.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace lexiphon {

namespace line_ends {

// A bit for every byte of the 64 at `at` that is a line end, the first byte
// lowest.
inline std::uint64_t Of64(const char* at) {
#if defined(__SSE2__)
  const __m128i newline = _mm_set1_epi8('\n');
  std::uint64_t ends = 0;
  for (int part = 0; part < 4; ++part) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16 * part));
    const auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, newline)));
    ends |= static_cast<std::uint64_t>(mask) << (16 * part);
  }
  return ends;
#else
  // Eight bytes at a time: the high bit of each that is '\n', gathered.
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  constexpr std::uint64_t kLowSeven = 0x7F7F7F7F7F7F7F7FULL;
  std::uint64_t ends = 0;
  for (int part = 0; part < 8; ++part) {
    std::uint64_t bytes;
    std::memcpy(&bytes, at + 8 * part, sizeof bytes);
    if constexpr (std::endian::native == std::endian::big) bytes = __builtin_bswap64(bytes);
    const std::uint64_t zeroes = bytes ^ (kOnes * '\n');
    std::uint64_t high = ~(((zeroes & kLowSeven) + kLowSeven) | zeroes | kLowSeven);
    for (int byte = 0; high != 0; high >>= 8, ++byte) {
      if (high & 0x80) ends |= std::uint64_t{1} << (8 * part + byte);
    }
  }
  return ends;
#endif
}

}  // namespace line_ends

// Calls line(start, length) for each line of the text, without its '\n';
// the last needs none.
template <class Line>
void ForEachLine(std::string_view text, Line&& line) {
  const char* const base = text.data();
  std::size_t start = 0, at = 0;
  for (; at + 64 <= text.size(); at += 64) {
    for (std::uint64_t ends = line_ends::Of64(base + at); ends != 0; ends &= ends - 1) {
      const std::size_t end = at + static_cast<std::size_t>(std::countr_zero(ends));
      line(base + start, end - start);
      start = end + 1;
    }
  }
  for (; at < text.size(); ++at) {
    if (base[at] != '\n') continue;
    line(base + start, at - start);
    start = at + 1;
  }
  if (start < text.size()) line(base + start, text.size() - start);
}

}  // namespace lexiphon
