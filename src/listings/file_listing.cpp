#include "listings/file_listing.h"

#include <string>

#include "console/letter_case.h"
#include "console/line_entry.h"
#include "program.h"

namespace lexiphon {

const ListingPlaces kListFilePlaces{
    FailurePlace::ListFileHeaderFirstPart, FailurePlace::ListFileHeaderSecondPart,
    FailurePlace::ListFileHeaderEmptyLine, FailurePlace::ListFileWordFirstLetters,
    FailurePlace::ListFileWordLastLetters, FailurePlace::ListFileWordLineEnd,
};

void ClearMessageLine(Program& program) {
  Console& console = program.console;
  console.MoveCursor(13, 3);
  console.WriteLine(std::string(76, ' '));
  console.MoveCursor(13, 3);
}

void AskListFileName(Program& program) {
  Console& console = program.console;
  const std::string& number = program.dialedNumber.displayText;
  console.WriteText("Select a file name  (<Enter> = ");
  console.WriteText(number);
  console.WriteText(".LST):  ");
  program.listFileName = ReadLine(console);
  if (program.listFileName.empty()) program.listFileName = number + ".LST";
}

void WriteWritingMessage(Program& program) {
  Console& console = program.console;
  console.WriteText("Writing to ");
  console.WriteText(UpperCase(program.listFileName));
  console.WriteText(".  One minute, please . . .  ");
}

void ListToFile(Program& program) {
  Console& console = program.console;
  program.failure.activeRecovery = ActiveRecovery::Disk;
  ClearMessageLine(program);
  AskListFileName(program);
  ClearMessageLine(program);
  WriteWritingMessage(program);
  console.WriteLine("");
  // A slow disk or device may take a while: the message is seen meanwhile.
  console.Show();

  const ConsoleLayer layer = program.Layer();
  // A retried opening takes the name as it is then: the disk recovery screen
  // may have asked for a new one.
  RunOutputOperation(layer, FailurePlace::OpenListFile,
                     [&] { program.listFile.Open(program.listFileName); });
  // The list file by its own type: its texts are written inline.
  ListFileChannel channel(program.listFile, layer, kListFilePlaces);
  WriteListHeader(program, channel);
  int wordCounter = 0;
  EnumerateWords(program, channel, wordCounter);
  // The first ends the last line of words, the other two leave empty lines.
  for (int lineEnd = 0; lineEnd < 3; ++lineEnd) {
    channel.Run(FailurePlace::ListFileClosingLineEnd, [](ListFile& file) { file.WriteLine(""); });
  }
  RunOutputOperation(layer, FailurePlace::CloseListFile, [&] { program.listFile.Close(); });

  ClearMessageLine(program);
  console.WriteLine("Disk write completed.");
  console.WriteLine("");
}

}  // namespace lexiphon
