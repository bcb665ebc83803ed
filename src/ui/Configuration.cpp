#include "ui/Configuration.h"

#include "rt/TextFiles.h"

namespace ui {

namespace {

constexpr int kConfigChannel = 1;
constexpr const char* kConfigFile = "CONFIG.IFO";

std::string ReadConfigItem() {
  std::string item;
  if (!rt::ReadItem(kConfigChannel, item)) item.clear();
  return item;
}

}  // namespace

void ReadConfiguration() {
  rt::OpenText(kConfigChannel, kConfigFile, rt::FileMode::kInput);
  HomeDrive = ReadConfigItem();
  HomeDir = ReadConfigItem();
  ScreenMode = ReadConfigItem();
  ReadConfigItem();  // the fourth item is not used by this module
  rt::CloseText(kConfigChannel);
  HomePath = HomeDrive + "\\" + HomeDir;
}

}  // namespace ui
