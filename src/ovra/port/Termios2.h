#pragma once
// Line settings through the termios2 interface, which takes any baud rate
// (BOTHER). It lives apart because the kernel's termios2 header and the C
// library's <termios.h> cannot meet in one translation unit.

namespace plova {

// Raw mode, 8 data bits, parity 0 none / 1 odd (not checked), 1 stop bit,
// RTS/CTS when rtsCts; no software flow control. Answers false when the
// device refuses the settings.
bool ApplyRawLineSettings(int fd, int baudrate, int parity, bool rtsCts);

} // namespace plova
