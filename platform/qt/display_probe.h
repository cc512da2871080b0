// Finding out before Qt does whether there is a display to start on: Qt
// aborts the process when none of the platforms it tries can start, which
// leaves the program no chance to report it and end in order.
#pragma once

struct xcb_connection_t;

namespace qtbackend {

// Checks whether any platform Qt would try, in the order it would try them,
// can start: its plug-in is installed and, for the X and Wayland platforms,
// the display named by the environment accepts a connection. When none can,
// standard error gets a line for each platform saying why.
//
// An X connection that answered stays open until the check is destroyed:
// an X server left without clients resets, and refuses for a moment the
// connection Qt makes next. Destroy it once the QApplication exists.
class DisplayCheck {
 public:
  DisplayCheck();
  ~DisplayCheck();
  DisplayCheck(const DisplayCheck&) = delete;
  DisplayCheck& operator=(const DisplayCheck&) = delete;

  bool Reachable() const { return reachable_; }

 private:
  bool XDisplayAnswers();
  bool WaylandCompositorAnswers();
  // Keeps one line of why a platform cannot start; printed only if none can.
  void Note(const char* format, ...) __attribute__((format(printf, 2, 3)));

  bool reachable_ = false;
  xcb_connection_t* heldX_ = nullptr;
  char reasons_[1024] = {};
  int reasonsLength_ = 0;
};

}  // namespace qtbackend
