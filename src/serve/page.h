// The page that `lexiphon serve` gives a browser: one HTML file with its
// style sheet, script and icon, compiled into the program from the files
// of src/serve/page/, so that it needs nothing from outside and works
// offline.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/answers.h"

namespace lexiphon {

struct PageFile {
  std::string_view path;  // as requested: "/", "/lexiphon.js" ...
  std::string_view contentType;
  std::string body;
};

class Page {
 public:
  // The page's choices start at the server's defaults.
  explicit Page(const WordsRequest& defaults);
  const PageFile* Find(std::string_view path) const;

 private:
  std::vector<PageFile> files_;
};

}  // namespace lexiphon
