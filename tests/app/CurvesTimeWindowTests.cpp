// The time window that the curves and the dope sheet share: fit-all, the least and the greatest
// span, its middle over the animation, zoom about a time, pan, and paging along with the
// playhead.

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/curves/CurvesTimeWindow.h"

namespace kalivor {
namespace {

// An animation from frame 0 to 100, shown whole.
void Fit(TCurvesTimeWindow& Window) { Window.SetRange(0, 100, true); }

TEST(CurvesTimeWindow, FitAllShowsTheWholeRangeWithAMargin) {
  struct TCase {
    double First, Last;
    double From, To;
  };
  const TCase cases[] = {
      {0, 100, -1, 101},
      {1, 61, 0.4, 61.6},
      {10, 10, 7.96, 12.04},  // one frame: the least span, centred on it
      {5, 6, 3.46, 7.54},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.First);
    TCurvesTimeWindow window;
    window.SetRange(c.First, c.Last, true);
    EXPECT_NEAR(window.From(), c.From, 1e-9);
    EXPECT_NEAR(window.To(), c.To, 1e-9);
  }
}

TEST(CurvesTimeWindow, ShowKeepsTheSpanWithinItsLimitsAndItsMiddleOverTheRange) {
  struct TCase {
    const char* What;
    double From, To;
    double WantFrom, WantTo;
  };
  const TCase cases[] = {
      {"inside", 20, 40, 20, 40},
      {"narrower than the least span", 50, 51, 48.5, 52.5},
      {"wider than ten times the range", -2000, 2000, -500, 500},
      {"far left of the range", -500, -400, -50, 50},
      {"far right of the range", 400, 500, 50, 150},
      {"reversed: the least span about the middle", 60, 40, 48, 52},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TCurvesTimeWindow window;
    Fit(window);
    window.Show(c.From, c.To);
    EXPECT_NEAR(window.From(), c.WantFrom, 1e-9);
    EXPECT_NEAR(window.To(), c.WantTo, 1e-9);
  }
  TCurvesTimeWindow window;
  Fit(window);
  QSignalSpy changed(&window, &TCurvesTimeWindow::Changed);
  window.Show(std::numeric_limits<double>::quiet_NaN(), 10);
  window.Show(20, std::numeric_limits<double>::infinity());
  EXPECT_EQ(changed.count(), 0) << "times that are not finite are ignored";
  EXPECT_NEAR(window.From(), -1, 1e-9);
  window.Show(-1, 101);
  EXPECT_EQ(changed.count(), 0) << "no change, no signal";
}

TEST(CurvesTimeWindow, ZoomKeepsItsTimeInPlaceAndPanMovesBoth) {
  TCurvesTimeWindow window;
  Fit(window);
  window.Show(0, 100);
  window.ZoomAbout(25, 0.5);
  EXPECT_NEAR(window.From(), 12.5, 1e-9);
  EXPECT_NEAR(window.To(), 62.5, 1e-9);
  // 25 stays a quarter of the way in.
  EXPECT_NEAR((25 - window.From()) / (window.To() - window.From()), 0.25, 1e-9);
  window.ZoomAbout(25, 0);
  window.ZoomAbout(25, -1);
  EXPECT_NEAR(window.To() - window.From(), 50, 1e-9) << "no zoom by a factor that is not above 0";
  window.Pan(10);
  EXPECT_NEAR(window.From(), 22.5, 1e-9);
  EXPECT_NEAR(window.To(), 72.5, 1e-9);
  window.Pan(1000);
  EXPECT_NEAR(window.From(), 75, 1e-9) << "the middle stays within the range";
}

TEST(CurvesTimeWindow, RevealPagesToATimeOutsideTheWindow) {
  struct TCase {
    double T;
    double From, To;
  };
  const TCase cases[] = {
      {30, 20, 40},   // inside: unchanged
      {45, 27, 47},   // past the right edge: a tenth in from it
      {10, 8, 28},    // before the left edge: a tenth in from it
      {std::numeric_limits<double>::quiet_NaN(), 20, 40},
      {150, 20, 40},  // outside the range: a range to come
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.T);
    TCurvesTimeWindow window;
    Fit(window);
    window.Show(20, 40);
    window.Reveal(c.T);
    EXPECT_NEAR(window.From(), c.From, 1e-9);
    EXPECT_NEAR(window.To(), c.To, 1e-9);
  }
}

TEST(CurvesTimeWindow, ANewRangeKeepsTheWindowUnlessAskedToFit) {
  TCurvesTimeWindow window;
  Fit(window);
  window.Show(20, 40);
  window.SetRange(0, 200, false);
  EXPECT_NEAR(window.From(), 20, 1e-9);
  EXPECT_NEAR(window.To(), 40, 1e-9);
  // A shorter animation pulls the window back: its middle at the last frame at most.
  window.SetRange(0, 10, false);
  EXPECT_NEAR(window.From(), 0, 1e-9);
  EXPECT_NEAR(window.To(), 20, 1e-9);
  window.SetRange(0, 10, true);
  EXPECT_NEAR(window.From(), -0.1, 1e-9);
  EXPECT_NEAR(window.To(), 10.1, 1e-9);
}

// A window that showed the whole range follows the range when it moves (a crop, a retime, their
// undo); the same range again changes nothing.
TEST(CurvesTimeWindow, AWindowThatShowedTheWholeRangeFollowsIt) {
  struct TCase {
    const char* What;
    double First, Last;
    double From, To;
  };
  const TCase cases[] = {
      {"cropped", 20, 60, 19.6, 60.4},
      {"the first frame moved only", 50, 100, 49.5, 100.5},
      {"grown", 0, 400, -4, 404},
      {"the same range", 0, 100, -1, 101},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TCurvesTimeWindow window;
    Fit(window);
    window.SetRange(c.First, c.Last, false);
    EXPECT_NEAR(window.From(), c.From, 1e-9);
    EXPECT_NEAR(window.To(), c.To, 1e-9);
  }
  // Zoomed out past the range, the window still showed all of it.
  TCurvesTimeWindow window;
  Fit(window);
  window.Show(-100, 200);
  window.SetRange(20, 60, false);
  EXPECT_NEAR(window.From(), 19.6, 1e-9);
}

}  // namespace
}  // namespace kalivor
