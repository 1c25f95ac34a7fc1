// Whether Qt can start a GUI platform in this process. Qt ends the process when none of the
// platforms it is told to use, or would choose itself, is installed and reaches its display;
// so the same choice is made here first, before an application is made.
#pragma once

bool GuiPlatformAvailable();
