// The game view as Qt's accessibility (AT-SPI on Linux) presents it: one
// child for each item of the scene the program hands over, and the events
// that tell a screen reader what changed between two scenes.
#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QWindow>
#include <QtGlobal>
#include <cstring>
#include <memory>
#include <utility>

#include "platform/accessibility.h"
#include "platform/qt/game_view.h"
#include "platform/qt/qt_backend.h"

namespace qtbackend {

namespace {

// A posted message that no handler takes: it only wakes the frame loop.
constexpr uint32_t kWakeMessage = 0;

// Every event goes to Qt, which hands it to the listener, and to the tests'
// watcher when one is set.
void Send(QAccessibleEvent* event) {
  if (QAccessibleEventWatcher watcher = GetQtPlatform().accessibleEventWatcher) watcher(event);
  QAccessible::updateAccessibility(event);
}

const platform::AccessibleItem* FindItem(const platform::AccessibleScene* scene, int32_t id) {
  if (scene == nullptr) return nullptr;
  for (int32_t i = 0; i < scene->count; ++i) {
    if (scene->items[i].id == id) return &scene->items[i];
  }
  return nullptr;
}

QAccessible::Role RoleOf(platform::AccessibleRole role) {
  switch (role) {
    case platform::AccessibleRole::Card:
    case platform::AccessibleRole::Button:
      return QAccessible::Button;
    case platform::AccessibleRole::Text:
      return QAccessible::StaticText;
    case platform::AccessibleRole::List:
      return QAccessible::List;
    case platform::AccessibleRole::ListItem:
      return QAccessible::ListItem;
  }
  return QAccessible::NoRole;
}

QAccessible::State StateOf(const platform::AccessibleItem& item) {
  QAccessible::State state;
  state.focusable = (item.states & platform::kAccessibleFocusable) != 0;
  state.focused = (item.states & platform::kAccessibleFocused) != 0;
  state.disabled = (item.states & platform::kAccessibleDisabled) != 0;
  state.readOnly = item.role == platform::AccessibleRole::Text;
  return state;
}

class GameViewAccessible;

// One item of the scene, found by its id in the view's current scene; it is
// valid for as long as the item is there.
class SceneItemAccessible : public QAccessibleInterface {
 public:
  SceneItemAccessible(GameViewAccessible* root, int32_t id) : root_(root), id_(id) {}
  int32_t Id() const { return id_; }

  bool isValid() const override;
  QObject* object() const override { return nullptr; }
  QWindow* window() const override;
  QAccessibleInterface* parent() const override;
  QAccessibleInterface* child(int index) const override;
  int childCount() const override;
  int indexOfChild(const QAccessibleInterface* child) const override;
  QAccessibleInterface* childAt(int x, int y) const override;
  QString text(QAccessible::Text t) const override;
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override;
  QAccessible::Role role() const override;
  QAccessible::State state() const override;

 private:
  const platform::AccessibleItem* Item() const;
  GameViewAccessible* root_;
  int32_t id_;
};

// The view: its children are the scene's items that no other item holds.
class GameViewAccessible : public QAccessibleWidget {
 public:
  explicit GameViewAccessible(GameView* view) : QAccessibleWidget(view, QAccessible::Client) {
    // A listener has just come: the frame loop, which may sleep at an idle
    // screen, runs a frame that hands over the scene.
    if (view->Owner() != nullptr) Post(view->Owner(), kWakeMessage, 0, 0);
  }
  ~GameViewAccessible() override {
    for (QAccessible::Id id : children_) {
      if (QAccessible::accessibleInterface(id) != nullptr)
        QAccessible::deleteAccessibleInterface(id);
    }
  }

  GameView* View() const { return static_cast<GameView*>(widget()); }
  const platform::AccessibleScene* Scene() const { return View()->Scene(); }

  // The interface of an item, made and registered the first time it is asked for.
  QAccessibleInterface* ItemInterface(int32_t id) {
    if (FindItem(Scene(), id) == nullptr) return nullptr;
    auto found = children_.constFind(id);
    if (found != children_.constEnd()) return QAccessible::accessibleInterface(found.value());
    auto* item = new SceneItemAccessible(this, id);
    children_.insert(id, QAccessible::registerAccessibleInterface(item));
    return item;
  }
  // The index-th item that the item holder holds (-1: the view itself).
  QAccessibleInterface* ChildOf(int32_t holder, int index) {
    const platform::AccessibleScene* scene = Scene();
    if (scene == nullptr || index < 0) return nullptr;
    for (int32_t i = 0; i < scene->count; ++i) {
      if (scene->items[i].parent != holder) continue;
      if (index == 0) return ItemInterface(scene->items[i].id);
      --index;
    }
    return nullptr;
  }
  int CountOf(int32_t holder) const {
    const platform::AccessibleScene* scene = Scene();
    int count = 0;
    for (int32_t i = 0; scene != nullptr && i < scene->count; ++i) {
      if (scene->items[i].parent == holder) ++count;
    }
    return count;
  }
  int IndexOf(int32_t holder, const QAccessibleInterface* child) const {
    const auto* item = dynamic_cast<const SceneItemAccessible*>(child);
    const platform::AccessibleScene* scene = Scene();
    if (item == nullptr || scene == nullptr) return -1;
    int index = 0;
    for (int32_t i = 0; i < scene->count; ++i) {
      if (scene->items[i].parent != holder) continue;
      if (scene->items[i].id == item->Id()) return index;
      ++index;
    }
    return -1;
  }
  // The item of holder under a point of the screen, or null.
  QAccessibleInterface* ChildAt(int32_t holder, int x, int y) {
    const platform::AccessibleScene* scene = Scene();
    const QPoint local = View()->mapFromGlobal(QPoint(x, y));
    for (int32_t i = 0; scene != nullptr && i < scene->count; ++i) {
      const platform::AccessibleItem& item = scene->items[i];
      if (item.parent != holder) continue;
      if (local.x() >= item.rect.left && local.x() < item.rect.right &&
          local.y() >= item.rect.top && local.y() < item.rect.bottom) {
        return ItemInterface(item.id);
      }
    }
    return nullptr;
  }

  int childCount() const override { return CountOf(-1); }
  QAccessibleInterface* child(int index) const override {
    return const_cast<GameViewAccessible*>(this)->ChildOf(-1, index);
  }
  int indexOfChild(const QAccessibleInterface* child) const override { return IndexOf(-1, child); }
  QAccessibleInterface* childAt(int x, int y) const override {
    return const_cast<GameViewAccessible*>(this)->ChildAt(-1, x, y);
  }
  QAccessibleInterface* focusChild() const override {
    const platform::AccessibleScene* scene = Scene();
    if (scene == nullptr || scene->focusedId < 0) return nullptr;
    return const_cast<GameViewAccessible*>(this)->ItemInterface(scene->focusedId);
  }
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) return QStringLiteral("ゲーム");
    return QAccessibleWidget::text(t);
  }

  // Before the old scene goes: the items that leave are said to go while
  // they are still there to be named, and their interfaces are dropped.
  void Leave(const platform::AccessibleScene* now) {
    const platform::AccessibleScene* old = Scene();
    for (int32_t i = 0; old != nullptr && i < old->count; ++i) {
      const int32_t id = old->items[i].id;
      if (FindItem(now, id) != nullptr) continue;
      auto found = children_.find(id);
      if (found == children_.end()) continue;
      if (QAccessibleInterface* iface = QAccessible::accessibleInterface(found.value())) {
        QAccessibleEvent gone(iface, QAccessible::ObjectDestroyed);
        Send(&gone);
        QAccessible::deleteAccessibleInterface(found.value());
      }
      children_.erase(found);
    }
  }

  // With the new scene in place: what came, what was renamed or changed
  // state, the focus and the announcement.
  void Arrive(const platform::AccessibleScene* old) {
    const platform::AccessibleScene* now = Scene();
    for (int32_t i = 0; i < now->count; ++i) {
      const platform::AccessibleItem& item = now->items[i];
      const platform::AccessibleItem* before = FindItem(old, item.id);
      if (before == nullptr) {
        QAccessibleEvent came(ItemInterface(item.id), QAccessible::ObjectCreated);
        Send(&came);
        continue;
      }
      if (std::strcmp(before->name, item.name) != 0) {
        QAccessibleEvent renamed(ItemInterface(item.id), QAccessible::NameChanged);
        Send(&renamed);
      }
      if (std::strcmp(before->description, item.description) != 0) {
        QAccessibleEvent described(ItemInterface(item.id), QAccessible::DescriptionChanged);
        Send(&described);
      }
      // The focus has its own event, and a face shows in the name.
      const uint32_t changed = (before->states ^ item.states) &
                               (platform::kAccessibleDisabled | platform::kAccessibleFocusable);
      if (changed != 0) {
        QAccessible::State states;
        states.disabled = (changed & platform::kAccessibleDisabled) != 0;
        states.focusable = (changed & platform::kAccessibleFocusable) != 0;
        QAccessibleStateChangeEvent stateChange(ItemInterface(item.id), states);
        Send(&stateChange);
      }
    }
    const bool focusMoved = old == nullptr || old->focusedId != now->focusedId ||
                            old->focusSerial != now->focusSerial ||
                            FindItem(old, now->focusedId) == nullptr;
    if (focusMoved && now->focusedId >= 0) {
      if (QAccessibleInterface* focused = ItemInterface(now->focusedId)) {
        QAccessibleEvent focus(focused, QAccessible::Focus);
        Send(&focus);
      }
    }
    if (now->announcement[0] != '\0' &&
        (old == nullptr || old->announcementSerial != now->announcementSerial)) {
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
      QAccessibleAnnouncementEvent said(View(), QString::fromUtf8(now->announcement));
      Send(&said);
#endif
      // The status line carries it too; said twice, it is renamed again.
      if (QAccessibleInterface* status = StatusInterface(now)) {
        QAccessibleEvent renamed(status, QAccessible::NameChanged);
        Send(&renamed);
      }
    }
  }

 private:
  QAccessibleInterface* StatusInterface(const platform::AccessibleScene* scene) {
    for (int32_t i = 0; i < scene->count; ++i) {
      const platform::AccessibleItem& item = scene->items[i];
      if (item.role == platform::AccessibleRole::Text &&
          std::strcmp(item.name, scene->announcement) == 0) {
        return ItemInterface(item.id);
      }
    }
    return nullptr;
  }

  QHash<int32_t, QAccessible::Id> children_;
};

const platform::AccessibleItem* SceneItemAccessible::Item() const {
  return FindItem(root_->Scene(), id_);
}

bool SceneItemAccessible::isValid() const { return Item() != nullptr; }

QWindow* SceneItemAccessible::window() const { return root_->window(); }

QAccessibleInterface* SceneItemAccessible::parent() const {
  const platform::AccessibleItem* item = Item();
  if (item != nullptr && item->parent >= 0) return root_->ItemInterface(item->parent);
  return root_;
}

QAccessibleInterface* SceneItemAccessible::child(int index) const {
  return root_->ChildOf(id_, index);
}

int SceneItemAccessible::childCount() const { return root_->CountOf(id_); }

int SceneItemAccessible::indexOfChild(const QAccessibleInterface* child) const {
  return root_->IndexOf(id_, child);
}

QAccessibleInterface* SceneItemAccessible::childAt(int x, int y) const {
  return root_->ChildAt(id_, x, y);
}

QString SceneItemAccessible::text(QAccessible::Text t) const {
  const platform::AccessibleItem* item = Item();
  if (item == nullptr) return {};
  if (t == QAccessible::Name) return QString::fromUtf8(item->name);
  if (t == QAccessible::Description) return QString::fromUtf8(item->description);
  return {};
}

QRect SceneItemAccessible::rect() const {
  const platform::AccessibleItem* item = Item();
  if (item == nullptr) return {};
  const QPoint topLeft = root_->View()->mapToGlobal(QPoint(item->rect.left, item->rect.top));
  return QRect(topLeft,
               QSize(item->rect.right - item->rect.left, item->rect.bottom - item->rect.top));
}

QAccessible::Role SceneItemAccessible::role() const {
  const platform::AccessibleItem* item = Item();
  return item != nullptr ? RoleOf(item->role) : QAccessible::NoRole;
}

QAccessible::State SceneItemAccessible::state() const {
  const platform::AccessibleItem* item = Item();
  if (item == nullptr) {
    QAccessible::State gone;
    gone.invisible = true;
    return gone;
  }
  return StateOf(*item);
}

QAccessibleInterface* MakeInterface(const QString& /*className*/, QObject* object) {
  if (auto* view = dynamic_cast<GameView*>(object)) return new GameViewAccessible(view);
  return nullptr;
}

}  // namespace

void InstallGameViewAccessibility() {
  QtPlatform& platform = GetQtPlatform();
  if (platform.accessibilityFactory) return;
  platform.accessibilityFactory = true;
  QAccessible::installFactory(MakeInterface);
}

void WatchAccessibleEvents(QAccessibleEventWatcher watcher) {
  GetQtPlatform().accessibleEventWatcher = watcher;
}

void GameView::PublishScene(const platform::AccessibleScene& scene) {
  // Two scenes, made once: the one presented and the one before it.
  if (scene_ == nullptr) {
    scene_ = std::make_unique<platform::AccessibleScene>();
    previous_ = std::make_unique<platform::AccessibleScene>();
  } else if (!published_) {
    *scene_ = platform::AccessibleScene{};
  }
  // The program hands over a scene only while someone listens (or a test
  // has taken Qt's events), so the events are made here without asking.
  auto* root = dynamic_cast<GameViewAccessible*>(QAccessible::queryAccessibleInterface(this));
  if (root != nullptr) root->Leave(&scene);
  std::swap(scene_, previous_);
  *scene_ = scene;
  const bool first = !published_;
  published_ = true;
  if (root != nullptr) root->Arrive(first ? nullptr : previous_.get());
}

}  // namespace qtbackend

namespace platform {

bool AccessibilityActive() {
  return qtbackend::GetQtPlatform().application != nullptr && QAccessible::isActive();
}

bool PublishAccessibleScene(WindowHandle window, const AccessibleScene& scene) {
  qtbackend::QtWindow* target = qtbackend::FindWindow(window);
  if (target == nullptr || target->view == nullptr) return false;
  target->view->PublishScene(scene);
  return true;
}

}  // namespace platform
