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
  // Whether the channel holds a file or device that the end of the program
  // must close.
  virtual bool IsOpen() const = 0;
  // Sends what the channel holds back and closes it; fails like any other
  // operation on the channel.
  virtual void Close() = 0;

 protected:
  ~OutputChannel() = default;
};

}  // namespace lexiphon
