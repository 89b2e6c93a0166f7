#pragma once

// Lower layers reach the device layer's knowledge only through hooks that it installs:
// the "DateFormat" option table behind the user's date pattern; and identification reaches
// the HID opening and the serial port scan through their hooks. The program calls this once
// at start-up, before the first date is shown; tests that show user dates call it too.
void installDeviceLayerHooks();
