// Fuzz target for the XML reader: the input is a whole file, plain or
// scrambled, read from memory and from a stream, and loaded as settings.
#include "base/Errors.h"
#include "base/IniList.h"
#include "base/XmlStream.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

namespace {

void ScanAll(plova::TXmlReader& r) {
  try {
    for (;;) {
      r.NextTag();
      (void)r.GetString("a", "");
      (void)r.GetInt("b", 0);
      (void)r.GetFloat("c", 0);
      (void)r.GetDateTime("d", 0);
      (void)r.GetText("");
    }
  } catch (const plova::EOvraError&) {
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);

  plova::TXmlReader mem;
  mem.LoadFromString(text);
  ScanAll(mem);

  std::istringstream in(text);
  plova::TXmlReader stream;
  stream.RedirectInput(in);
  ScanAll(stream);

  try {
    std::string plain = plova::XmlDescramble(text);
    plova::TXmlReader r;
    r.LoadFromString(plain);
    ScanAll(r);
  } catch (const plova::EOvraError&) {
  }

  try {
    plova::TXmlReader r;
    r.LoadFromString(text);
    plova::TIniList ini;
    ini.LoadFromXml(r, "CvApplicationConfig");
  } catch (const plova::EOvraError&) {
  }
  return 0;
}
