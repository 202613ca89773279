#include "console/line_entry.h"

#include <algorithm>
#include <cstdint>

#include "console/console.h"
#include "console/key.h"

namespace lexiphon {
namespace {

// What a key does to the entry.
enum class Edit : std::uint8_t {
  Type,
  Enter,
  Backspace,
  Delete,
  EraseAll,
  EraseToEnd,
  Left,
  Right,
  Home,
  End,
  WordLeft,
  WordRight,
  SwitchInsert,
  InsertOff,
  Tab,
  Break,
  Ignore,
  Refuse,
};

// The entry while it is typed, and the cell of its first character.
struct Entry {
  Console& console;
  std::string text;
  std::size_t point = 0;  // the insertion point: 0 to the length of the text
  bool insertMode = false;
  int startRow = 1;  // moves up whenever the entry scrolls the text area
  int startColumn = 1;
};

constexpr std::size_t kTabWidth = 8;

struct ControlKey {
  std::uint8_t code;
  Edit edit;
};

// Ctrl with a letter arrives as its code. These codes edit; the others are
// entered as characters and shown as their symbols.
constexpr ControlKey kControlKeys[] = {
    {0, Edit::Refuse},         // Ctrl+@ gives no character of its own
    {2, Edit::WordLeft},       // Ctrl+B
    {3, Edit::Break},          // Ctrl+C
    {5, Edit::EraseToEnd},     // Ctrl+E
    {6, Edit::WordRight},      // Ctrl+F
    {7, Edit::Refuse},         // Ctrl+G
    {8, Edit::Backspace},      // Backspace, Ctrl+H
    {9, Edit::Tab},            // Tab, Ctrl+I
    {10, Edit::InsertOff},     // Ctrl+J
    {11, Edit::Home},          // Ctrl+K
    {12, Edit::Refuse},        // Ctrl+L
    {13, Edit::Enter},         // Enter, Ctrl+M
    {14, Edit::End},           // Ctrl+N
    {18, Edit::SwitchInsert},  // Ctrl+R
    {20, Edit::Ignore},        // Ctrl+T: there are no function-key labels to show
    {21, Edit::EraseAll},      // Ctrl+U
    {27, Edit::EraseAll},      // Esc, Ctrl+[
};

Edit ControlEdit(std::uint8_t code) {
  for (const ControlKey& key : kControlKeys) {
    if (key.code == code) return key.edit;
  }
  return Edit::Type;
}

// Shift alone leaves the cursor keys what they are, as on the PC keyboard;
// with Ctrl a few of them have a second meaning, and with Alt none.
Edit NamedEdit(Key key) {
  const bool plain = (key.modifiers & ~kShift) == 0;
  const bool ctrl = (key.modifiers & ~kShift) == kCtrl;
  switch (key.name) {
    case KeyName::Left:
      return plain ? Edit::Left : ctrl ? Edit::WordLeft : Edit::Refuse;
    case KeyName::Right:
      return plain ? Edit::Right : ctrl ? Edit::WordRight : Edit::Refuse;
    case KeyName::End:
      return plain ? Edit::End : ctrl ? Edit::EraseToEnd : Edit::Refuse;
    case KeyName::Home:
      return plain ? Edit::Home : Edit::Refuse;
    case KeyName::Delete:
      return plain ? Edit::Delete : Edit::Refuse;
    case KeyName::Insert:
      return plain ? Edit::SwitchInsert : Edit::Refuse;
    case KeyName::Function:
      return key.modifiers == 0 ? Edit::Ignore : Edit::Refuse;
    default:
      return Edit::Refuse;
  }
}

Edit EditOf(Key key) {
  if (key.name != KeyName::Character) return NamedEdit(key);
  if ((key.modifiers & kAlt) != 0) return Edit::Refuse;
  return ControlEdit(key.code);
}

bool IsWordCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

std::size_t WordLeftOf(const std::string& text, std::size_t point) {
  while (point > 0 && !IsWordCharacter(text[point - 1])) --point;
  while (point > 0 && IsWordCharacter(text[point - 1])) --point;
  return point;
}

std::size_t WordRightOf(const std::string& text, std::size_t point) {
  while (point < text.size() && IsWordCharacter(text[point])) ++point;
  while (point < text.size() && !IsWordCharacter(text[point])) ++point;
  return point;
}

// Moves the cursor onto the cell of an entry position, to draw it there. A
// cell below the text area scrolls it up first, and the entry's start moves
// up with it.
void MoveToCell(Entry& entry, std::size_t position) {
  Screen& screen = entry.console.screen();
  const int offset = entry.startColumn - 1 + static_cast<int>(position);
  while (entry.startRow + offset / kScreenColumns > kTextAreaRows) {
    screen.MoveCursor(kTextAreaRows, 1);
    screen.LineEnd();
    --entry.startRow;
  }
  screen.MoveCursor(entry.startRow + offset / kScreenColumns, offset % kScreenColumns + 1);
}

struct Place {
  int row;
  int column;  // 81: past the end of the row
};

// Where the insertion point stands. Behind a last character in column 80 it
// has no cell of its own: like the cursor after any write that ends there,
// it stands past the end of that row, and the entry reaches the next row
// (and may scroll the text area) only with a character of its own.
Place InsertionPlace(const Entry& entry) {
  const int offset = entry.startColumn - 1 + static_cast<int>(entry.point);
  const bool pastRowEnd =
      entry.point > 0 && entry.point == entry.text.size() && offset % kScreenColumns == 0;
  if (pastRowEnd) return {entry.startRow + offset / kScreenColumns - 1, kScreenColumns + 1};
  return {entry.startRow + offset / kScreenColumns, offset % kScreenColumns + 1};
}

// Past the end of a row the cursor is shown in column 80, on the last
// character, where a terminal leaves it after writing into that column.
void ShowInsertionPoint(Entry& entry) {
  const Place place = InsertionPlace(entry);
  entry.console.screen().MoveCursor(place.row, std::min(place.column, kScreenColumns));
}

// Echoes the entry from a changed position to its end, and blanks the cells
// up to the length it covered before, which it no longer covers.
void Redraw(Entry& entry, std::size_t from, std::size_t coveredLength) {
  const std::size_t end = std::max(entry.text.size(), coveredLength);
  for (std::size_t position = from; position < end; ++position) {
    MoveToCell(entry, position);
    const char c = position < entry.text.size() ? entry.text[position] : ' ';
    entry.console.screen().PutCharacter(static_cast<std::uint8_t>(c));
  }
}

// Enters one character at the insertion point; false when the entry is full.
bool EnterCharacter(Entry& entry, std::uint8_t character) {
  const std::size_t length = entry.text.size();
  if (entry.insertMode || entry.point == length) {
    if (length >= kLongestEntry) return false;
    entry.text.insert(entry.point, 1, static_cast<char>(character));
  } else {
    entry.text[entry.point] = static_cast<char>(character);
  }
  Redraw(entry, entry.point, length);
  ++entry.point;
  return true;
}

void TypeCharacter(Entry& entry, std::uint8_t character) {
  if (!EnterCharacter(entry, character)) entry.console.Beep();
}

// Blanks up to the next tab stop of the entry, as typed blanks: the ones that
// still fit are entered, the first that does not is refused.
void TypeTab(Entry& entry) {
  const std::size_t blanks = kTabWidth - entry.point % kTabWidth;
  for (std::size_t i = 0; i < blanks; ++i) {
    if (!EnterCharacter(entry, ' ')) {
      entry.console.Beep();
      return;
    }
  }
}

void EraseAt(Entry& entry, std::size_t position) {
  const std::size_t length = entry.text.size();
  entry.text.erase(position, 1);
  Redraw(entry, position, length);
}

void EraseFrom(Entry& entry, std::size_t position) {
  const std::size_t length = entry.text.size();
  entry.text.resize(position);
  Redraw(entry, position, length);
}

void Backspace(Entry& entry) {
  if (entry.text.empty()) return;
  // At the start there is nothing before the insertion point: the character
  // at it goes instead.
  if (entry.point == 0) return EraseAt(entry, 0);
  --entry.point;
  EraseAt(entry, entry.point);
}

// At the end of the entry Right stands for the space bar.
void MoveRight(Entry& entry) {
  if (entry.point < entry.text.size()) {
    entry.insertMode = false;
    ++entry.point;
  } else if (entry.text.size() >= kLongestEntry) {
    entry.console.Beep();
  } else {
    entry.insertMode = false;
    EnterCharacter(entry, ' ');
  }
}

std::size_t Destination(const Entry& entry, Edit move) {
  switch (move) {
    case Edit::Left:
      return entry.point > 0 ? entry.point - 1 : 0;
    case Edit::Home:
      return 0;
    case Edit::End:
      return entry.text.size();
    case Edit::WordLeft:
      return WordLeftOf(entry.text, entry.point);
    case Edit::WordRight:
      return WordRightOf(entry.text, entry.point);
    default:
      return entry.point;
  }
}

[[noreturn]] void WriteBreak(Entry& entry) {
  MoveToCell(entry, entry.text.size());
  entry.console.WriteText("*Break*");
  throw BreakRequested{};
}

// Handles one key; true when it ends the entry.
bool HandleKey(Entry& entry, Key key) {
  const Edit edit = EditOf(key);
  switch (edit) {
    case Edit::Enter:
      return true;
    case Edit::Type:
      TypeCharacter(entry, key.code);
      break;
    case Edit::Tab:
      TypeTab(entry);
      break;
    case Edit::Backspace:
      Backspace(entry);
      break;
    case Edit::Delete:
      if (entry.point < entry.text.size()) EraseAt(entry, entry.point);
      break;
    case Edit::EraseAll:
      entry.insertMode = false;
      entry.point = 0;
      EraseFrom(entry, 0);
      break;
    case Edit::EraseToEnd:
      entry.insertMode = false;
      EraseFrom(entry, entry.point);
      break;
    case Edit::Right:
      MoveRight(entry);
      break;
    case Edit::Left:
    case Edit::Home:
    case Edit::End:
    case Edit::WordLeft:
    case Edit::WordRight:
      entry.insertMode = false;
      entry.point = Destination(entry, edit);
      break;
    case Edit::SwitchInsert:
      entry.insertMode = !entry.insertMode;
      break;
    case Edit::InsertOff:
      entry.insertMode = false;
      break;
    case Edit::Break:
      WriteBreak(entry);
    case Edit::Ignore:
      break;
    case Edit::Refuse:
      entry.console.Beep();
      break;
  }
  return false;
}

// One entry from the cursor up to Enter; the cursor then stands in column 1
// of the row below the insertion point.
std::string ReadEntry(Console& console) {
  Screen& screen = console.screen();
  // Past the end of a row the first character would go to the next row.
  if (screen.Column() > kScreenColumns) screen.LineEnd();
  Entry entry{console, {}, 0, false, screen.Row(), screen.Column()};
  for (;;) {
    ShowInsertionPoint(entry);
    const CursorShape shape = entry.insertMode ? CursorShape::HalfBlock : CursorShape::Underline;
    if (HandleKey(entry, console.WaitKey(shape))) break;
  }
  // The line end counts from the insertion point's own row, not from where
  // its cursor was shown.
  screen.MoveCursor(InsertionPlace(entry).row, 1);
  screen.LineEnd();
  return std::move(entry.text);
}

}  // namespace

std::optional<std::string> EntryValue(std::string_view entry) {
  const std::size_t start = entry.find_first_not_of(' ');
  if (start == std::string_view::npos) return std::string();
  if (entry[start] == '"') {
    const std::size_t close = entry.find('"', start + 1);
    if (close == std::string_view::npos) return std::string(entry.substr(start + 1));
    if (entry.find_first_not_of(' ', close + 1) != std::string_view::npos) return std::nullopt;
    return std::string(entry.substr(start + 1, close - start - 1));
  }
  if (entry.find(',', start) != std::string_view::npos) return std::nullopt;
  const std::size_t last = entry.find_last_not_of(' ');
  return std::string(entry.substr(start, last - start + 1));
}

std::string ReadLine(Console& console) {
  for (;;) {
    std::optional<std::string> value = EntryValue(ReadEntry(console));
    if (value) return std::move(*value);
    // One more line end, so that the row below the entry keeps what it held.
    console.WriteLine("");
    console.WriteLine("Redo from start");
  }
}

}  // namespace lexiphon
