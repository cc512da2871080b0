// The display check made before the QApplication exists. It follows Qt's
// own choice of platforms: the list in QT_QPA_PLATFORM, else Wayland where
// the session is one and then X. A platform counts as able to start when
// its plug-in is installed and, for X and Wayland, a connection to the
// display is accepted.
#include "platform/qt/display_probe.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QLibrary>
#include <QLibraryInfo>
#include <QPluginLoader>
#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstdlib>

namespace qtbackend {
namespace {

// Every platform plug-in declares this interface, whatever its minor version.
constexpr char kPlatformInterface[] = "org.qt-project.Qt.QPA.QPlatformIntegrationFactoryInterface";

bool DeclaresPlatform(const QJsonObject& metaData, const QString& key) {
  if (!metaData.value(QLatin1String("IID"))
           .toString()
           .startsWith(QLatin1String(kPlatformInterface))) {
    return false;
  }
  const QJsonArray keys =
      metaData.value(QLatin1String("MetaData")).toObject().value(QLatin1String("Keys")).toArray();
  for (const QJsonValue& declared : keys) {
    if (declared.toString().compare(key, Qt::CaseInsensitive) == 0) return true;
  }
  return false;
}

// Where Qt looks for platform plug-ins: the folder QT_QPA_PLATFORM_PLUGIN_PATH
// names, and "platforms" below it, below each folder of QT_PLUGIN_PATH, below
// Qt's own plug-in folder and below the program's own folder (the folders of
// QCoreApplication::libraryPaths, which took a third of a millisecond to
// work out before the application exists).
QStringList PluginFolders() {
  QStringList bases;
  const QString named = qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH");
  QStringList folders;
  if (!named.isEmpty()) {
    folders << named;
    bases << named;
  }
  bases << qEnvironmentVariable("QT_PLUGIN_PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts);
  bases << QLibraryInfo::path(QLibraryInfo::PluginsPath);
  bases << QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
  for (const QString& base : bases) folders << base + QLatin1String("/platforms");
  return folders;
}

// Reads the plug-ins' declarations only; nothing is loaded.
bool PluginInstalled(const QString& key) {
  for (const QStaticPlugin& plugin : QPluginLoader::staticPlugins()) {
    if (DeclaresPlatform(plugin.metaData(), key)) return true;
  }
  const QStringList folders = PluginFolders();
  // Qt's own plug-ins are named after their key (libqxcb.so for "xcb"): a
  // file of that name is taken as Qt's, which spares reading the
  // declarations of the ten or so in the folder (reading even its own took
  // as long as connecting to the display). Any other file may still declare
  // the key.
  const QString named = QStringLiteral("libq") + key + QStringLiteral(".so");
  for (const QString& folder : folders) {
    if (QFileInfo::exists(QDir(folder).absoluteFilePath(named))) return true;
  }
  for (const QString& folder : folders) {
    const QDir dir(folder);
    for (const QString& file : dir.entryList(QDir::Files)) {
      const QString path = dir.absoluteFilePath(file);
      if (!QLibrary::isLibrary(path)) continue;
      if (DeclaresPlatform(QPluginLoader(path).metaData(), key)) return true;
    }
  }
  return false;
}

// Qt's list of platforms to try, in order. Each entry is a plug-in key,
// optionally followed by ":"-separated arguments.
QStringList PlatformsToTry() {
  const QByteArray named = qgetenv("QT_QPA_PLATFORM");
  if (!named.isEmpty())
    return QString::fromLocal8Bit(named).split(QLatin1Char(';'), Qt::SkipEmptyParts);
  QStringList platforms;
  if (qEnvironmentVariableIsSet("WAYLAND_DISPLAY") || qgetenv("XDG_SESSION_TYPE") == "wayland") {
    platforms << QStringLiteral("wayland");
  }
  platforms << QStringLiteral("xcb");  // Qt's default, and its last resort
  return platforms;
}

}  // namespace

DisplayCheck::DisplayCheck() {
  for (const QString& entry : PlatformsToTry()) {
    const QStringList parts = entry.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    if (parts.isEmpty()) continue;
    const QString key = parts.first().toLower();
    if (!PluginInstalled(key)) {
      Note("no Qt platform plug-in \"%s\"", key.toLocal8Bit().constData());
      continue;
    }
    if (key == QLatin1String("xcb")) {
      reachable_ = XDisplayAnswers();
    } else if (key.startsWith(QLatin1String("wayland"))) {
      reachable_ = WaylandCompositorAnswers();
    } else {
      reachable_ = true;  // needs no display server (offscreen, minimal, a frame buffer)
    }
    if (reachable_) return;
  }
  std::fputs(reasons_, stderr);
}

DisplayCheck::~DisplayCheck() {
  if (heldX_ != nullptr) xcb_disconnect(heldX_);
}

void DisplayCheck::Note(const char* format, ...) {
  const int room = static_cast<int>(sizeof reasons_) - reasonsLength_;
  if (room <= 1) return;
  va_list arguments;
  va_start(arguments, format);
  const int length = std::vsnprintf(reasons_ + reasonsLength_, room - 1, format, arguments);
  va_end(arguments);
  if (length < 0) return;
  reasonsLength_ += std::min(length, room - 2);
  reasons_[reasonsLength_++] = '\n';
  reasons_[reasonsLength_] = '\0';
}

// The X platform connects through libxcb to the display DISPLAY names, with
// the same authorisation; so does this.
bool DisplayCheck::XDisplayAnswers() {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || display[0] == '\0') {
    Note("no X display: DISPLAY is not set");
    return false;
  }
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(connection) != 0) {
    xcb_disconnect(connection);
    Note("no X display answers at \"%s\"", display);
    return false;
  }
  heldX_ = connection;
  return true;
}

// The Wayland platform connects as libwayland-client does: a socket handed
// down in WAYLAND_SOCKET, else the socket WAYLAND_DISPLAY names ("wayland-0"
// when unset), taken as a path when absolute and below XDG_RUNTIME_DIR
// otherwise.
bool DisplayCheck::WaylandCompositorAnswers() {
  if (const char* handed = std::getenv("WAYLAND_SOCKET")) {
    char* end = nullptr;
    errno = 0;
    const long fd = std::strtol(handed, &end, 10);
    const bool open = errno == 0 && end != handed && *end == '\0' && fd >= 0 && fd <= 0x7FFFFFFF &&
                      fcntl(static_cast<int>(fd), F_GETFD) != -1;
    if (!open) Note("no Wayland connection in WAYLAND_SOCKET \"%s\"", handed);
    return open;
  }
  const char* name = std::getenv("WAYLAND_DISPLAY");
  if (name == nullptr) name = "wayland-0";
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  int length = 0;
  if (name[0] == '/') {
    length = std::snprintf(address.sun_path, sizeof address.sun_path, "%s", name);
  } else {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime == nullptr || runtime[0] != '/') {
      Note("no Wayland compositor for \"%s\": XDG_RUNTIME_DIR is not set", name);
      return false;
    }
    length = std::snprintf(address.sun_path, sizeof address.sun_path, "%s/%s", runtime, name);
  }
  bool answers = false;
  if (length > 0 && static_cast<size_t>(length) < sizeof address.sun_path) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd >= 0) {
      answers = connect(fd, reinterpret_cast<const sockaddr*>(&address),
                        static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + length + 1)) == 0;
      close(fd);
    }
  }
  if (!answers) Note("no Wayland compositor answers at \"%s\"", address.sun_path);
  return answers;
}

}  // namespace qtbackend
