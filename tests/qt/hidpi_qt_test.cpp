// Clicks on a window drawn at a fractional or whole device-pixel ratio
// (QT_SCALE_FACTOR, set for this program by its test): every device pixel
// clicked reports the client pixel that is drawn on it, at the window's
// client size and zoomed. The picture tells each pixel by its colour.
#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <QWindow>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/graphics.h"
#include "platform/qt/qt_test_access.h"
#include "platform/window.h"
#include "tests/qt/qt_test_support.h"

namespace {

// Palette index (y mod 16) * 16 + (x mod 16): neighbours differ on both axes.
uint32_t CellColour(int x, int y) {
  return 0xFF000000u | static_cast<uint32_t>((x * 16 + 8) << 16) |
         static_cast<uint32_t>((y * 16 + 8) << 8) | 0x80u;
}

class HiDpiClickTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = qttest::CreateTestWindow();
    ASSERT_NE(window_, nullptr);
    system_ = platform::OpenGraphicsSystem();
    int32_t width = 0;
    int32_t height = 0;
    device_ = platform::CreateRenderDevice(system_, window_, &width, &height);
    ASSERT_NE(device_, nullptr);
    batch_ = platform::CreateSpriteBatch(device_);
    std::vector<uint32_t> palette(256);
    for (int i = 0; i < 256; ++i) palette[i] = CellColour(i % 16, i / 16) & 0xFFFFFF;
    std::vector<uint8_t> indices(640 * 480);
    for (int y = 0; y < 480; ++y) {
      for (int x = 0; x < 640; ++x)
        indices[y * 640 + x] = static_cast<uint8_t>((y % 16) * 16 + x % 16);
    }
    const std::vector<uint8_t> bytes = qttest::MakePaletteBmp(640, 480, palette, indices);
    texture_ = platform::CreateTextureFromImage(device_, bytes.data(), bytes.size(), 0xFF00FF00);
    ASSERT_NE(texture_, nullptr);
    qttest::DrainMessages();
  }
  void TearDown() override {
    platform::ReleaseTexture(texture_);
    platform::ReleaseSpriteBatch(batch_);
    platform::ReleaseRenderDevice(device_);
    platform::ReleaseGraphicsSystem(system_);
    platform::DestroyPlatformWindow(window_);
    qttest::DiscardQueuedMessages();
  }

  void Present() {
    platform::ClearTarget(device_, 0xFF22B14C);
    ASSERT_TRUE(platform::BeginScene(device_));
    platform::BeginSpriteBatch(batch_);
    platform::Matrix4 identity{};
    identity.m[0][0] = identity.m[1][1] = identity.m[2][2] = identity.m[3][3] = 1.0f;
    platform::SetSpriteTransform(batch_, identity);
    platform::DrawSprite(batch_, texture_, platform::SpriteRect{0, 0, 640, 480}, 0xFFFFFFFF);
    platform::EndSpriteBatch(batch_);
    platform::EndScene(device_);
    platform::PresentTarget(device_);
  }

  // A press at a whole device pixel of the window, as the window system
  // reports the pointer, and its release; the pressed client pixel, or
  // (-1, -1) when no press was posted.
  QPoint ClickDevicePixel(int deviceX, int deviceY) {
    QWidget* top = qttest::WindowWidget(window_);
    const qreal ratio = top->devicePixelRatioF();
    const QPointF local(deviceX / ratio, deviceY / ratio);
    qttest::SendWindowMouse(window_, QEvent::MouseButtonPress, local, Qt::LeftButton,
                            Qt::LeftButton);
    qttest::SendWindowMouse(window_, QEvent::MouseButtonRelease, local, Qt::LeftButton,
                            Qt::NoButton);
    const std::vector<platform::Message> downs =
        qttest::MessagesNamed(qttest::DrainMessages(), platform::WM_LBUTTONDOWN);
    if (downs.size() != 1) return QPoint(-1, -1);
    const auto point = static_cast<uint32_t>(downs[0].lParam);
    return QPoint(static_cast<int>(point & 0xFFFF), static_cast<int>(point >> 16));
  }

  platform::WindowHandle window_ = nullptr;
  platform::GraphicsSystemHandle system_ = nullptr;
  platform::RenderDeviceHandle device_ = nullptr;
  platform::SpriteBatchHandle batch_ = nullptr;
  platform::TextureHandle texture_ = nullptr;
};

TEST_F(HiDpiClickTest, EveryDevicePixelClickedReportsTheClientPixelDrawnOnIt) {
  const char* wanted = std::getenv("QT_SCALE_FACTOR");
  ASSERT_NE(wanted, nullptr) << "run with QT_SCALE_FACTOR set";
  QWidget* top = qttest::WindowWidget(window_);
  ASSERT_DOUBLE_EQ(top->devicePixelRatioF(), std::stod(wanted));
  const qreal ratio = top->devicePixelRatioF();

  platform::Rect frame{0, 0, 0, 0};
  platform::AdjustWindowRect(&frame, qttest::kTestStyle, true);
  struct Case {
    const char* name;
    int clientWidth, clientHeight;
  };
  const Case cases[] = {{"640 x 480", 640, 480}, {"zoomed to 1000 x 750", 1000, 750}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(platform::SetWindowPosition(window_, 0, 0, c.clientWidth + frame.right - frame.left,
                                            c.clientHeight + frame.bottom - frame.top));
    qttest::DrainMessages();
    Present();
    QWidget* view = qttest::ClientWidget(window_);
    ASSERT_EQ(view->size(), QSize(c.clientWidth, c.clientHeight));
    // The whole window as the screen shows it, one image pixel per device
    // pixel; the view starts below the menu bar, at a device row that need
    // not be whole.
    const QImage shown = top->grab().toImage();
    const double viewTop = view->geometry().top() * ratio;
    const int viewBottom = static_cast<int>((view->geometry().top() + c.clientHeight) * ratio);
    // A row across the picture's middle and a column down its middle,
    // clear of the menu bar's edge.
    const int row = static_cast<int>(viewTop) + (viewBottom - static_cast<int>(viewTop)) / 2;
    const int column = static_cast<int>(c.clientWidth * ratio / 2);
    int checked = 0;
    for (int x = 0; x < shown.width(); ++x) {
      const QPoint pressed = ClickDevicePixel(x, row);
      ASSERT_GE(pressed.x(), 0) << "device x " << x;
      const uint32_t drawn = shown.pixel(x, row) | 0xFF000000u;
      ASSERT_EQ(drawn, CellColour(pressed.x() * 640 / c.clientWidth % 16,
                                  pressed.y() * 480 / c.clientHeight % 16))
          << "device x " << x << " pressed " << pressed.x() << ", " << pressed.y();
      ++checked;
    }
    for (int y = static_cast<int>(viewTop) + 2; y < viewBottom - 1; ++y) {
      const QPoint pressed = ClickDevicePixel(column, y);
      ASSERT_GE(pressed.y(), 0) << "device y " << y;
      const uint32_t drawn = shown.pixel(column, y) | 0xFF000000u;
      ASSERT_EQ(drawn, CellColour(pressed.x() * 640 / c.clientWidth % 16,
                                  pressed.y() * 480 / c.clientHeight % 16))
          << "device y " << y << " pressed " << pressed.x() << ", " << pressed.y();
      ++checked;
    }
    EXPECT_GT(checked, 1000);
  }
}

}  // namespace
