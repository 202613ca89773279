/*
 * Feeds terminal bytes with made-up arrival times into a key decoder and checks which keys come
 * out and when. A table of byte strings is decoded twice, once in a single read and once byte by
 * byte, and both ways must give the same keys. The remaining tests set the times by hand, because
 * an Esc byte may be a key of its own or the start of a sequence, and only the gap to the next
 * byte tells which. No test sleeps: time is just the number passed to the decoder.
 */
#include "console/tty/key_decoder.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace lexiphon {

// GoogleTest finds this through the namespace of Key, so it has to stand outside the unnamed
// namespace; otherwise a failed comparison would not use it. The casts print numbers, where a
// byte-sized field would go out as a raw character.
void PrintTo(const Key& key, std::ostream* os) {
  *os << "Key{name " << static_cast<int>(key.name) << ", code " << static_cast<int>(key.code)
      << ", modifiers " << static_cast<int>(key.modifiers) << "}";
}

namespace {

using Keys = std::vector<Key>;

constexpr Key Named(KeyName name, std::uint8_t modifiers = 0) {
  return Key::Named(name, modifiers);
}
// A function key carries its number in the code field, so F5 is the name Function with code 5.
constexpr Key F(int number, std::uint8_t modifiers = 0) {
  return Key{KeyName::Function, static_cast<std::uint8_t>(number), modifiers};
}
constexpr Key Ch(unsigned char c) { return Key::Char(c); }

// Every key the decoder gives once the bytes have settled (all read at one
// moment, then nothing more for a long time).
Keys Drain(KeyDecoder& decoder, double now) {
  // Next gives one key per call and nothing when no key is ready, which also happens while an Esc
  // or a partial sequence is still undecided. The moment passed in must therefore lie past the
  // escape delay if the whole input is to come out.
  Keys keys;
  while (auto key = decoder.Next(now)) keys.push_back(*key);
  return keys;
}

Keys DecodeAtOnce(std::string_view bytes) {
  KeyDecoder decoder;
  // All bytes arrive at 0 and are drained at 1 second, far past the local delay of about 30 ms, so
  // even a trailing Esc is decided.
  decoder.Feed(bytes, 0.0);
  return Drain(decoder, 1.0);
}

// The same bytes, arriving one read per byte within the same burst.
Keys DecodeByteByByte(std::string_view bytes) {
  KeyDecoder decoder;
  Keys keys;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // One millisecond between bytes stays well inside the escape delay. Asking for keys after each
    // byte shows that an unfinished sequence is held back and not given out in pieces.
    decoder.Feed(bytes.substr(i, 1), 0.001 * static_cast<double>(i));
    while (auto key = decoder.Next(0.001 * static_cast<double>(i))) keys.push_back(*key);
  }
  // Collects what was still waiting for more bytes, such as the lone Esc and bracket of the Alt+[
  // case.
  for (Key key : Drain(decoder, 1.0)) keys.push_back(key);
  return keys;
}

struct Case {
  const char* what;
  // A view carries its length, so a case can hold a zero byte: Ctrl+Space is one byte of value 0,
  // which a plain literal would take for its end.
  std::string_view bytes;
  Keys keys;
};

// Typed characters are expected as single bytes of the screen's character set, so e acute comes
// out as 130. The modifier parameter is one more than a sum of bits: 1 Shift, 2 Alt, 4 Ctrl, 8
// Meta. Thus 5 is Ctrl alone, 8 is 1 + 2 + 4, all three, and 9 is Meta, reported as Alt. Some
// literals are split in two because a hex escape takes in every hex digit that follows: without
// the split, the letter after \xac would become part of the escape.
const Case kCases[] = {
    // Keys with a character.
    {"letters and digits", "aZ5", {Ch('a'), Ch('Z'), Ch('5')}},
    {"Enter is CR", "\r", {Ch(13)}},
    {"LF is Ctrl+J", "\n", {Ch(10)}},
    {"Tab", "\t", {Ch(9)}},
    {"Backspace as DEL", "\x7f", {Ch(8)}},
    {"Backspace as BS", "\b", {Ch(8)}},
    {"Ctrl+C is only a key", "\x03", {Ch(3)}},
    {"Ctrl+Z, Ctrl+S, Ctrl+Q", "\x1a\x13\x11", {Ch(26), Ch(19), Ch(17)}},
    {"Ctrl+Space", std::string_view("\0", 1), {Named(KeyName::Unnamed, kCtrl)}},
    {"a burst of digits",
     "5551234",
     {Ch('5'), Ch('5'), Ch('5'), Ch('1'), Ch('2'), Ch('3'), Ch('4')}},
    // Arrows and editing keys, CSI and SS3 forms.
    {"arrows, normal mode",
     "\x1b[A\x1b[B\x1b[C\x1b[D",
     {Named(KeyName::Up), Named(KeyName::Down), Named(KeyName::Right), Named(KeyName::Left)}},
    {"arrows, application mode",
     "\x1bOA\x1bOB\x1bOC\x1bOD",
     {Named(KeyName::Up), Named(KeyName::Down), Named(KeyName::Right), Named(KeyName::Left)}},
    {"Home and End, xterm",
     "\x1b[H\x1b[F\x1bOH\x1bOF",
     {Named(KeyName::Home), Named(KeyName::End), Named(KeyName::Home), Named(KeyName::End)}},
    {"Home and End, VT220 and Linux",
     "\x1b[1~\x1b[4~",
     {Named(KeyName::Home), Named(KeyName::End)}},
    {"Home and End, rxvt", "\x1b[7~\x1b[8~", {Named(KeyName::Home), Named(KeyName::End)}},
    {"Insert, Delete, Page Up, Page Down",
     "\x1b[2~\x1b[3~\x1b[5~\x1b[6~",
     {Named(KeyName::Insert), Named(KeyName::Delete), Named(KeyName::PageUp),
      Named(KeyName::PageDown)}},
    {"Shift+Tab", "\x1b[Z", {Named(KeyName::ShiftTab)}},
    // st without keypad transmit mode.
    {"st Delete", "\x1b[P", {Named(KeyName::Delete)}},
    {"st Insert", "\x1b[4h", {Named(KeyName::Insert)}},
    {"st Home and End", "\x1b[H\x1b[4~", {Named(KeyName::Home), Named(KeyName::End)}},
    {"st Shift+Insert and Ctrl+Insert",
     "\x1b[4l\x1b[L",
     {Named(KeyName::Insert, kShift), Named(KeyName::Insert, kCtrl)}},
    {"st Ctrl+Delete and Shift+Delete",
     "\x1b[M\x1b[2K",
     {Named(KeyName::Delete, kCtrl), Named(KeyName::Delete, kShift)}},
    {"st Shift+Home, Ctrl+End and Shift+End",
     "\x1b[2J\x1b[J\x1b[K",
     {Named(KeyName::Home, kShift), Named(KeyName::End, kCtrl), Named(KeyName::End, kShift)}},
    // Function keys.
    {"F1 to F4, SS3", "\x1bOP\x1bOQ\x1bOR\x1bOS", {F(1), F(2), F(3), F(4)}},
    {"F1 to F5, VT220 and rxvt",
     "\x1b[11~\x1b[12~\x1b[13~\x1b[14~\x1b[15~",
     {F(1), F(2), F(3), F(4), F(5)}},
    {"F6 to F12",
     "\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~\x1b[23~\x1b[24~",
     {F(6), F(7), F(8), F(9), F(10), F(11), F(12)}},
    {"F1 to F5, Linux console",
     "\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E",
     {F(1), F(2), F(3), F(4), F(5)}},
    // The xterm modifier parameter.
    {"Ctrl+Left", "\x1b[1;5D", {Named(KeyName::Left, kCtrl)}},
    {"Shift+Up", "\x1b[1;2A", {Named(KeyName::Up, kShift)}},
    {"Alt+Right", "\x1b[1;3C", {Named(KeyName::Right, kAlt)}},
    {"Ctrl+Alt+Shift+Home", "\x1b[1;8H", {Named(KeyName::Home, kCtrl | kAlt | kShift)}},
    {"Meta counts as Alt", "\x1b[1;9B", {Named(KeyName::Down, kAlt)}},
    {"Ctrl+End", "\x1b[1;5F", {Named(KeyName::End, kCtrl)}},
    {"Ctrl+Delete", "\x1b[3;5~", {Named(KeyName::Delete, kCtrl)}},
    {"Shift+F1, xterm and st", "\x1b[1;2P", {F(1, kShift)}},
    {"Ctrl+F5", "\x1b[15;5~", {F(5, kCtrl)}},
    {"Ctrl+F1, old xterm SS3", "\x1bO5P", {F(1, kCtrl)}},
    // rxvt's own forms.
    {"rxvt Ctrl+arrows", "\x1bOa\x1bOd", {Named(KeyName::Up, kCtrl), Named(KeyName::Left, kCtrl)}},
    {"rxvt Shift+arrows",
     "\x1b[b\x1b[c",
     {Named(KeyName::Down, kShift), Named(KeyName::Right, kShift)}},
    {"rxvt Ctrl+Home", "\x1b[7^", {Named(KeyName::Home, kCtrl)}},
    {"rxvt Shift+Delete", "\x1b[3$", {Named(KeyName::Delete, kShift)}},
    {"rxvt Ctrl+Shift+F1", "\x1b[11@", {F(1, kCtrl | kShift)}},
    // Keypad in application mode.
    {"keypad Enter and digits", "\x1bOM\x1bOp\x1bOy\x1bOk", {Ch(13), Ch('0'), Ch('9'), Ch('+')}},
    // Kitty's and xterm's forms for characters with modifiers.
    {"kitty Ctrl+a", "\x1b[97;5u", {Ch(1)}},
    {"kitty Enter", "\x1b[13u", {Ch(13)}},
    {"kitty Shift+Tab", "\x1b[9;2u", {Named(KeyName::ShiftTab)}},
    {"kitty Alt+a", "\x1b[97;3u", {Named(KeyName::Unnamed, kAlt)}},
    {"modifyOtherKeys Shift+A", "\x1b[27;2;65~", {Ch('A')}},
    {"modifyOtherKeys Ctrl+Enter", "\x1b[27;5;13~", {Named(KeyName::Unnamed, kCtrl)}},
    // Keys the program has no name for, and bytes that are no key press.
    {"unknown ~ key", "\x1b[99~", {Named(KeyName::Unnamed)}},
    {"keypad 5", "\x1b[E", {Named(KeyName::Unnamed)}},
    {"unknown final with modifier", "\x1b[1;5Y", {Named(KeyName::Unnamed, kCtrl)}},
    {"focus reports are dropped", "\x1b[I\x1b[Ox", {Ch('x')}},
    {"answers to queries are dropped", "\x1b[?1;2cx", {Ch('x')}},
    // Alt with a key: Esc and the key in one burst.
    {"Alt+x", "\x1bx", {Named(KeyName::Unnamed, kAlt)}},
    {"Alt+Up, rxvt", "\x1b\x1b[A", {Named(KeyName::Up, kAlt)}},
    {"Alt+Esc", "\x1b\x1b", {Named(KeyName::Unnamed, kAlt)}},
    {"Alt+[ looks like a cut-off sequence", "\x1b[", {Named(KeyName::Unnamed, kAlt)}},
    {"Alt+e acute", "\x1b\xc3\xa9", {Named(KeyName::Unnamed, kAlt)}},
    // Typed UTF-8.
    {"e acute", "\xc3\xa9", {Ch(130)}},
    {"sharp s", "\xc3\x9f", {Ch(225)}},
    {"double horizontal line", "\xe2\x95\x90", {Ch(205)}},
    {"no-break space", "\xc2\xa0", {Ch(255)}},
    {"euro sign has no byte",
     "\xe2\x82\xac"
     "a",
     {Ch('a')}},
    {"emoji has no byte",
     "\xf0\x9f\x98\x80"
     "b",
     {Ch('b')}},
    {"control symbols are not typed keys", "\xe2\x99\xa5", {}},
    {"invalid bytes are dropped",
     "\xff\xc0\xaf\x80"
     "c",
     {Ch('c')}},
    {"a broken sequence keeps the next key", "\xe2\x95x", {Ch('x')}},
    {"surrogates are dropped",
     "\xed\xa0\x80"
     "d",
     {Ch('d')}},
    // Mixed bursts.
    {"keys around a sequence", "ab\x1b[Ac", {Ch('a'), Ch('b'), Named(KeyName::Up), Ch('c')}},
    {"a sequence broken off by another", "\x1b[1\x1b[B", {Named(KeyName::Down)}},
};

TEST(KeyDecoder, DecodesEachSequence) {
  // Each case gets a decoder of its own, so nothing left pending by one can reach the next.
  for (const Case& c : kCases) {
    EXPECT_EQ(DecodeAtOnce(c.bytes), c.keys) << c.what;
  }
}

TEST(KeyDecoder, SplitReadsWithinABurstDecodeAlike) {
  for (const Case& c : kCases) {
    EXPECT_EQ(DecodeByteByByte(c.bytes), c.keys) << c.what;
  }
}

TEST(KeyDecoder, LoneEscWaitsForTheEscapeDelay) {
  KeyDecoder decoder;
  decoder.Feed("\x1b", 10.0);
  EXPECT_EQ(decoder.Next(10.0), std::nullopt);
  // Exact equality of doubles works here because the deadline is expected to be the very same sum
  // of arrival time and delay.
  EXPECT_EQ(decoder.Deadline(), 10.0 + kLocalEscapeDelay);
  EXPECT_EQ(decoder.Next(10.029), std::nullopt);
  // The deadline itself already counts as over: nothing at 29 ms, the Esc at 30 ms.
  EXPECT_EQ(decoder.Next(10.030), Ch(27));
  EXPECT_EQ(decoder.Deadline(), std::nullopt);
}

// Each piece starts the delay anew. The last one comes 35 ms after the Esc, which would be too
// late, but only 25 ms after the piece before it.
TEST(KeyDecoder, SequenceSplitWithinTheDelayIsOneKey) {
  KeyDecoder decoder;
  decoder.Feed("\x1b", 0.0);
  decoder.Feed("[1;", 0.010);
  decoder.Feed("5C", 0.035);  // within the delay of the previous piece
  EXPECT_EQ(Drain(decoder, 1.0), (Keys{Named(KeyName::Right, kCtrl)}));
}

TEST(KeyDecoder, BytesAfterTheDelayAreKeysOfTheirOwn) {
  KeyDecoder decoder;
  decoder.Feed("\x1b", 0.0);
  // Nobody asks for a key between the two reads, so the decoder must notice the 50 ms gap from the
  // arrival times alone. The bracket and the A then count as typed characters, not as the Up key.
  decoder.Feed("[A", 0.050);
  EXPECT_EQ(Drain(decoder, 1.0), (Keys{Ch(27), Ch('['), Ch('A')}));
}

TEST(KeyDecoder, EscThenAKeyWithinTheDelayIsAlt) {
  KeyDecoder decoder;
  decoder.Feed("\x1b", 0.0);
  decoder.Feed("x", 0.020);
  // Alt with a character has no name of its own; the key comes out as Unnamed with the Alt bit,
  // and the x itself is not kept.
  EXPECT_EQ(Drain(decoder, 1.0), (Keys{Named(KeyName::Unnamed, kAlt)}));
}

// The same kind of gap that splits the bytes under the local delay must not do so here: at 50 ms
// the Esc is still pending, and at 80 ms the rest still joins it.
TEST(KeyDecoder, RemoteDelayWaitsLonger) {
  KeyDecoder decoder(kRemoteEscapeDelay);
  decoder.Feed("\x1b", 0.0);
  EXPECT_EQ(decoder.Next(0.050), std::nullopt);
  decoder.Feed("[B", 0.080);
  EXPECT_EQ(Drain(decoder, 1.0), (Keys{Named(KeyName::Down)}));
}

TEST(KeyDecoder, TwoEscPressesInTwoBurstsAreTwoEscKeys) {
  KeyDecoder decoder;
  decoder.Feed("\x1b", 0.0);
  // Taking the first Esc out before the second arrives keeps them apart; in one burst the same two
  // bytes mean Alt+Esc, as the table has it.
  EXPECT_EQ(decoder.Next(0.1), Ch(27));
  decoder.Feed("\x1b", 0.5);
  EXPECT_EQ(decoder.Next(0.6), Ch(27));
}

// Only the undecided tail waits. The letters before it are given at the very moment they arrive.
TEST(KeyDecoder, KeysBeforeAPendingEscComeAtOnce) {
  KeyDecoder decoder;
  decoder.Feed("ab\x1b", 0.0);
  EXPECT_EQ(decoder.Next(0.0), Ch('a'));
  EXPECT_EQ(decoder.Next(0.0), Ch('b'));
  EXPECT_EQ(decoder.Next(0.0), std::nullopt);
  EXPECT_EQ(decoder.Next(0.030), Ch(27));
}

TEST(KeyDecoder, EscKeptPendingDuringAPauseIsDecidedByArrivalTimes) {
  // An Esc typed during a pause and a letter typed a second later are two
  // keys, though both are read only when the pause is over.
  KeyDecoder decoder;
  decoder.Feed("\x1b", 1.0);
  decoder.Feed("q", 2.0);
  // If the time of reading counted, both bytes would look like one burst and come out as Alt with
  // a key.
  EXPECT_EQ(Drain(decoder, 5.0), (Keys{Ch(27), Ch('q')}));
}

TEST(KeyDecoder, EndOfBytesDecidesAtOnce) {
  KeyDecoder decoder;
  decoder.Feed("z\x1b", 0.0);
  // After this no byte can follow, so the Esc is settled at time 0 without waiting out the delay.
  decoder.EndOfBytes();
  EXPECT_EQ(Drain(decoder, 0.0), (Keys{Ch('z'), Ch(27)}));
}

// The three bytes E2 95 90 encode U+2550, the double horizontal line, which is byte 205 on the
// screen. Two of them alone give no key yet.
TEST(KeyDecoder, SplitUtf8WaitsForItsLastByte) {
  KeyDecoder decoder;
  decoder.Feed("\xe2\x95", 0.0);
  EXPECT_EQ(decoder.Next(0.0), std::nullopt);
  decoder.Feed("\x90", 0.001);
  EXPECT_EQ(decoder.Next(0.001), Ch(205));
}

TEST(KeyDecoder, EndlessSequenceIsDroppedAndDoesNotHoldTheKeys) {
  // If the decoder went on collecting the 40 digits, the x would be swallowed as the final byte of
  // the sequence. Only the last key is checked, so the test leaves open what becomes of the
  // digits.
  std::string noise = "\x1b[" + std::string(40, '1') + "x";
  EXPECT_EQ(DecodeAtOnce(noise).back(), Ch('x'));
}

TEST(KeyDecoder, ClearDropsKeysAndPendingBytes) {
  KeyDecoder decoder;
  decoder.Feed("abc\x1b[", 0.0);
  decoder.Clear();
  // No deadline means that the partial sequence is gone along with the finished keys. The d fed
  // afterwards shows that the decoder can still be used.
  EXPECT_EQ(decoder.Deadline(), std::nullopt);
  EXPECT_EQ(Drain(decoder, 1.0), Keys{});
  decoder.Feed("d", 2.0);
  EXPECT_EQ(Drain(decoder, 2.0), (Keys{Ch('d')}));
}

}  // namespace
}  // namespace lexiphon
