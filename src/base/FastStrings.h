#pragma once
// Substring search and replace over large texts (whole files being escaped,
// device listings). Positions are 1-based as the callers count them; 0
// means "not found".

#include <cstddef>
#include <string>
#include <string_view>

namespace plova {

// First position ≥ start of ch in text, or 0. A start below 1 is a
// programming error (std::invalid_argument).
size_t CharSearch(std::string_view text, char ch, size_t start = 1);
// First position ≥ start of pattern in text, or 0; case-sensitive.
// Raises EOvraError "BufferLen is 0" for an empty pattern.
size_t SkipSearch(std::string_view text, std::string_view pattern, size_t start = 1);
// As SkipSearch, comparing Latin-1 upper-cased bytes.
size_t SkipSearchNoCase(std::string_view text, std::string_view pattern, size_t start = 1);
// text with every occurrence of find replaced, left to right without
// overlaps. An empty text comes back unchanged; an empty find raises
// "BufferLen is 0".
std::string ReplaceAll(std::string_view text, std::string_view find, std::string_view replacement,
                       bool caseSensitive = true);

// Latin-1 upper case of one byte: a-z and à-þ except ÷; ÿ has no upper case
// in Latin-1 and stays.
char UpperLatin1(char c);

} // namespace plova
