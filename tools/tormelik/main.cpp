// TORMELIK, the file finder: started by the command interpreter with the launch tag.
#include "Finder.h"
#include "platform/host/ScreenToolMain.h"

int main(int argc, char** argv) {
  return platform::ScreenToolMain(argc, argv, "tormelik", "TORMELIK_HEADLESS", tormelik::FinderMain);
}
