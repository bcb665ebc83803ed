#pragma once
// Moving through the list of matches a page at a time: the highlighted line and the first
// line shown, kept so that the highlight is always on the page.

#include <cstddef>

namespace tormelik {

struct ResultPages {
  std::size_t count = 0;     // lines in the list
  std::size_t pageSize = 1;  // lines on a page
  std::size_t top = 0;       // first line shown
  std::size_t current = 0;   // highlighted line

  void Up();
  void Down();
  void PageUp();
  void PageDown();
  void Home();
  void End();
  std::size_t Page() const { return top / pageSize + 1; }  // 1-based
  std::size_t Pages() const { return count == 0 ? 1 : (count + pageSize - 1) / pageSize; }

 private:
  void Show();  // the page that holds current
};

}  // namespace tormelik
