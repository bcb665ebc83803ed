#include "shell/Startup.h"

#include <string>

#include "rt/Console.h"
#include "rt/RunTimeErrors.h"
#include "rt/Process.h"
#include "rt/TextFiles.h"
#include "ui/ColorSchemeSelect.h"
#include "shell/ErrorTrap.h"
#include "ui/LaunchTag.h"
#include "shell/MainMenu.h"
#include "ui/Configuration.h"
#include "ui/Mouse.h"

namespace shell {

namespace {

constexpr const char* kWrongLaunchText = "This module can only be used as part of quorvane ZOLT (TM) V5.1";
constexpr int kInvertingPointer = -2;
constexpr int kNotLaunchedStatus = 1;

void TellNotLaunched() {
  rt::Cls();
  rt::Locate(1, 1);
  rt::PrintLine(kWrongLaunchText);
}

void PrepareMouse() {
  ui::MouseReset(ui::MousePresent);
  ui::MouseSetTextPointer(kInvertingPointer, kInvertingPointer);
}

}  // namespace

int ModuleMain() {
  rt::SetErrorHandler(ErrorTrap);
  if (rt::CommandLine() != ui::LaunchTag) {
    TellNotLaunched();
    return kNotLaunchedStatus;
  }
  // Until CONFIG.IFO has been read the colour scheme stands, so that the error trap's
  // reports of a missing or broken file are readable (unset slots would be black on black).
  ui::SelectColorScheme();
  PrepareMouse();
  ui::ReadConfiguration();
  ui::SelectColorScheme();
  MainMenuLoop();
  return 0;
}

}  // namespace shell
