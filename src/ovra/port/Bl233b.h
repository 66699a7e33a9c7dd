#pragma once
// Shared pieces of the BL233B adapter dialogue (I2C and SPI).

#include "ovra/port/V24Port.h"

#include <cstdint>
#include <string>

namespace plova::bl233b {

std::string Hex2(uint8_t v);
void SleepMs(int ms);
// Waits up to ms until exactly n bytes wait on the line; reads them and
// answers the byte their first two hexadecimal digits give. Raises "Error
// reading byte from V24." otherwise.
uint8_t ReadHexAnswer(TOvraV24Port& line, int n, int ms);

} // namespace plova::bl233b
