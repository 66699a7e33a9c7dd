#pragma once
// The QGuiApplication painting tests need (fonts, images), made on first use
// on the offscreen platform, so tests run without a display and after the
// test main has given the process its private folders.

namespace plova::test {
void EnsureGuiApplication();
} // namespace plova::test
