// A descriptor of the host that is closed on every way out of a scope,
// unless it is kept: an opening that fails half-way leaves nothing open.
#pragma once

#include <utility>

#include "console/channels/host.h"

namespace lexiphon {

class Descriptor {
 public:
  Descriptor(Host& host, int file) : host_(&host), file_(file) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  Descriptor(Descriptor&& other) noexcept
      : host_(other.host_), file_(std::exchange(other.file_, -1)) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    if (this != &other) {
      Replace(std::exchange(other.file_, -1));
      host_ = other.host_;
    }
    return *this;
  }
  ~Descriptor() {
    if (file_ >= 0) host_->Close(file_);
  }

  int get() const { return file_; }
  int Keep() { return std::exchange(file_, -1); }
  void Replace(int file) {
    if (file_ >= 0) host_->Close(file_);
    file_ = file;
  }

 private:
  Host* host_;
  int file_;
};

}  // namespace lexiphon
