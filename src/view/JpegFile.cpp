#include "view/JpegFile.h"

#include "base/Errors.h"
#include "base/SafeFile.h"

#include <csetjmp>
#include <memory>
#include <cstdio>
#include <string>

#include <jpeglib.h>

namespace plova {

namespace {

// libjpeg ends the program on an error unless its error manager jumps back
// out; the message is kept for the exception raised afterwards.
struct TJpegError {
  jpeg_error_mgr Mgr;
  std::jmp_buf Jump;
  char Message[JMSG_LENGTH_MAX];
};

void OnJpegError(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<TJpegError*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, err->Message);
  std::longjmp(err->Jump, 1);
}

// Warnings would go to stderr; a picture we write has nothing to warn about
// that the caller could act on.
void OnJpegMessage(j_common_ptr) {}

// Collects the compressed bytes in memory, so the file is written in one
// safe step afterwards.
struct TMemoryDestination {
  jpeg_destination_mgr Pub;
  std::string* Out;
  JOCTET Buffer[1 << 16];
};

void InitDestination(j_compress_ptr cinfo) {
  auto* d = reinterpret_cast<TMemoryDestination*>(cinfo->dest);
  d->Pub.next_output_byte = d->Buffer;
  d->Pub.free_in_buffer = sizeof d->Buffer;
}

boolean EmptyDestination(j_compress_ptr cinfo) {
  auto* d = reinterpret_cast<TMemoryDestination*>(cinfo->dest);
  d->Out->append(reinterpret_cast<const char*>(d->Buffer), sizeof d->Buffer);
  InitDestination(cinfo);
  return TRUE;
}

void TermDestination(j_compress_ptr cinfo) {
  auto* d = reinterpret_cast<TMemoryDestination*>(cinfo->dest);
  d->Out->append(reinterpret_cast<const char*>(d->Buffer), sizeof d->Buffer - d->Pub.free_in_buffer);
}

// Compresses into out; answers false with err.Message filled on failure.
// No object with a destructor lives in this frame: the error jump leaves it
// without unwinding.
bool Compress(const uint8_t* rgb, int width, int height, int stride, int quality, TMemoryDestination& dest,
              TJpegError& err) {
  jpeg_compress_struct cinfo;
  cinfo.err = jpeg_std_error(&err.Mgr);
  err.Mgr.error_exit = OnJpegError;
  err.Mgr.output_message = OnJpegMessage;
  if (setjmp(err.Jump)) {
    jpeg_destroy_compress(&cinfo);
    return false;
  }
  jpeg_create_compress(&cinfo);
  dest.Pub.init_destination = InitDestination;
  dest.Pub.empty_output_buffer = EmptyDestination;
  dest.Pub.term_destination = TermDestination;
  cinfo.dest = &dest.Pub;
  cinfo.image_width = static_cast<JDIMENSION>(width < 0 ? 0 : width);
  cinfo.image_height = static_cast<JDIMENSION>(height < 0 ? 0 : height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality < 1 ? 1 : quality > 100 ? 100 : quality, TRUE);
  // Full colour resolution: graphs are one-pixel coloured lines, which
  // halved chroma would smear into pale stripes.
  cinfo.comp_info[0].h_samp_factor = 1;
  cinfo.comp_info[0].v_samp_factor = 1;
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(rgb + static_cast<ptrdiff_t>(cinfo.next_scanline) * stride);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return true;
}

} // namespace

void WriteJpegFile(const std::filesystem::path& fileName, const uint8_t* rgb, int width, int height, int stride,
                   int quality) {
  std::string bytes;
  auto dest = std::make_unique<TMemoryDestination>();
  dest->Out = &bytes;
  TJpegError err{};
  if (!Compress(rgb, width, height, stride, quality, *dest, err))
    throw EFileError("Cannot write the picture \"" + fileName.string() + "\": " + err.Message);
  SafeWriteFile(fileName, bytes);
}

} // namespace plova
