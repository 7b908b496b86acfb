// Where fxhost finds the plug-in by default: next to the program, <build>/bin/fxhost ->
// <build>/lib/KolvanePlugin.so (KolvanePlugin.dll in the Windows build).
#pragma once

#include <string>

namespace fxhost {
std::string defaultPluginPath();
}
