/*
 * Sorts a looked-at file by its kind alone; a kind without a case of its own is refused. The file
 * system it lies on is checked by the opening.
 */
#include "console/channels/list_file/list_destination.h"

#include "console/channels/destination_kinds.h"

namespace lexiphon {

ListDestination ClassifyListDestination(const FileStatus& status) {
  switch (status.kind) {
    case FileKind::Regular:
      return ListDestination::DiskFile;
    case FileKind::Fifo:
      return ListDestination::Stream;
    case FileKind::CharacterDevice:
      return IsSinkDevice(status) ? ListDestination::Stream : ListDestination::Refused;
    default:
      return ListDestination::Refused;
  }
}

}  // namespace lexiphon
