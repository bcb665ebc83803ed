/*
 * Each move changes the highlighted line, then Show snaps the first line shown to a multiple of
 * pageSize, which must not be zero.
 */
#include "ResultPages.h"

namespace tormelik {

void ResultPages::Show() { top = current - current % pageSize; }

void ResultPages::Up() {
  if (current > 0) --current;
  Show();
}

void ResultPages::Down() {
  if (current + 1 < count) ++current;
  Show();
}

void ResultPages::PageUp() {
  current = current >= pageSize ? current - pageSize : 0;
  Show();
}

void ResultPages::PageDown() {
  if (count == 0) return;
  // With 25 lines, 10 to a page, 18 moves to 24.
  current = current + pageSize < count ? current + pageSize : count - 1;
  Show();
}

void ResultPages::Home() {
  current = 0;
  Show();
}

void ResultPages::End() {
  current = count == 0 ? 0 : count - 1;
  Show();
}

}  // namespace tormelik
