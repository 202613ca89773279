// Terminal bytes to keys. The decoder is pure: the bytes and the time at
// which they arrived go in, keys come out; it never reads a descriptor or a
// clock, so its timing rules are tested without sleeping.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "console/key.h"

namespace lexiphon {

// How long an Esc waits for the rest of a sequence before it counts as the
// Esc key alone. Over a network a sequence may arrive in pieces.
constexpr double kLocalEscapeDelay = 0.030;
constexpr double kRemoteEscapeDelay = 0.100;

class KeyDecoder {
 public:
  explicit KeyDecoder(double escapeDelay = kLocalEscapeDelay) : escapeDelay_(escapeDelay) {}

  // Bytes that arrived at the time `now` (seconds; never decreasing).
  void Feed(std::string_view bytes, double now);
  // No byte will ever follow: what is pending is decided as it stands.
  void EndOfBytes();
  // The next complete key at the time `now`, oldest first.
  std::optional<Key> Next(double now);
  // The time at which a pending partial sequence will be decided.
  std::optional<double> Deadline() const;
  // The number of decoded keys not yet taken.
  std::size_t Buffered() const { return keys_.size(); }
  // Drops every decoded key and every pending byte.
  void Clear();

 private:
  void Decode(bool burstOver);
  void DecideIfDue(double now);

  double escapeDelay_;
  double lastArrival_ = 0.0;
  std::string pending_;
  std::deque<Key> keys_;
};

}  // namespace lexiphon
