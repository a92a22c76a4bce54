// SPDX-License-Identifier: GPL-3.0-or-later
// Reads rectangles of the X screen for the real-window tests, quickly enough
// to poll at a person's pace on a busy machine (an ImageMagick screenshot
// takes most of a second there).
//   screen_pixels WxH+X+Y[:RRGGBB | =PICTURE.ppm] ...
// Prints one word a rectangle: with a colour, how many of its pixels lie
// within 10% of it (as ImageMagick's -fuzz 10% counts, in RGB distance);
// with a picture (binary PPM of the rectangle's size), how many of its
// pixels differ from the picture's; with neither, a checksum of its pixels.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The pixels of a binary PPM of W x H pixels with 255 levels, as RGB bytes;
// empty when the file is not that.
std::vector<unsigned char> ReadPpm(const char* path, unsigned w, unsigned h) {
  std::vector<unsigned char> rgb;
  FILE* f = std::fopen(path, "rb");
  if (!f) return rgb;
  unsigned fw = 0, fh = 0, levels = 0;
  if (std::fscanf(f, "P6 %u %u %u", &fw, &fh, &levels) == 3 && std::fgetc(f) != EOF &&
      fw == w && fh == h && levels == 255) {
    rgb.resize(std::size_t(w) * h * 3);
    if (std::fread(rgb.data(), 1, rgb.size(), f) != rgb.size()) rgb.clear();
  }
  std::fclose(f);
  return rgb;
}

}  // namespace

int main(int argc, char** argv) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "screen_pixels: no X display\n");
    return 2;
  }
  const Window root = DefaultRootWindow(display);
  for (int a = 1; a < argc; ++a) {
    unsigned w = 0, h = 0, colour = 0;
    int x = 0, y = 0;
    const char* rect = argv[a];
    const char* hex = std::strchr(rect, ':');
    const char* picture = std::strchr(rect, '=');
    if (std::sscanf(rect, "%ux%u+%d+%d", &w, &h, &x, &y) != 4 || w == 0 || h == 0 ||
        (hex && std::sscanf(hex + 1, "%6x", &colour) != 1)) {
      std::fprintf(stderr, "screen_pixels: not WxH+X+Y[:RRGGBB | =PICTURE.ppm]: %s\n", rect);
      return 2;
    }
    std::vector<unsigned char> want;
    if (picture && (want = ReadPpm(picture + 1, w, h)).empty()) {
      std::fprintf(stderr, "screen_pixels: %s is not a %ux%u binary PPM\n", picture + 1, w, h);
      return 2;
    }
    XImage* image = XGetImage(display, root, x, y, w, h, AllPlanes, ZPixmap);
    if (!image) {
      std::fprintf(stderr, "screen_pixels: cannot read %s\n", rect);
      return 2;
    }
    std::uint64_t hash = 1469598103934665603u, count = 0;
    const int cr = int(colour >> 16) & 255, cg = int(colour >> 8) & 255, cb = int(colour) & 255;
    for (unsigned j = 0; j < h; ++j) {
      for (unsigned i = 0; i < w; ++i) {
        const unsigned long p = XGetPixel(image, int(i), int(j));
        const int r = int(p >> 16) & 255, g = int(p >> 8) & 255, b = int(p) & 255;
        if (picture) {
          const unsigned char* q = &want[(std::size_t(j) * w + i) * 3];
          if (r != q[0] || g != q[1] || b != q[2]) ++count;
        } else if (hex) {
          const int dr = r - cr, dg = g - cg, db = b - cb;
          if (dr * dr + dg * dg + db * db <= 650) ++count;  // 10% of 255, squared
        } else {
          hash = (hash ^ (p & 0xffffff)) * 1099511628211u;
        }
      }
    }
    XDestroyImage(image);
    if (hex || picture)
      std::printf("%s%llu", a > 1 ? " " : "", static_cast<unsigned long long>(count));
    else
      std::printf("%s%016llx", a > 1 ? " " : "", static_cast<unsigned long long>(hash));
  }
  std::printf("\n");
  XCloseDisplay(display);
  return 0;
}
