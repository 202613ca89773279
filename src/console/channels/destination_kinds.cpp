#include "console/channels/destination_kinds.h"

#include <linux/magic.h>
#include <linux/major.h>

#include <algorithm>
#include <array>

namespace lexiphon {
namespace {

constexpr std::uint32_t kNullMinor = 3;  // of the memory devices' driver
// USB printers take the first 16 minor numbers of the USB character major.
constexpr std::uint32_t kUsbPrinterMinors = 16;
// The virtual consoles take the first 64 minors of the terminal major; the
// serial ports come after them.
constexpr std::uint32_t kVirtualConsoles = 64;
// Of the auxiliary terminal major: /dev/tty and /dev/console (then /dev/ptmx).
constexpr std::uint32_t kOwnTerminalMinor = 0;
constexpr std::uint32_t kConsoleMinor = 1;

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

bool IsCharacterDevice(const FileStatus& status) {
  return status.kind == FileKind::CharacterDevice;
}

}  // namespace

bool IsKernelFileSystem(std::int64_t type) {
  const auto magic = static_cast<std::uint32_t>(type);
  return std::find(kKernelFileSystems.begin(), kKernelFileSystems.end(), magic) !=
         kKernelFileSystems.end();
}

bool IsTerminalFileSystem(std::int64_t type) {
  return static_cast<std::uint32_t>(type) == DEVPTS_SUPER_MAGIC;
}

bool IsSinkDevice(const FileStatus& device) {
  if (!IsCharacterDevice(device)) return false;
  if (device.deviceMajor == MEM_MAJOR) return device.deviceMinor == kNullMinor;
  if (device.deviceMajor == LP_MAJOR) return true;
  return device.deviceMajor == USB_CHAR_MAJOR && device.deviceMinor < kUsbPrinterMinors;
}

bool IsTerminalDevice(const FileStatus& device) {
  if (!IsCharacterDevice(device)) return false;
  const std::uint32_t major = device.deviceMajor;
  const std::uint32_t minor = device.deviceMinor;
  if (major == TTY_MAJOR) return minor < kVirtualConsoles;
  if (major == TTYAUX_MAJOR) return minor == kOwnTerminalMinor || minor == kConsoleMinor;
  // The pseudo-terminals' user sides, /dev/pts/N.
  return major >= UNIX98_PTY_SLAVE_MAJOR && major < UNIX98_PTY_SLAVE_MAJOR + UNIX98_PTY_MAJOR_COUNT;
}

}  // namespace lexiphon
