// Starts a program and tells, on the monotonic clock, when it was launched
// and when its first top-level window was mapped (made visible) on the X
// display, and optionally when that window first showed a given colour, or
// its first pixels in the game area. The same measurement serves the game and
// the programs it is compared with.
//
//   flipwell_launch_probe [--colour RRGGBB] [--pixels] [--timeout SECONDS] -- PROGRAM [ARGS...]
//
// Prints "pid N", "launch-ns N", "map-ns N", "window N" (the X window's id)
// and, with --colour, "colour-ns N"
// (or "colour-ns -1" when the colour never showed), one per line, as soon as
// each is known, then waits for the program and exits with its status.
//
// With --pixels it prints "pixels-ns N": when the first pixel that is not
// black showed in the game area, the 4:3 part at the bottom of the window
// below its menu bar (as the player's eye would first see a picture there),
// read through MIT-SHM every --poll-us microseconds (1000 unless told), and
// "pixels-poll-us N", the mean time between two reads. The X server starts a
// mapped window's area black here (Xvfb's root is black under it, and the
// programs measured paint their windows themselves), so the first pixel that
// is not black is the program's own picture.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bench/shm_picture.h"

namespace {

void Say(const char* what, long long value) {
  std::printf("%s %lld\n", what, value);
  std::fflush(stdout);
}

// Whether any pixel of the window shows the colour; a window that cannot be
// read yet (not viewable) shows nothing.
bool ShowsColour(Display* display, Window window, unsigned long rgb) {
  XWindowAttributes attributes;
  if (XGetWindowAttributes(display, window, &attributes) == 0 ||
      attributes.map_state != IsViewable) {
    return false;
  }
  XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                            static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  if (image == nullptr) return false;
  bool found = false;
  for (int y = 0; y < image->height && !found; y += 2) {
    for (int x = 0; x < image->width; x += 2) {
      if ((XGetPixel(image, x, y) & 0xFFFFFF) == rgb) {
        found = true;
        break;
      }
    }
  }
  XDestroyImage(image);
  return found;
}

int IgnoreErrors(Display*, XErrorEvent*) {
  // A window may go away between its map and our look at it.
  return 0;
}

// Waits for the first pixel of the window's game area that is not black and
// returns when it was read, or -1 at the deadline. readsOut: reads made.
int64_t FirstPixels(Display* display, Window window, int64_t deadline, int64_t pollNs,
                    long* readsOut) {
  *readsOut = 0;
  XWindowAttributes attributes;
  if (XGetWindowAttributes(display, window, &attributes) == 0 || attributes.width <= 0) {
    return -1;
  }
  // The game area fills the window's width and keeps 4:3 below the menu.
  const int width = attributes.width;
  const int height = std::min(attributes.height, width * 3 / 4);
  const int top = attributes.height - height;
  ShmPicture picture;
  if (!picture.Open(display, attributes.visual, attributes.depth, width, height)) return -1;
  int64_t seen = -1;
  while (NowNanoseconds() < deadline) {
    std::memset(picture.Data(), 0, picture.Bytes());
    // A window that is not viewable yet cannot be read; the read then fails
    // and the picture stays black.
    picture.Read(window, 0, top);
    const int64_t now = NowNanoseconds();
    ++*readsOut;
    bool ink = false;
    for (int y = 0; y < height && !ink; ++y) {
      const auto* row =
          reinterpret_cast<const uint32_t*>(picture.Data() + y * picture.BytesPerLine());
      for (int x = 0; x < width; ++x) {
        if ((row[x] & 0xFFFFFF) != 0) {
          ink = true;
          break;
        }
      }
    }
    if (ink) {
      seen = now;
      break;
    }
    const int64_t next = now + pollNs;
    while (NowNanoseconds() < next) {
      const int64_t left = next - NowNanoseconds();
      if (left > 0) {
        timespec pause{0, static_cast<long>(left)};
        nanosleep(&pause, nullptr);
      }
    }
  }
  return seen;
}

}  // namespace

int main(int argc, char** argv) {
  bool wantColour = false;
  bool wantPixels = false;
  int64_t pollNs = 1000000;
  unsigned long colour = 0;
  double timeoutSeconds = 30.0;
  int first = 1;
  for (; first < argc; ++first) {
    if (std::strcmp(argv[first], "--colour") == 0 && first + 1 < argc) {
      wantColour = true;
      colour = std::strtoul(argv[++first], nullptr, 16);
    } else if (std::strcmp(argv[first], "--pixels") == 0) {
      wantPixels = true;
    } else if (std::strcmp(argv[first], "--poll-us") == 0 && first + 1 < argc) {
      pollNs = static_cast<int64_t>(std::atoll(argv[++first])) * 1000;
    } else if (std::strcmp(argv[first], "--timeout") == 0 && first + 1 < argc) {
      timeoutSeconds = std::atof(argv[++first]);
    } else if (std::strcmp(argv[first], "--") == 0) {
      ++first;
      break;
    } else {
      break;
    }
  }
  if (first >= argc) {
    std::fprintf(
        stderr,
        "usage: %s [--colour RRGGBB] [--pixels] [--poll-us N] [--timeout SECONDS] -- PROGRAM "
        "[ARGS...]\n",
        argv[0]);
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "no X display\n");
    return 2;
  }
  XSetErrorHandler(IgnoreErrors);
  const Window root = DefaultRootWindow(display);
  // Watching before the launch, so no map can be missed.
  XSelectInput(display, root, SubstructureNotifyMask);
  XSync(display, False);

  const int64_t launch = NowNanoseconds();
  const pid_t child = fork();
  if (child < 0) return 2;
  if (child == 0) {
    close(ConnectionNumber(display));
    execvp(argv[first], argv + first);
    std::perror(argv[first]);
    _exit(127);
  }
  Say("pid", child);
  Say("launch-ns", launch);

  const int64_t deadline = launch + static_cast<int64_t>(timeoutSeconds * 1e9);
  Window mapped = 0;
  bool exited = false;
  int status = 0;
  while (mapped == 0 && NowNanoseconds() < deadline) {
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      // A top-level window the program made visible; menus and tooltips
      // (override-redirect) are not what a player sees as the window.
      if (event.type == MapNotify && event.xmap.event == root && !event.xmap.override_redirect) {
        const int64_t at = NowNanoseconds();
        mapped = event.xmap.window;
        Say("map-ns", at);
        Say("window", static_cast<long long>(mapped));
        break;
      }
    }
    if (mapped != 0) break;
    if (waitpid(child, &status, WNOHANG) == child) {
      exited = true;
      break;
    }
    pollfd fd{ConnectionNumber(display), POLLIN, 0};
    poll(&fd, 1, 5);
  }
  if (mapped == 0) Say("map-ns", -1);

  if (wantPixels && mapped != 0) {
    long reads = 0;
    const int64_t from = NowNanoseconds();
    Say("pixels-ns", FirstPixels(display, mapped, deadline, pollNs, &reads));
    Say("pixels-poll-us", reads > 0 ? (NowNanoseconds() - from) / reads / 1000 : 0);
  }
  if (wantColour && mapped != 0) {
    int64_t seen = -1;
    while (NowNanoseconds() < deadline) {
      if (ShowsColour(display, mapped, colour)) {
        seen = NowNanoseconds();
        break;
      }
      usleep(1000);
    }
    Say("colour-ns", seen);
  }
  XCloseDisplay(display);
  if (!exited) waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
