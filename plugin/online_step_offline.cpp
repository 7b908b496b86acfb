// A build without the online library client: a step in an online folder changes nothing (the press
// still ends with the update event and the re-render request).
#include "plugin/lut_step.h"

void stepOnlineFolder(PluginData*, const std::string&, const std::string&, const std::string&, bool) {}
