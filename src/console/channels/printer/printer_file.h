// The printer redirected to a regular file (LEXIPHON_LPT1=/home/me/out.prn):
// printing to a file. Each printout opens the file at its first byte, under
// an exclusive lock like a list file's, and appends to it; at its end the
// bytes are synced and the file is closed. So two programs never interleave
// their printouts in one file, nor a printout with a listing, and a file
// deleted or moved between two printouts is made anew by the next one.
//
// The failures are the printer's: a lock held by another program is a
// printer that is not ready (24), and the retry tries again; a full disk is
// a printer out of paper (27); a disk that fails is a device fault (25); a
// file that cannot be opened or created is a printer that is not there
// (68). As on any printer, bytes that went out before a failure stay, and a
// retried operation sends them again.
#pragma once

#include <cstdint>
#include <string>

#include "console/channels/host.h"
#include "console/channels/printer/printer_destination.h"

namespace lexiphon {

class PrinterFile final : public PrinterDestination {
 public:
  PrinterFile(Host& host, std::string path) : host_(host), path_(std::move(path)) {}
  PrinterFile(const PrinterFile&) = delete;
  PrinterFile& operator=(const PrinterFile&) = delete;
  ~PrinterFile() override;

  void Send(char byte) override;
  // Syncs the printout, and a new file's directory, then closes the file.
  void EndPrintout() override;
  bool IsOpen() const override { return file_ >= 0; }
  // At the end of the program: what was printed goes to the disk.
  void Close() override { EndPrintout(); }

 private:
  void Open();
  void Store(std::int64_t offset, const std::string& bytes);
  void Release();

  Host& host_;
  std::string path_;
  int file_ = -1;
  // The directory's handle, kept when the printout created the file.
  int createdIn_ = -1;
  // Where the printout began, and every byte of it: a sync that fails may
  // have lost any of them, and the retried end writes them all again.
  std::int64_t start_ = 0;
  std::string printout_;
  bool storeAgain_ = false;
};

}  // namespace lexiphon
