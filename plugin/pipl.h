// The PiPL resource that describes the effect to the host, in its binary form (the Windows build
// compiles these bytes into the resource PIPL 16000).
#pragma once

#include <cstdint>
#include <vector>

std::vector<uint8_t> buildPiPLResource();
