#include "console/channels/list_file/list_destination.h"

#include <linux/magic.h>
#include <linux/major.h>

#include <algorithm>
#include <array>

namespace lexiphon {
namespace {

constexpr std::uint32_t kNullMinor = 3;  // of the memory devices' driver
// USB printers take the first 16 minor numbers of the USB character major.
constexpr std::uint32_t kUsbPrinterMinors = 16;

// Not in every version of <linux/magic.h>.
constexpr std::uint32_t kConfigFs = 0x62656570;
constexpr std::uint32_t kFuseControl = 0x65735543;
constexpr std::uint32_t kMessageQueues = 0x19800202;

constexpr std::array<std::uint32_t, 21> kKernelFileSystems = {
    PROC_SUPER_MAGIC,     SYSFS_MAGIC,
    DEBUGFS_MAGIC,        TRACEFS_MAGIC,
    SECURITYFS_MAGIC,     SELINUX_MAGIC,
    SMACK_MAGIC,          CGROUP_SUPER_MAGIC,
    CGROUP2_SUPER_MAGIC,  kConfigFs,
    BPF_FS_MAGIC,         PSTOREFS_MAGIC,
    EFIVARFS_MAGIC,       BINFMTFS_MAGIC,
    DEVPTS_SUPER_MAGIC,   kFuseControl,
    NSFS_MAGIC,           USBDEVICE_SUPER_MAGIC,
    RDTGROUP_SUPER_MAGIC, kMessageQueues,
    OPENPROM_SUPER_MAGIC,
};

bool IsSinkDevice(const FileStatus& device) {
  if (device.deviceMajor == MEM_MAJOR) return device.deviceMinor == kNullMinor;
  if (device.deviceMajor == LP_MAJOR) return true;
  return device.deviceMajor == USB_CHAR_MAJOR && device.deviceMinor < kUsbPrinterMinors;
}

}  // namespace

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

bool IsKernelFileSystem(std::int64_t type) {
  const auto magic = static_cast<std::uint32_t>(type);
  return std::find(kKernelFileSystems.begin(), kKernelFileSystems.end(), magic) !=
         kKernelFileSystems.end();
}

}  // namespace lexiphon
