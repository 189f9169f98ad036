// Element ids, removal and the show/hide rule of the overlay list.
#include <gtest/gtest.h>

#include <vector>

#include "OverlayTestSupport.h"
#include "vyx/vyxGraphicalOverlay.hpp"

namespace {

using vyx_test::CountingElement;

// A list whose elements record their deletion order.
struct CountingList {
  // The callback captures this, so a CountingList must stay where it was built while its elements
  // live; a copy or move would leave them recording into the old object.
  CountingElement* add(VyxOverlayType kind) {
    CountingElement* element = new CountingElement(kind, [this](CountingElement* e) { deleted.push_back(e); });
    list.AddGraphicalElement(element);
    return element;
  }
  // The list does not delete its elements when it is destroyed, so they are removed here. This has
  // to happen in the destructor body: the callbacks append to deleted, which as the later member
  // is destroyed before list.
  ~CountingList() { list.RemoveElementsOfType(VYX_OVERLAY_ALL); }

  VyxGraphicalOverlay list;
  // Holds the addresses of elements already being destroyed, in order of deletion; compare them,
  // but never dereference them.
  std::vector<CountingElement*> deleted;
};

// Gives one flag per list entry, in list order, with the sense of IsHidden() turned round so that
// true means shown.
std::vector<bool> shownFlags(VyxGraphicalOverlay& list) {
  std::vector<bool> flags;
  for (VyxGraphicalElement* element : *list.GetListOfGraphicalElements()) flags.push_back(!element->IsHidden());
  return flags;
}

TEST(OverlayList, IdsCountFromOnePerListAndAreNeverReused) {
  CountingList first;
  CountingList second;
  first.add(VYX_OVERLAY_ELLIPSE);
  CountingElement* text = first.add(VYX_OVERLAY_TEXT);
  first.add(VYX_OVERLAY_LINE);
  second.add(VYX_OVERLAY_REF_LINE);
  first.list.RemoveGraphicalElement(text);
  first.list.AddGraphicalElement(nullptr);  // ignored, takes no id
  first.add(VYX_OVERLAY_REF_LINE);
  // The ellipse, text and line took 1, 2 and 3. Removing the text does not free its 2 and the null
  // pointer uses up nothing, so the next element gets 4.
  EXPECT_EQ(first.list.GetListOfElementIDs(), QStringList({"Ellipse: 1", "Line: 3", "Reference Line: 4"}));
  EXPECT_EQ(second.list.GetListOfElementIDs(), QStringList({"Reference Line: 1"}));
  EXPECT_EQ(first.list.GetListOfGraphicalElements()->size(), 3);
}

TEST(OverlayList, RemovalDeletesListedElementsOnly) {
  CountingList overlay;
  CountingElement* a = overlay.add(VYX_OVERLAY_CROSS);
  CountingElement* b = overlay.add(VYX_OVERLAY_LINE);
  CountingElement* c = overlay.add(VYX_OVERLAY_CROSS);
  CountingElement* d = overlay.add(VYX_OVERLAY_TEXT);

  bool stranger_deleted = false;
  // Has the same kind as two listed crosses but was never added, so the list must neither delete
  // it nor mistake it for one of them; the test deletes it itself.
  CountingElement* stranger =
      new CountingElement(VYX_OVERLAY_CROSS, [&](CountingElement*) { stranger_deleted = true; });
  overlay.list.RemoveGraphicalElement(stranger);
  EXPECT_FALSE(stranger_deleted);
  delete stranger;

  overlay.list.RemoveElementsOfType(VYX_OVERLAY_CROSS);  // last first
  // The crosses stand first and third, and removal runs from the back: c goes before a. The later
  // removal of all kinds meets the remaining b and d the same way, giving d, then b.
  EXPECT_EQ(overlay.deleted, (std::vector<CountingElement*>{c, a}));
  overlay.list.RemoveElementsOfType(VYX_OVERLAY_ELLIPSE);
  EXPECT_EQ(overlay.deleted.size(), 2u);
  overlay.list.RemoveElementsOfType(VYX_OVERLAY_ALL);
  EXPECT_EQ(overlay.deleted, (std::vector<CountingElement*>{c, a, d, b}));
  EXPECT_TRUE(overlay.list.GetListOfGraphicalElements()->isEmpty());
}

// An element added twice is listed twice (the second id wins) and deleted once.
TEST(OverlayList, ElementAddedTwiceIsDeletedOnce) {
  // Runs the same setup through both ways of removal, by kind and by pointer.
  for (bool by_kind : {true, false}) {
    CountingList overlay;
    CountingElement* twice = overlay.add(VYX_OVERLAY_LINE);
    overlay.add(VYX_OVERLAY_TEXT);
    overlay.list.AddGraphicalElement(twice);
    // The id belongs to the element, not to the list entry: the line had 1, the second adding
    // gives it 3, and both entries then show 3.
    EXPECT_EQ(overlay.list.GetListOfElementIDs(), QStringList({"Line: 3", "Text: 2", "Line: 3"}));
    if (by_kind) {
      overlay.list.RemoveElementsOfType(VYX_OVERLAY_LINE);
    } else {
      overlay.list.RemoveGraphicalElement(twice);
    }
    EXPECT_EQ(overlay.deleted, (std::vector<CountingElement*>{twice}));
    // Both entries must go with the one deletion; a remaining one would point to a destroyed
    // element.
    EXPECT_EQ(overlay.list.GetListOfElementIDs(), QStringList({"Text: 2"}));
  }
}

TEST(OverlayList, DestroyingTheListDeletesNone) {
  int deleted = 0;
  CountingElement* element = new CountingElement(VYX_OVERLAY_LINE, [&](CountingElement*) { ++deleted; });
  {
    VyxGraphicalOverlay list;
    list.AddGraphicalElement(element);
  }
  EXPECT_EQ(deleted, 0);
  delete element;
  // Shows that the counter does react to a deletion, so the zero above is meaningful.
  EXPECT_EQ(deleted, 1);
}

TEST(OverlayList, ElementsByTag) {
  CountingList overlay;
  overlay.add(VYX_OVERLAY_LINE);
  overlay.add(VYX_OVERLAY_LINE);
  // An empty tag is matched like any other here and finds the elements whose tag is empty.
  EXPECT_EQ(overlay.list.GetElementByTag("").size(), 2);
  EXPECT_TRUE(overlay.list.GetElementByTag("a").isEmpty());  // tags are empty
}

// Each case starts from: ellipses 1, 2, 4, 5 (5 tagged "A"), a line 3 tagged "A"; flags as given.
struct ShowCase {
  const char* name;
  // Indexed by list position, as is after: the element with id 1 has flag 0.
  std::vector<bool> before;
  std::function<void(VyxGraphicalOverlay&)> action;
  std::vector<bool> after;
};

class TaggedElement : public CountingElement {
 public:
  TaggedElement(VyxOverlayType kind, const char* tag) : CountingElement(kind, [](CountingElement*) {}) {
    // Set in the element's own properties, since the CountingElement constructor used here takes
    // only a kind and a callback.
    element_properties.tag = tag;
  }
};

// Showing by ids also hides what is not named: in the second case all five start shown, and "3"
// leaves only the third. A blank id list or a false showIds falls back to the whole kind, and
// elements of other kinds keep their flags.
TEST(OverlayList, ShowHideTable) {
  const std::vector<bool> all_shown(5, true);
  const std::vector<bool> all_hidden(5, false);
  const ShowCase cases[] = {
      {"ids ' 2  4 ' of ellipses",
       all_hidden,
       [](VyxGraphicalOverlay& l) { l.ShowElementsOfType(VYX_OVERLAY_ELLIPSE, true, " 2  4 "); },
       {false, true, false, true, false}},
      {"ids of every kind",
       all_shown,
       [](VyxGraphicalOverlay& l) { l.ShowElementsOfType(VYX_OVERLAY_ALL, true, "3"); },
       {false, false, true, false, false}},
      {"blank id list shows the kind",
       all_hidden,
       [](VyxGraphicalOverlay& l) { l.ShowElementsOfType(VYX_OVERLAY_ELLIPSE, true, "   "); },
       {true, true, false, true, true}},
      {"ids ignored without showIds",
       all_hidden,
       [](VyxGraphicalOverlay& l) { l.ShowElementsOfType(VYX_OVERLAY_ELLIPSE, false, "1"); },
       {true, true, false, true, true}},
      {"hide kind",
       all_shown,
       [](VyxGraphicalOverlay& l) { l.HideElementsOfType(VYX_OVERLAY_LINE); },
       {true, true, false, true, true}},
      {"show tag",
       all_hidden,
       [](VyxGraphicalOverlay& l) { l.ShowElementsOfTag("A"); },
       {false, false, true, false, true}},
      {"tag is case-sensitive", all_hidden, [](VyxGraphicalOverlay& l) { l.ShowElementsOfTag("a"); }, all_hidden},
      {"hide tag",
       all_shown,
       [](VyxGraphicalOverlay& l) { l.HideElementsOfTag("A"); },
       {true, true, false, true, false}},
      {"empty tag shows all", all_hidden, [](VyxGraphicalOverlay& l) { l.ShowElementsOfTag(""); }, all_shown},
      {"empty tag hides all", all_shown, [](VyxGraphicalOverlay& l) { l.HideElementsOfTag(""); }, all_hidden},
      {"show all", all_hidden, [](VyxGraphicalOverlay& l) { l.ShowAllElements(); }, all_shown},
      {"hide all", all_shown, [](VyxGraphicalOverlay& l) { l.HideAllElements(); }, all_hidden},
      {"tool tip without ':' has no id",
       all_hidden,
       [](VyxGraphicalOverlay& l) {
         // Ids are looked up through the tool tip. "two" has no colon, so this element answers
         // neither to "2" nor to "two", while "Ellipse: 4: extra" still yields 4 despite the
         // second colon.
         l.GetListOfGraphicalElements()->at(1)->setToolTip("two");
         l.GetListOfGraphicalElements()->at(3)->setToolTip("Ellipse: 4: extra");
         l.ShowElementsOfType(VYX_OVERLAY_ALL, true, "2 4 two");
       },
       {false, false, false, true, false}},
  };
  for (const ShowCase& c : cases) {
    // A new list for each case starts its ids at 1 again, which the id strings in the table rely
    // on.
    VyxGraphicalOverlay list;
    const VyxOverlayType kinds[] = {VYX_OVERLAY_ELLIPSE, VYX_OVERLAY_ELLIPSE, VYX_OVERLAY_LINE, VYX_OVERLAY_ELLIPSE,
                                    VYX_OVERLAY_ELLIPSE};
    const char* tags[] = {"", "", "A", "", "A"};
    for (int i = 0; i < 5; ++i) {
      VyxGraphicalElement* element = new TaggedElement(kinds[i], tags[i]);
      element->SetShowFlag(c.before[i]);
      list.AddGraphicalElement(element);
    }
    c.action(list);
    EXPECT_EQ(shownFlags(list), c.after) << c.name;
    // Looking up a tag ignores the shown flag: the line and the last ellipse are found whether the
    // action left them shown or hidden.
    EXPECT_EQ(list.GetElementByTag("A").size(), 2) << c.name;
    // Needed in each round, as the list would otherwise go out of scope and leave its five
    // elements undeleted.
    list.RemoveElementsOfType(VYX_OVERLAY_ALL);
  }
}

}  // namespace
