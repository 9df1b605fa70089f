/*
 * Hands each key back unchanged as a std::string.
 */
#include "app/settings/CareText.h"

namespace kelvara::app {

std::string careText(const char* key) { return key; }

}  // namespace kelvara::app
