// The least a Qt Widgets window like the game's costs: a top-level widget
// with a menu bar of two drop-downs and a 640 x 480 view that paints one
// image stretched, with the same Japanese font fallback. No game, no sound.
// Measured beside the game for start-up time and memory.
#include <QApplication>
#include <QFontDatabase>
#include <QImage>
#include <QMenuBar>
#include <QPainter>
#include <QVBoxLayout>
#include <QWidget>

namespace {

class View : public QWidget {
 public:
  View() : image_(640, 480, QImage::Format_ARGB32_Premultiplied) {
    setFixedSize(640, 480);
    image_.fill(0xFF22B14C);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.drawImage(rect(), image_);
  }

 private:
  QImage image_;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QFont font = QApplication::font();
  if (QFontDatabase::families().contains(QStringLiteral("Noto Sans CJK JP"))) {
    font.setFamilies({font.family(), QStringLiteral("Noto Sans CJK JP")});
    QApplication::setFont(font);
  }
  QWidget window;
  window.setWindowTitle(QStringLiteral("Baseline"));
  auto* layout = new QVBoxLayout(&window);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* bar = new QMenuBar(&window);
  bar->addMenu(QString::fromUtf8("表示(&W)"))->addAction(QString::fromUtf8("最大化(&M)"));
  bar->addMenu(QString::fromUtf8("ヘルプ(&H)"))
      ->addAction(QString::fromUtf8("バージョン情報(&A)..."));
  layout->setMenuBar(bar);
  layout->addWidget(new View);
  window.show();
  return application.exec();
}
