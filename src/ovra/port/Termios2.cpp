/*
 * Puts the line into raw mode: input, output and local processing are turned off, 8 data bits,
 * receiver on and modem control ignored. The exact rate goes into both directions through BOTHER.
 */
#include "ovra/port/Termios2.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace plova {

bool ApplyRawLineSettings(int fd, int baudrate, int parity, bool rtsCts) {
  if (baudrate <= 0) return false;
  struct termios2 tio {};
  if (ioctl(fd, TCGETS2, &tio) != 0) return false;
  tio.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY | INPCK);
  tio.c_oflag &= ~OPOST;
  tio.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  // Clearing CBAUD for both the output and the input (shifted) field lets BOTHER take the literal
  // speeds; any parity but 1 means none.
  tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS | CBAUD | (CBAUD << IBSHIFT));
  tio.c_cflag |= CS8 | CREAD | CLOCAL | BOTHER | (BOTHER << IBSHIFT);
  if (parity == 1) tio.c_cflag |= PARENB | PARODD;
  if (rtsCts) tio.c_cflag |= CRTSCTS;
  tio.c_ispeed = static_cast<speed_t>(baudrate);
  tio.c_ospeed = static_cast<speed_t>(baudrate);
  // VMIN and VTIME of 0 make every read return at once with what is waiting.
  tio.c_cc[VMIN] = 0;
  tio.c_cc[VTIME] = 0;
  return ioctl(fd, TCSETS2, &tio) == 0;
}

} // namespace plova
