#pragma once
// The battery-care pages' fixed texts are localisation keys, looked up once
// here; values that arrive at run time never pass through it.
#include <string>

namespace kelvara::app {

std::string careText(const char* key);

}  // namespace kelvara::app
