/*
 * Builds the browser's four files once, in memory, and looks them up by path. The HTML is the
 * compiled-in text with its @...@ marks filled from the request defaults; the other three are
 * copied unchanged.
 */
#include "serve/page.h"

#include "serve/page_files.h"

namespace lexiphon {
namespace {

// The search goes on after the inserted value, so a value that held the mark itself would not be
// replaced without end.
void Replace(std::string& text, std::string_view mark, std::string_view value) {
  for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at)) {
    text.replace(at, mark.size(), value);
    at += value.size();
  }
}

// The page with its choices set to the server's defaults.
std::string IndexPage(const WordsRequest& defaults) {
  std::string page(page_files::kIndexHtml);
  Replace(page, "@DIAL@", defaults.dial == Dial::Classic ? "classic" : "modern");
  Replace(page, "@KEEP@", std::to_string(defaults.rules.keep));
  Replace(page, "@MAX@", std::to_string(defaults.most));
  Replace(page, "@NAMES@", defaults.rules.names ? "true" : "false");
  Replace(page, "@OFFENSIVE@", defaults.rules.offensive ? "true" : "false");
  return page;
}

}  // namespace

Page::Page(const WordsRequest& defaults)
    : files_{
          {"/", "text/html; charset=utf-8", IndexPage(defaults)},
          {"/lexiphon.css", "text/css; charset=utf-8", std::string(page_files::kStyle)},
          {"/lexiphon.js", "text/javascript; charset=utf-8", std::string(page_files::kScript)},
          {"/icon.svg", "image/svg+xml", std::string(page_files::kIcon)},
      } {}

// Paths match exactly, so a query must be cut off first. The pointer goes into files_ and lasts no
// longer than the Page.
const PageFile* Page::Find(std::string_view path) const {
  for (const PageFile& file : files_) {
    if (file.path == path) return &file;
  }
  return nullptr;
}

}  // namespace lexiphon
