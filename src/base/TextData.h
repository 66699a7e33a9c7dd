#pragma once
// The compiled text tables (generated from texts/ at build time).
// Index 0 German, 1 English, 2 French.

namespace plova::textdata {

extern const char* const kMain[3][887];
extern const char* const kEditor[3][462];
extern const char* const kLibrary[3][108];

} // namespace plova::textdata
