// A Program over the headless console and the fake host, for driving any
// procedure in a test.
#pragma once

#include <memory>
#include <string>

#include "program.h"
#include "support/fake_host.h"
#include "support/headless.h"

namespace lexiphon::testing {

struct TestProgram {
  explicit TestProgram(std::string printerRedirection = "")
      : TestProgram(std::make_unique<HeadlessDevice>(), std::make_unique<FakeHost>(),
                    std::move(printerRedirection)) {}

  HeadlessDevice& keyboard;
  FakeHost& host;
  Program program;

 private:
  TestProgram(std::unique_ptr<HeadlessDevice> device, std::unique_ptr<FakeHost> fakeHost,
              std::string printerRedirection)
      : keyboard(*device),
        host(*fakeHost),
        program(std::move(device), std::move(fakeHost), std::move(printerRedirection)) {}
};

}  // namespace lexiphon::testing
