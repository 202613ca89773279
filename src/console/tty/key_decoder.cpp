#include "console/tty/key_decoder.h"

#include <cstdint>

#include "console/cp437.h"
#include "console/tty/key_sequences.h"
#include "console/utf8.h"

namespace lexiphon {
namespace {

constexpr std::uint8_t kEscape = 27;
// Longer than any key sequence; a longer run without a final byte is noise.
constexpr std::size_t kLongestSequence = 32;

// The outcome of decoding the bytes at the front of the buffer.
struct Step {
  enum Kind : std::uint8_t { Emit, Skip, NeedMore } kind;
  Key key;
  std::size_t length;
};

Step Emit(Key key, std::size_t length) { return Step{Step::Emit, key, length}; }
Step Skip(std::size_t length) { return Step{Step::Skip, Key{}, length}; }
Step NeedMore() { return Step{Step::NeedMore, Key{}, 0}; }

Step FromOptional(std::optional<Key> key, std::size_t length) {
  return key ? Emit(*key, length) : Skip(length);
}

Step DecodeStep(std::string_view bytes, bool burstOver);

// A sequence that was cut off: ESC and one byte is Alt with that key (Alt+[
// and Alt+O look like the start of a sequence); anything longer is a key
// that cannot be named.
Step CutOff(std::string_view bytes, bool burstOver) {
  if (!burstOver) return NeedMore();
  std::uint8_t modifiers = bytes.size() == 2 ? kAlt : 0;
  return Emit(Key::Named(KeyName::Unnamed, modifiers), bytes.size());
}

Step DecodeCsi(std::string_view bytes, bool burstOver) {
  // bytes: ESC [ ...
  if (bytes.size() < 3) return CutOff(bytes, burstOver);
  if (bytes[2] == '[') {  // the Linux console's F1 to F5
    if (bytes.size() < 4) return CutOff(bytes, burstOver);
    return Emit(LinuxConsoleKey(bytes[3]), 4);
  }
  std::size_t i = 2;
  while (i < bytes.size() && i < kLongestSequence) {
    auto c = static_cast<std::uint8_t>(bytes[i]);
    // rxvt ends Shift+key with $, which is an intermediate byte elsewhere.
    bool final = (c >= 0x40 && c <= 0x7E) || c == '$';
    if (final) return FromOptional(CsiKey(bytes.substr(2, i - 2), bytes[i]), i + 1);
    if (c < 0x20 || c > 0x7E) return Skip(i);  // broken off by another key
    ++i;
  }
  if (i >= kLongestSequence) return Skip(i);
  return CutOff(bytes, burstOver);
}

Step DecodeSs3(std::string_view bytes, bool burstOver) {
  // bytes: ESC O [digits ;] final
  std::size_t i = 2;
  while (i < bytes.size() && ((bytes[i] >= '0' && bytes[i] <= '9') || bytes[i] == ';')) ++i;
  if (i >= bytes.size()) return CutOff(bytes, burstOver);
  auto c = static_cast<std::uint8_t>(bytes[i]);
  if (c < 0x40 || c > 0x7E) return Skip(i);
  return FromOptional(Ss3Key(bytes.substr(2, i - 2), bytes[i]), i + 1);
}

// ESC before another key in the same burst: Alt with that key. Keys without
// a character keep their name; all others become a key without a character.
Step DecodeAlt(std::string_view bytes, bool burstOver) {
  Step inner = DecodeStep(bytes.substr(1), burstOver);
  if (inner.kind == Step::NeedMore) return inner;
  Key key = Key::Named(KeyName::Unnamed, kAlt);
  if (inner.kind == Step::Emit && inner.key.name != KeyName::Character) {
    key = inner.key;
    key.modifiers |= kAlt;
  }
  return Emit(key, inner.length + 1);
}

Step DecodeEscape(std::string_view bytes, bool burstOver) {
  if (bytes.size() == 1) return burstOver ? Emit(Key::Char(kEscape), 1) : NeedMore();
  if (bytes[1] == '[') return DecodeCsi(bytes, burstOver);
  if (bytes[1] == 'O') return DecodeSs3(bytes, burstOver);
  return DecodeAlt(bytes, burstOver);
}

// A typed character beyond ASCII, as the code page 437 byte that shows it;
// a character that code page 437 lacks is dropped, and so is a byte that
// starts no character.
Step DecodeTypedCharacter(std::string_view bytes, bool burstOver) {
  const Utf8Step step = DecodeUtf8(bytes);
  if (step.result == Utf8Result::Invalid) return Skip(1);
  if (step.result == Utf8Result::Incomplete) return burstOver ? Skip(bytes.size()) : NeedMore();
  std::optional<std::uint8_t> byte = UnicodeToCp437(step.character);
  return byte ? Emit(Key::Char(*byte), step.length) : Skip(step.length);
}

Key SingleByteKey(std::uint8_t c) {
  if (c == 127 || c == 8) return Key::Char(8);  // Backspace, whichever the terminal sends
  if (c == 0) return Key::Named(KeyName::Unnamed, kCtrl);  // Ctrl+Space, Ctrl+@
  return Key::Char(c);
}

Step DecodeStep(std::string_view bytes, bool burstOver) {
  auto c = static_cast<std::uint8_t>(bytes[0]);
  if (c == kEscape) return DecodeEscape(bytes, burstOver);
  if (c >= 0x80) return DecodeTypedCharacter(bytes, burstOver);
  return Emit(SingleByteKey(c), 1);
}

}  // namespace

void KeyDecoder::Feed(std::string_view bytes, double now) {
  if (bytes.empty()) return;
  DecideIfDue(now);
  pending_.append(bytes);
  lastArrival_ = now;
  Decode(false);
}

void KeyDecoder::EndOfBytes() { Decode(true); }

std::optional<Key> KeyDecoder::Next(double now) {
  DecideIfDue(now);
  if (keys_.empty()) return std::nullopt;
  Key key = keys_.front();
  keys_.pop_front();
  return key;
}

std::optional<double> KeyDecoder::Deadline() const {
  if (pending_.empty()) return std::nullopt;
  return lastArrival_ + escapeDelay_;
}

void KeyDecoder::Clear() {
  pending_.clear();
  keys_.clear();
}

void KeyDecoder::DecideIfDue(double now) {
  // Compared with the deadline as Deadline() gives it, so that a wait that
  // ends at the deadline always finds the sequence decided.
  if (!pending_.empty() && now >= lastArrival_ + escapeDelay_) Decode(true);
}

void KeyDecoder::Decode(bool burstOver) {
  std::size_t start = 0;
  while (start < pending_.size()) {
    Step step = DecodeStep(std::string_view(pending_).substr(start), burstOver);
    if (step.kind == Step::NeedMore) break;
    if (step.kind == Step::Emit) keys_.push_back(step.key);
    start += step.length;
  }
  pending_.erase(0, start);
}

}  // namespace lexiphon
