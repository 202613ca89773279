// A channel whose operations can fail: the list file and the printer.
#pragma once

#include "console/text_channel.h"

namespace lexiphon {

class OutputChannel : public TextChannel {
 public:
  // Called at the start of every attempt of an output operation. A channel
  // that can take back what a failed attempt had written, so that its retry
  // writes it exactly once, notes here where the operation began.
  virtual void BeginOperation() {}

 protected:
  ~OutputChannel() = default;
};

}  // namespace lexiphon
