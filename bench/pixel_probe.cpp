// Watches a rectangle of the X screen and tells, on the monotonic clock, when
// its first pixel changed: the picture is read through MIT-SHM as fast as the
// server answers, each read compared with the one taken at the start.
//
//   flipwell_pixel_probe X Y WIDTH HEIGHT TIMEOUT_MS
//
// Prints "ready" once the first picture is taken (the caller acts after it),
// then "changed-ns N" (or "changed-ns -1" when nothing changed in time) and
// "poll-us N", the mean time between two reads.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bench/shm_picture.h"

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: %s X Y WIDTH HEIGHT TIMEOUT_MS\n", argv[0]);
    return 2;
  }
  const int x = std::atoi(argv[1]);
  const int y = std::atoi(argv[2]);
  const int width = std::atoi(argv[3]);
  const int height = std::atoi(argv[4]);
  const int64_t timeout = static_cast<int64_t>(std::atoll(argv[5])) * 1000000;
  Display* display = XOpenDisplay(nullptr);
  const int screen = display != nullptr ? DefaultScreen(display) : 0;
  ShmPicture picture;
  if (display == nullptr || !picture.Open(display, DefaultVisual(display, screen),
                                          DefaultDepth(display, screen), width, height)) {
    std::fprintf(stderr, "no X display with MIT-SHM, or an empty rectangle\n");
    return 2;
  }
  const size_t bytes = picture.Bytes();

  const Window root = DefaultRootWindow(display);
  picture.Read(root, x, y);
  char* reference = static_cast<char*>(std::malloc(bytes));
  if (reference == nullptr) return 2;
  std::memcpy(reference, picture.Data(), bytes);
  std::printf("ready\n");
  std::fflush(stdout);

  const int64_t start = NowNanoseconds();
  int64_t changed = -1;
  long reads = 0;
  int64_t now = start;
  while (now - start < timeout) {
    picture.Read(root, x, y);
    now = NowNanoseconds();
    ++reads;
    if (std::memcmp(reference, picture.Data(), bytes) != 0) {
      changed = now;
      break;
    }
  }
  std::printf("changed-ns %lld\n", static_cast<long long>(changed));
  std::printf("poll-us %lld\n", static_cast<long long>(reads ? (now - start) / reads / 1000 : 0));
  std::fflush(stdout);
  std::free(reference);
  picture.Close();
  XCloseDisplay(display);
  return 0;
}
