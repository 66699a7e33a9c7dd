#pragma once
// Base64 with the URL-safe alphabet ("-" and "_" for 62 and 63) and "="
// padding, as device configuration and firmware containers carry it.

#include <string>
#include <string_view>

namespace plova {

// Encodes bytes. Short input is padded with 0 bytes to at least 3 and then to
// a multiple of 3, and every added byte turns one trailing character into
// "=": so the empty input encodes as "A===" and one byte as two characters
// and "==".
std::string StrToBase64(std::string_view bytes);

// Decodes a text of the encoder's form. Raises EOvraError for a length that
// is not a multiple of 4 above 3 ("Base64ToStr: illegal input length!"), for
// a character outside the alphabet, for "=" anywhere but at the end, and
// for more trailing "=" than 3 or than the decoded bytes: a damaged text
// must never decode into other bytes that a digest check then sees.
std::string Base64ToStr(std::string_view text);

} // namespace plova
