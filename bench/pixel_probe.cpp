// Watches a rectangle of the X screen and tells, on the monotonic clock, when
// its first pixel changed: the picture is read through MIT-SHM as fast as the
// server answers, each read compared with the one taken at the start.
//
//   flipwell_pixel_probe X Y WIDTH HEIGHT TIMEOUT_MS
//
// Prints "ready" once the first picture is taken (the caller acts after it),
// then "changed-ns N" (or "changed-ns -1" when nothing changed in time) and
// "poll-us N", the mean time between two reads.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <time.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

int64_t NowNanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

}  // namespace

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
  if (display == nullptr || XShmQueryExtension(display) == False || width <= 0 || height <= 0) {
    std::fprintf(stderr, "no X display with MIT-SHM, or an empty rectangle\n");
    return 2;
  }
  const int screen = DefaultScreen(display);
  XShmSegmentInfo segment{};
  XImage* image = XShmCreateImage(
      display, DefaultVisual(display, screen), static_cast<unsigned>(DefaultDepth(display, screen)),
      ZPixmap, nullptr, &segment, static_cast<unsigned>(width), static_cast<unsigned>(height));
  if (image == nullptr) return 2;
  const size_t bytes = static_cast<size_t>(image->bytes_per_line) * static_cast<size_t>(height);
  segment.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  if (segment.shmid < 0) return 2;
  segment.shmaddr = image->data = static_cast<char*>(shmat(segment.shmid, nullptr, 0));
  segment.readOnly = False;
  XShmAttach(display, &segment);
  XSync(display, False);
  // Marked for removal now, so that it goes with the process however it ends.
  shmctl(segment.shmid, IPC_RMID, nullptr);

  const Window root = DefaultRootWindow(display);
  XShmGetImage(display, root, image, x, y, AllPlanes);
  char* reference = static_cast<char*>(std::malloc(bytes));
  if (reference == nullptr) return 2;
  std::memcpy(reference, image->data, bytes);
  std::printf("ready\n");
  std::fflush(stdout);

  const int64_t start = NowNanoseconds();
  int64_t changed = -1;
  long reads = 0;
  int64_t now = start;
  while (now - start < timeout) {
    XShmGetImage(display, root, image, x, y, AllPlanes);
    now = NowNanoseconds();
    ++reads;
    if (std::memcmp(reference, image->data, bytes) != 0) {
      changed = now;
      break;
    }
  }
  std::printf("changed-ns %lld\n", static_cast<long long>(changed));
  std::printf("poll-us %lld\n", static_cast<long long>(reads ? (now - start) / reads / 1000 : 0));
  std::fflush(stdout);
  std::free(reference);
  XShmDetach(display, &segment);
  shmdt(segment.shmaddr);
  XCloseDisplay(display);
  return 0;
}
