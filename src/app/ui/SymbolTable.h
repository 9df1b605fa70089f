#pragma once
// Every symbol the views name, by its system name. A new symbol is one entry.
#include <map>
#include <string>

#include "app/ui/SymbolGlyph.h"

namespace kelvara::ui {

const std::map<std::string, SymbolGlyph>& symbolTable();

}  // namespace kelvara::ui
