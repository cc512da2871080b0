// A picture of a rectangle of an X drawable, read through MIT-SHM: the
// probes read the screen this way, as fast as the server answers.
#pragma once
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <time.h>

#include <cstddef>
#include <cstdint>

inline int64_t NowNanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

class ShmPicture {
 public:
  ShmPicture() = default;
  ShmPicture(const ShmPicture&) = delete;
  ShmPicture& operator=(const ShmPicture&) = delete;
  ~ShmPicture() { Close(); }

  // False where the server has no MIT-SHM or the segment cannot be made.
  bool Open(Display* display, Visual* visual, int depth, int width, int height) {
    Close();
    if (XShmQueryExtension(display) == False || width <= 0 || height <= 0) return false;
    image_ =
        XShmCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, nullptr, &segment_,
                        static_cast<unsigned>(width), static_cast<unsigned>(height));
    if (image_ == nullptr) return false;
    display_ = display;
    bytes_ = static_cast<size_t>(image_->bytes_per_line) * static_cast<size_t>(height);
    segment_.shmid = shmget(IPC_PRIVATE, bytes_, IPC_CREAT | 0600);
    if (segment_.shmid < 0) {
      Close();
      return false;
    }
    segment_.shmaddr = image_->data = static_cast<char*>(shmat(segment_.shmid, nullptr, 0));
    segment_.readOnly = False;
    XShmAttach(display, &segment_);
    XSync(display, False);
    attached_ = true;
    // Marked for removal now, so that it goes with the process however it ends.
    shmctl(segment_.shmid, IPC_RMID, nullptr);
    return true;
  }

  // Reads the rectangle whose top left corner is at (x, y) of the drawable;
  // a drawable that cannot be read leaves the picture as it was.
  void Read(Drawable drawable, int x, int y) {
    XShmGetImage(display_, drawable, image_, x, y, AllPlanes);
  }

  // Lets the segment go; before the display is closed.
  void Close() {
    if (attached_) {
      XShmDetach(display_, &segment_);
      XSync(display_, False);
      shmdt(segment_.shmaddr);
      attached_ = false;
    }
    if (image_ != nullptr) {
      image_->data = nullptr;
      XDestroyImage(image_);
      image_ = nullptr;
    }
  }

  char* Data() const { return image_->data; }
  size_t Bytes() const { return bytes_; }
  int BytesPerLine() const { return image_->bytes_per_line; }

 private:
  Display* display_ = nullptr;
  XImage* image_ = nullptr;
  XShmSegmentInfo segment_{};
  size_t bytes_ = 0;
  bool attached_ = false;
};
