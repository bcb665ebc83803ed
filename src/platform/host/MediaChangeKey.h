#pragma once
// The diskette change key: Ctrl-F4 where the terminal sends it, and Ctrl-\ (which every
// terminal sends); no screen of the module uses either. It puts the next medium into the
// diskette drive the key acts on (MediaSlots.h) at any moment, and the window's title says
// what each such drive now holds. The key never reaches the module.

namespace platform {

// Installs the key and shows the title, when some drive holds more than one medium; the
// programs the module runs share the slots through a file of the run's own (MediaSlots.h).
void InstallMediaChangeKey();

}  // namespace platform
