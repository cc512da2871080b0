// The game view as Qt's accessibility presents a scene: its children with
// their roles, names, states and places, and the events a screen reader is
// sent when the focus moves, a card turns or leaves, and something is said.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QWidget>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/accessibility.h"
#include "platform/qt/qt_test_access.h"
#include "platform/window.h"
#include "tests/qt/qt_test_support.h"

namespace {

using platform::AccessibleItem;
using platform::AccessibleRole;
using platform::AccessibleScene;

// A copy of what a test needs from an event, since the event and its interface may be gone once
// the handler returns. The name is read while the event is sent, so an item that leaves can still
// be checked by name afterwards.
struct SeenEvent {
  QAccessible::Event type;
  std::string name;  // the name of the item it is about, as its interface says now
  // The bits that flipped, not their new values; all clear unless the event is a StateChanged.
  QAccessible::State changed;
};

// One list shared by the whole process, because the handler has no pointer to the fixture. SetUp
// empties it, and tests empty it again before the step whose events they count.
std::vector<SeenEvent>& Seen() {
  static std::vector<SeenEvent>* seen = new std::vector<SeenEvent>();
  return *seen;
}

void Record(QAccessibleEvent* event) {
  SeenEvent seen{event->type(), {}, {}};
  if (QAccessibleInterface* iface = event->accessibleInterface()) {
    // An event without a valid interface is still recorded, with an empty name, so counts by type
    // stay right.
    if (iface->isValid()) seen.name = iface->text(QAccessible::Name).toStdString();
  }
  if (event->type() == QAccessible::StateChanged) {
    // The cast relies on the type test above: Qt sends StateChanged as a
    // QAccessibleStateChangeEvent, the class that carries the changed bits.
    seen.changed = static_cast<QAccessibleStateChangeEvent*>(event)->changedStates();
  }
  Seen().push_back(seen);
}

// Appends one item at scene.count without checking the room left. By default the item can take the
// focus and sits directly under the view (parent -1). The scene's focusedId is left alone, so a
// caller that adds a focused item sets that too.
void Add(AccessibleScene& scene, int32_t id, AccessibleRole role, const char* name,
         platform::Rect rect, uint32_t states = platform::kAccessibleFocusable,
         int32_t parent = -1) {
  AccessibleItem& item = scene.items[scene.count++];
  item = AccessibleItem{};
  item.id = id;
  item.role = role;
  item.parent = parent;
  item.states = states;
  item.rect = rect;
  std::snprintf(item.name, sizeof item.name, "%s", name);
}

// Places run along rows of twelve, 53 pixels apart across and 78 down, each card 50 x 75. Place 12
// is column 0 of row 1: left 3, top 4 + 78 = 82, right 53, bottom 157.
platform::Rect CardRect(int32_t place) {
  const int32_t left = 3 + 53 * (place % 12);
  const int32_t top = 4 + 78 * (place / 12);
  return {left, top, left + 50, top + 75};
}

// A game in play: three face-down cards, the focus on the first, やめる and the turns.
AccessibleScene PlayScene() {
  // Tests change this scene by index, which is not the id: card 12 is items[2], the button 101 is
  // items[3] and the text 200 is items[4].
  AccessibleScene scene;
  Add(scene, 0, AccessibleRole::Card, "1列目 1段目", CardRect(0),
      platform::kAccessibleFocusable | platform::kAccessibleFocused);
  Add(scene, 1, AccessibleRole::Card, "2列目 1段目", CardRect(1));
  Add(scene, 12, AccessibleRole::Card, "1列目 2段目", CardRect(12));
  Add(scene, 101, AccessibleRole::Button, "やめる", {32, 416, 160, 448});
  Add(scene, 200, AccessibleRole::Text, "3 ターン", {384, 384, 608, 416}, 0);
  // Names the same item as the focused state given to card 0 above; a test that moves the focus
  // changes both.
  scene.focusedId = 0;
  return scene;
}

class QtAccessibilityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = qttest::CreateTestWindow();
    ASSERT_NE(window_, nullptr);
    qttest::DrainMessages();
    // The view's events come to the test as they are sent: offscreen, Qt
    // has no bridge to pass them on to and drops them.
    qttest::WatchAccessibleEvents(Record);
    Seen().clear();
  }
  void TearDown() override {
    // Unhooked before the window goes, so its destruction adds nothing to the list.
    qttest::WatchAccessibleEvents(nullptr);
    if (window_ != nullptr) platform::DestroyPlatformWindow(window_);
    qttest::DiscardQueuedMessages();
  }
  // Asked for anew at each call; the tests compare the interfaces under it by pointer.
  QAccessibleInterface* View() const {
    return QAccessible::queryAccessibleInterface(qttest::ClientWidget(window_));
  }
  // A failed assertion here leaves this helper only; the test that called it runs on.
  void Publish(const AccessibleScene& scene) {
    ASSERT_TRUE(platform::PublishAccessibleScene(window_, scene));
  }
  // Returns copies in the order sent, so a result stays usable after Seen() is cleared.
  std::vector<SeenEvent> Events(QAccessible::Event type) const {
    std::vector<SeenEvent> found;
    for (const SeenEvent& event : Seen()) {
      if (event.type == type) found.push_back(event);
    }
    return found;
  }
  std::vector<std::string> ChildNames(QAccessibleInterface* parent) const {
    std::vector<std::string> names;
    for (int i = 0; i < parent->childCount(); ++i) {
      names.push_back(parent->child(i)->text(QAccessible::Name).toStdString());
    }
    return names;
  }

  platform::WindowHandle window_ = nullptr;
};

TEST_F(QtAccessibilityTest, TheViewsChildrenAreTheScenesItems) {
  QAccessibleInterface* view = View();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->childCount(), 0) << "before any scene the view has no children";
  Publish(PlayScene());

  ASSERT_EQ(view->childCount(), 5);
  EXPECT_EQ(ChildNames(view), (std::vector<std::string>{"1列目 1段目", "2列目 1段目", "1列目 2段目",
                                                        "やめる", "3 ターン"}));
  struct Expected {
    int index;
    QAccessible::Role role;
    bool focused;
    bool focusable;
  };
  // Cards and buttons both appear as Qt buttons; the text is static and cannot take the focus.
  const Expected expected[] = {
      {0, QAccessible::Button, true, true},
      {1, QAccessible::Button, false, true},
      {3, QAccessible::Button, false, true},
      {4, QAccessible::StaticText, false, false},
  };
  for (const Expected& e : expected) {
    QAccessibleInterface* child = view->child(e.index);
    ASSERT_NE(child, nullptr) << e.index;
    EXPECT_TRUE(child->isValid());
    EXPECT_EQ(child->role(), e.role) << e.index;
    EXPECT_EQ(child->state().focused, e.focused) << e.index;
    EXPECT_EQ(child->state().focusable, e.focusable) << e.index;
    EXPECT_EQ(child->parent(), view);
    EXPECT_EQ(view->indexOfChild(child), e.index);
  }
  EXPECT_EQ(view->focusChild(), view->child(0));
  // Places on the screen, from the view's own pixels.
  QWidget* widget = qttest::ClientWidget(window_);
  const QRect card = view->child(2)->rect();
  // Card 12's corner from CardRect, (3, 82), moved from the view's pixels to the screen's. childAt
  // below takes screen pixels too, so the centre of this rectangle goes in as it is.
  EXPECT_EQ(card.topLeft(), widget->mapToGlobal(QPoint(3, 82)));
  EXPECT_EQ(card.size(), QSize(50, 75));
  EXPECT_EQ(view->childAt(card.center().x(), card.center().y()), view->child(2));
}

TEST_F(QtAccessibilityTest, TheRankingIsAListOfRows) {
  AccessibleScene scene;
  Add(scene, 100, AccessibleRole::Button, "始める", {256, 416, 384, 448},
      platform::kAccessibleFocusable | platform::kAccessibleFocused);
  Add(scene, 300, AccessibleRole::List, "ランキング", {32, 16, 544, 304}, 0);
  const char* rows[5] = {"1位 12 ターン", "2位 記録なし", "3位 記録なし", "4位 記録なし",
                         "5位 記録なし"};
  // Parent 300 puts the rows under the list, so the view has two children though the scene holds
  // seven items.
  for (int32_t i = 0; i < 5; ++i) {
    Add(scene, 301 + i, AccessibleRole::ListItem, rows[i], {32, 64 + 48 * i, 544, 96 + 48 * i}, 0,
        300);
  }
  scene.focusedId = 100;
  Publish(scene);

  QAccessibleInterface* view = View();
  ASSERT_EQ(view->childCount(), 2);
  QAccessibleInterface* list = view->child(1);
  EXPECT_EQ(list->role(), QAccessible::List);
  EXPECT_EQ(list->text(QAccessible::Name).toStdString(), "ランキング");
  ASSERT_EQ(list->childCount(), 5);
  EXPECT_EQ(ChildNames(list), std::vector<std::string>(rows, rows + 5));
  EXPECT_EQ(list->child(3)->role(), QAccessible::ListItem);
  EXPECT_EQ(list->child(3)->parent(), list);
  EXPECT_EQ(list->indexOfChild(list->child(3)), 3);
}

TEST_F(QtAccessibilityTest, AFocusMoveIsAFocusEventOnTheNewlyFocusedChild) {
  Publish(PlayScene());
  Seen().clear();
  AccessibleScene moved = PlayScene();
  // The old item must lose its focused state as the new one gains it, or the scene would show two.
  moved.items[0].states = platform::kAccessibleFocusable;
  moved.items[1].states |= platform::kAccessibleFocused;
  moved.focusedId = 1;
  Publish(moved);

  const std::vector<SeenEvent> focus = Events(QAccessible::Focus);
  ASSERT_EQ(focus.size(), 1u);
  EXPECT_EQ(focus[0].name, "2列目 1段目");
  EXPECT_TRUE(View()->child(1)->state().focused);
  EXPECT_FALSE(View()->child(0)->state().focused);
  EXPECT_TRUE(Events(QAccessible::NameChanged).empty());

  // The same scene again tells nothing.
  Seen().clear();
  Publish(moved);
  EXPECT_TRUE(Seen().empty());

  // Shown again where it stands (a key after a mouse press): told again.
  moved.focusSerial = 1;
  Publish(moved);
  ASSERT_EQ(Events(QAccessible::Focus).size(), 1u);
  EXPECT_EQ(Events(QAccessible::Focus)[0].name, "2列目 1段目");
}

TEST_F(QtAccessibilityTest, ACardThatTurnsOrLeavesIsTold) {
  Publish(PlayScene());
  QAccessibleInterface* leaving = View()->child(2);
  // Taken before the next scene, since the interface itself may not be used once its card has
  // left; the id can still be looked up.
  const QAccessible::Id leavingId = QAccessible::uniqueId(leaving);
  Seen().clear();

  // Card 0 turns face up, card 12 leaves and the quit button is dimmed.
  AccessibleScene next = PlayScene();
  std::snprintf(next.items[0].name, sizeof next.items[0].name, "%s", "ハートの7");
  next.items[0].states |= platform::kAccessibleFaceUp;
  // Closes the gap card 12 leaves. The button moves to index 2, where it is dimmed below, and the
  // count of 4 drops the old last entry.
  next.items[2] = next.items[3];
  next.items[3] = next.items[4];
  next.count = 4;
  next.items[2].states |= platform::kAccessibleDisabled;
  Publish(next);

  const std::vector<SeenEvent> renamed = Events(QAccessible::NameChanged);
  ASSERT_EQ(renamed.size(), 1u);
  EXPECT_EQ(renamed[0].name, "ハートの7");
  EXPECT_EQ(View()->child(0)->text(QAccessible::Name).toStdString(), "ハートの7");
  const std::vector<SeenEvent> gone = Events(QAccessible::ObjectDestroyed);
  ASSERT_EQ(gone.size(), 1u);
  EXPECT_EQ(gone[0].name, "1列目 2段目") << "told while it could still be named";
  EXPECT_EQ(QAccessible::accessibleInterface(leavingId), nullptr);
  ASSERT_EQ(View()->childCount(), 4);
  const std::vector<SeenEvent> states = Events(QAccessible::StateChanged);
  // Card 0's face-up flag changed as well, yet the button alone sends a state change; the card's
  // turn is told by its new name.
  ASSERT_EQ(states.size(), 1u);
  EXPECT_EQ(states[0].name, "やめる");
  EXPECT_TRUE(states[0].changed.disabled);
  EXPECT_TRUE(View()->child(2)->state().disabled);
  EXPECT_TRUE(Events(QAccessible::Focus).empty()) << "the focus stayed on card 0";

  // It turns back: its place's name again.
  Seen().clear();
  Publish(PlayScene());
  ASSERT_EQ(Events(QAccessible::NameChanged).size(), 1u);
  EXPECT_EQ(Events(QAccessible::NameChanged)[0].name, "1列目 1段目");
  EXPECT_EQ(Events(QAccessible::ObjectCreated).size(), 1u);
  EXPECT_EQ(Events(QAccessible::ObjectCreated)[0].name, "1列目 2段目");
}

TEST_F(QtAccessibilityTest, AnAnnouncementRenamesTheStatusText) {
  Publish(PlayScene());
  Seen().clear();
  AccessibleScene said = PlayScene();
  // The status text is a new item, so its first words bring both an ObjectCreated and a
  // NameChanged.
  Add(said, 202, AccessibleRole::Text, "ペア ハートの7 と ダイヤの7", {0, 0, 0, 0}, 0);
  std::snprintf(said.announcement, sizeof said.announcement, "%s", "ペア ハートの7 と ダイヤの7");
  said.announcementSerial = 1;
  Publish(said);
  ASSERT_EQ(Events(QAccessible::ObjectCreated).size(), 1u);
  std::vector<SeenEvent> renamed = Events(QAccessible::NameChanged);
  ASSERT_EQ(renamed.size(), 1u);
  EXPECT_EQ(renamed[0].name, "ペア ハートの7 と ダイヤの7");

  // The same words said again (another pair of sevens) are said again.
  Seen().clear();
  // The item's name is unchanged here, so the rename event comes from the serial.
  said.announcementSerial = 2;
  Publish(said);
  renamed = Events(QAccessible::NameChanged);
  ASSERT_EQ(renamed.size(), 1u);
  EXPECT_EQ(renamed[0].name, "ペア ハートの7 と ダイヤの7");
}

TEST_F(QtAccessibilityTest, AWindowGoneRefusesTheScene) {
  platform::DestroyPlatformWindow(window_);
  EXPECT_FALSE(platform::PublishAccessibleScene(window_, PlayScene()));
  // Keeps TearDown from destroying the window a second time.
  window_ = nullptr;
}

}  // namespace
