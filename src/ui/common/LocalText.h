#pragma once
// Words a window needs that the text tables do not hold (adapter names, a
// hint about the order of steps): given in the three languages at the place
// that uses them, picked by the language in use.

#include "base/Texts.h"

#include <string>

namespace plova {

// The Latin-1 text of the language in use; English for any other.
inline std::string Local(const char* de, const char* en, const char* fr) {
  switch (CurrentLanguage()) {
    case TLanguage::German: return de;
    case TLanguage::French: return fr;
    default: return en;
  }
}

} // namespace plova
