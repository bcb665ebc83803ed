#include "shell/Startup.h"

#include <string>

#include "rt/Console.h"
#include "rt/RunTimeErrors.h"
#include "rt/Process.h"
#include "rt/TextFiles.h"
#include "shell/ColorSchemeSelect.h"
#include "shell/ErrorTrap.h"
#include "shell/LaunchTag.h"
#include "shell/MainMenu.h"
#include "ui/Configuration.h"
#include "ui/Mouse.h"

namespace shell {

namespace {

constexpr int kConfigChannel = 1;
constexpr const char* kConfigFile = "CONFIG.IFO";
constexpr const char* kWrongLaunchText = "This module can only be used as part of quorvane ZOLT (TM) V5.1";
constexpr int kInvertingPointer = -2;
constexpr int kNotLaunchedStatus = 1;

std::string ReadConfigItem() {
  std::string item;
  if (!rt::ReadItem(kConfigChannel, item)) item.clear();
  return item;
}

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

void ReadConfiguration() {
  rt::OpenText(kConfigChannel, kConfigFile, rt::FileMode::kInput);
  ui::HomeDrive = ReadConfigItem();
  ui::HomeDir = ReadConfigItem();
  ui::ScreenMode = ReadConfigItem();
  ReadConfigItem();  // the fourth item is not used by this module
  rt::CloseText(kConfigChannel);
  ui::HomePath = ui::HomeDrive + "\\" + ui::HomeDir;
}

int ModuleMain() {
  rt::SetErrorHandler(ErrorTrap);
  if (rt::CommandLine() != LaunchTag) {
    TellNotLaunched();
    return kNotLaunchedStatus;
  }
  // Until CONFIG.IFO has been read the colour scheme stands, so that the error trap's
  // reports of a missing or broken file are readable (unset slots would be black on black).
  SelectColorScheme();
  PrepareMouse();
  ReadConfiguration();
  SelectColorScheme();
  MainMenuLoop();
  return 0;
}

}  // namespace shell
