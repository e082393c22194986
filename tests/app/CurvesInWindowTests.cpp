// The curves dock in the window: View > Curves, clicks and drags in the curves and the dope sheet
// that move the document's one playhead (the frame list, the inspector, the transport and the
// figure follow), a click on a name in the dope sheet that selects the joint, Ctrl and a click in
// the joint list for more joints, zoom, pan and Frame All on the shared time window, Frame
// Selected, the lanes' scroll, the readout under the pointer, the time axis after a crop and in
// seconds, and what the settings keep.

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include <algorithm>
#include <vector>

#include "ViewerFixture.h"
#include "app/curves/CurvesPanel.h"
#include "app/curves/CurvesTimeWindow.h"
#include "app/curves/CurvesView.h"
#include "app/curves/DopeSheetView.h"
#include "app/document/AnimationDocument.h"
#include "app/preview/JointSelection.h"
#include "app/preview/Playhead.h"
#include "app/preview/SkeletonView.h"
#include "app/preview/TransportBar.h"
#include "app/timeline/TimelineCommands.h"
#include "draw/CurvesPainter.h"
#include "draw/DopeSheetPainter.h"

namespace kalivor::test {
namespace {

class TCurvesWindow : public TViewerTest {
 protected:
  // The window with wave.seq (frames 1, 4, 7) open and the curves shown.
  TMainWindow& StartWithWave() {
    TMainWindow& w = Start();
    OpenFile(WriteWaveBinary(Dir.File("wave.seq")));
    w.Layout->mnuCurves->trigger();
    // The dock's widgets take their sizes once the window has laid them out.
    QApplication::processEvents();
    return w;
  }
  double Time() const { return Window->Document->Playhead()->Time(); }
  TCurvesPanel& Panel() const { return *Window->dckCurves->Panel; }

  // A left-button drag through the points Xs at height Y, as the user makes it.
  static void DragThrough(QWidget* Widget, const std::vector<double>& Xs, double Y) {
    ASSERT_FALSE(Xs.empty());
    auto send = [Widget](QEvent::Type Type, double X, double Y, Qt::MouseButton Button, Qt::MouseButtons Buttons) {
      const QPointF at(X, Y);
      QMouseEvent event(Type, at, Widget->mapToGlobal(at), Button, Buttons, Qt::NoModifier);
      QApplication::sendEvent(Widget, &event);
    };
    send(QEvent::MouseButtonPress, Xs.front(), Y, Qt::LeftButton, Qt::LeftButton);
    for (size_t i = 1; i < Xs.size(); ++i) send(QEvent::MouseMove, Xs[i], Y, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, Xs.back(), Y, Qt::LeftButton, Qt::NoButton);
  }
  // One notch of the vertical wheel (Notches < 0 turns it towards the user) at X, Y.
  static void Wheel(QWidget* Widget, double X, double Y, int Notches, Qt::KeyboardModifiers Modifiers = {}) {
    const QPointF at(X, Y);
    QWheelEvent event(at, Widget->mapToGlobal(at), QPoint(), QPoint(0, 120 * Notches), Qt::NoButton, Modifiers,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(Widget, &event);
  }
};

TEST_F(TCurvesWindow, ViewCurvesShowsTheDockOnlyWithThePreview) {
  TMainWindow& w = Start();
  EXPECT_FALSE(w.Layout->mnuCurves->isChecked());
  EXPECT_FALSE(w.dckCurves->isVisible()) << "hidden until asked for";
  EXPECT_TRUE(w.Layout->mnuCurves->isEnabled());

  w.Layout->mnuCurves->trigger();
  EXPECT_TRUE(w.Layout->mnuCurves->isChecked());
  EXPECT_TRUE(w.dckCurves->isVisible());
  EXPECT_GT(Panel().CurvesView->height(), 0);
  EXPECT_GT(Panel().DopeSheet->height(), 0);

  // Without the preview the window is the fixed one of old: no dock, and no menu item for it.
  w.Layout->mnuPreview->trigger();
  EXPECT_FALSE(w.dckCurves->isVisible());
  EXPECT_FALSE(w.Layout->mnuCurves->isEnabled());
  EXPECT_TRUE(w.Layout->mnuCurves->isChecked()) << "the choice is kept for when the preview comes back";
  w.Layout->mnuPreview->trigger();
  EXPECT_TRUE(w.dckCurves->isVisible());

  w.Layout->mnuCurves->trigger();
  EXPECT_FALSE(w.dckCurves->isVisible());
  EXPECT_FALSE(w.Layout->mnuCurves->isChecked());
}

// The window's size with the curves is the user's: it comes back as it was left when the preview
// is hidden and shown again and after a restart. Only turning the curves on makes room for them.
TEST_F(TCurvesWindow, TheWindowKeepsItsSizeWithTheCurves) {
  TMainWindow& w = Start();
  w.Layout->mnuCurves->trigger();
  w.resize(1200, 700);
  QCoreApplication::processEvents();
  ASSERT_EQ(w.size(), QSize(1200, 700));
  ASSERT_TRUE(w.dckCurves->isVisible());

  w.Layout->mnuPreview->trigger();
  w.Layout->mnuPreview->trigger();
  QCoreApplication::processEvents();
  EXPECT_TRUE(w.dckCurves->isVisible());
  EXPECT_EQ(w.size(), QSize(1200, 700)) << "after hiding and showing the preview";

  Stop();
  TMainWindow& again = Start();
  QCoreApplication::processEvents();
  EXPECT_TRUE(again.dckCurves->isVisible());
  EXPECT_EQ(again.size(), QSize(1200, 700)) << "after a restart";
  EXPECT_GT(Panel().CurvesView->height(), 0);

  // Curves turned off and on again come with their room, as the first time.
  again.Layout->mnuCurves->trigger();
  again.Layout->mnuCurves->trigger();
  QCoreApplication::processEvents();
  EXPECT_GT(again.height(), 700);
}

TEST_F(TCurvesWindow, ClickAndDragInTheCurvesMoveTheOnePlayhead) {
  TMainWindow& w = StartWithWave();
  TCurvesView* view = Panel().CurvesView;
  ASSERT_TRUE(view->isVisible());
  ASSERT_EQ(Time(), 1);
  const QImage atOne = w.SkeletonView->grab().toImage();
  const double y = view->height() / 2.0;

  struct TClick {
    double T;         // where the click falls, in frames
    double Expected;  // the playhead after it
    int ListRow;      // the frame list's selected row
    const char* Frame;
  };
  const TClick clicks[] = {
      {7, 7, 2, "7"},
      {4.3, 4, 1, "4"},    // whole frames only
      {5.6, 6, 1, "4"},    // between keys: the frame at or before is current
      {-20, 1, 0, "1"},    // left of the animation: its first frame
      {1e6, 7, 2, "7"},    // right of it: its last
  };
  for (const TClick& click : clicks) {
    SCOPED_TRACE(click.T);
    const double x = std::clamp(view->XOf(click.T), 1.0, view->PaintArea().right() - 1);
    QTest::mouseClick(view, Qt::LeftButton, {}, QPointF(x, y).toPoint());
    EXPECT_EQ(Time(), click.Expected);
    EXPECT_EQ(SelectedRow(w.Inspector->lstFrames), click.ListRow);
    EXPECT_EQ(w.Inspector->FramePane->lblFrameNumber->Caption(), click.Frame);
    EXPECT_EQ(w.TransportBar->lblFrame->text(), QString("%1 / 7").arg(click.Expected));
  }
  // The figure is the one of the playhead's time: at 7 the pelvis has turned.
  EXPECT_NE(w.SkeletonView->grab().toImage(), atOne);

  // A drag scrubs through the frames and stays where it was let go.
  std::vector<double> times;
  QObject::connect(w.Document->Playhead(), &TPlayhead::TimeChanged, view, [&times](double T) { times.push_back(T); });
  DragThrough(view, {view->XOf(1), view->XOf(2), view->XOf(3), view->XOf(5)}, y);
  EXPECT_EQ(times, std::vector<double>({1, 2, 3, 5}));
  EXPECT_EQ(Time(), 5);
  EXPECT_EQ(SelectedRow(w.Inspector->lstFrames), 1);
  // Back at the first frame, the figure is as it was.
  w.Document->Playhead()->SetTime(1);
  EXPECT_EQ(w.SkeletonView->grab().toImage(), atOne);
}

TEST_F(TCurvesWindow, TheDopeSheetScrubsSelectsAJointByItsNameAndHighlightsItsRow) {
  TMainWindow& w = StartWithWave();
  TDopeSheetView* sheet = Panel().DopeSheet;
  ASSERT_TRUE(sheet->isVisible());
  ASSERT_EQ(Items(w.Inspector->lstJoints), QStringList({"pelvis", "head", "neck"}));

  // Scrubbing: a click and a drag among the ticks.
  const double y = sheet->RowRect(TDopeSheetPainter::kFigureRows).center().y();
  QTest::mouseClick(sheet, Qt::LeftButton, {}, QPointF(sheet->XOf(4), y).toPoint());
  EXPECT_EQ(Time(), 4);
  EXPECT_EQ(SelectedRow(w.Inspector->lstFrames), 1);
  DragThrough(sheet, {sheet->XOf(4), sheet->XOf(6.8)}, y);
  EXPECT_EQ(Time(), 7);
  EXPECT_EQ(SelectedRow(w.Inspector->lstFrames), 2);
  EXPECT_EQ(w.Inspector->FramePane->lblFrameNumber->Caption(), "7");

  // A click on a joint's name selects it everywhere; the figure's rows select nothing.
  const double nameX = sheet->PaintArea().left() + 10;
  struct TNameClick {
    int Row;
    int ListRow;
    const char* Joint;
  };
  const TNameClick names[] = {
      {TDopeSheetPainter::RowOfJoint(2), 2, "neck"},
      {TDopeSheetPainter::RowOfJoint(1), 1, "head"},
      {0, 1, "head"},  // the figure's location x
  };
  for (const TNameClick& click : names) {
    SCOPED_TRACE(click.Row);
    QTest::mouseClick(sheet, Qt::LeftButton, {}, QPointF(nameX, sheet->RowRect(click.Row).center().y()).toPoint());
    EXPECT_EQ(SelectedRow(w.Inspector->lstJoints), click.ListRow);
    EXPECT_EQ(w.Document->JointSelection()->Joint(), click.Joint);
    EXPECT_EQ(Time(), 7) << "a click on a name does not scrub";
  }

  // The selected joint's row, and it alone, is highlighted; the list's choice moves it.
  auto rowColour = [sheet](int Joint) {
    const QImage image = sheet->grab().toImage();
    // Between the keys at 1 and 4, away from the ticks and the playhead (at 7).
    const QPoint at(static_cast<int>(sheet->XOf(2.5)),
                    static_cast<int>(sheet->RowRect(TDopeSheetPainter::RowOfJoint(Joint)).center().y()));
    return image.pixelColor(at * image.devicePixelRatio());
  };
  EXPECT_EQ(rowColour(1), TDopeSheetColours::Selected());
  EXPECT_NE(rowColour(0), TDopeSheetColours::Selected());
  EXPECT_NE(rowColour(2), TDopeSheetColours::Selected());
  ClickRow(w.Inspector->lstJoints, 0);
  EXPECT_EQ(rowColour(0), TDopeSheetColours::Selected());
  EXPECT_NE(rowColour(1), TDopeSheetColours::Selected());
}

TEST_F(TCurvesWindow, CtrlAndAClickInTheJointListAddsAndRemovesAJointsCurves) {
  TMainWindow& w = StartWithWave();
  ASSERT_EQ(w.Document->JointSelection()->Joint(), "pelvis");
  EXPECT_EQ(Panel().CurvesView->Scene().Joints, std::vector<int>({0}));
  auto ctrlClick = [&w](int Row) {
    const QRect rect = w.Inspector->lstJoints->visualItemRect(w.Inspector->lstJoints->item(Row));
    QTest::mouseClick(w.Inspector->lstJoints->viewport(), Qt::LeftButton, Qt::ControlModifier, rect.center());
  };

  struct TStep {
    const char* What;
    int CtrlClickRow;  // -1: a plain click on row PlainRow
    int PlainRow;
    std::vector<int> Joints;
    const char* Label;
  };
  const TStep steps[] = {
      {"add the neck", 2, -1, {0, 2}, "pelvis, neck"},
      {"add the head", 1, -1, {0, 2, 1}, "pelvis, neck, head"},
      {"the selected joint stays", 0, -1, {0, 2, 1}, "pelvis, neck, head"},
      {"remove the neck", 2, -1, {0, 1}, "pelvis, head"},
      // The pelvis was shown as the selected joint; the head is shown once.
      {"select the head", -1, 1, {1}, "head"},
  };
  for (const TStep& step : steps) {
    SCOPED_TRACE(step.What);
    if (step.CtrlClickRow >= 0)
      ctrlClick(step.CtrlClickRow);
    else
      ClickRow(w.Inspector->lstJoints, step.PlainRow);
    EXPECT_EQ(Panel().CurvesView->Scene().Joints, step.Joints);
    EXPECT_EQ(Panel().lblJoints->text(), step.Label);
    EXPECT_EQ(Panel().CurvesView->Scene().HighlightedJoint, step.Joints.front());
  }
  EXPECT_EQ(SelectedRow(w.Inspector->lstJoints), 1) << "Ctrl and a click leave the list's selection alone";

  // Another animation starts with the selected joint alone.
  OpenFile(WriteWalkText(Dir.File("walk.seq")));
  EXPECT_EQ(Panel().CurvesView->Scene().Joints.size(), 1u);
  EXPECT_TRUE(Panel().ExtraJoints().isEmpty());
}

TEST_F(TCurvesWindow, TheWheelZoomsAndPansBothViewsTogetherAndFitAllShowsEverything) {
  TMainWindow& w = StartWithWave();
  TCurvesView* view = Panel().CurvesView;
  TDopeSheetView* sheet = Panel().DopeSheet;
  const TCurvesTimeWindow& window = *Panel().TimeWindow;
  const double fittedFrom = window.From(), fittedTo = window.To();
  EXPECT_LT(fittedFrom, 1);
  EXPECT_GT(fittedTo, 7);
  const double y = view->height() / 2.0;

  // Zoom in about frame 4: it stays under the pointer, the span shrinks, the sheet follows.
  const double x4 = view->XOf(4);
  Wheel(view, x4, y, 1);
  const double zoomedSpan = window.To() - window.From();
  EXPECT_LT(zoomedSpan, fittedTo - fittedFrom);
  EXPECT_NEAR(view->XOf(4), x4, 0.5);
  EXPECT_NEAR(sheet->XOf(4), view->XOf(4), 0.5) << "one time window for both";

  // Shift and the wheel pan over the dope sheet without zooming.
  const double from = window.From();
  Wheel(sheet, sheet->XOf(4), sheet->RowRect(TDopeSheetPainter::kFigureRows).center().y(), -1, Qt::ShiftModifier);
  EXPECT_NEAR(window.To() - window.From(), zoomedSpan, 1e-9);
  EXPECT_GT(window.From(), from);
  EXPECT_EQ(Time(), 1) << "zooming and panning leave the playhead alone";

  // A playhead outside the window (as when the animation plays on) brings the window along.
  w.Document->Playhead()->SetTime(7);
  EXPECT_LE(window.From(), 7);
  EXPECT_GE(window.To(), 7);
  EXPECT_NEAR(window.To() - window.From(), zoomedSpan, 1e-9);
  w.Document->Playhead()->SetTime(1);

  // Zooming out stops at ten times the animation's span; fit-all comes back to the whole.
  for (int i = 0; i < 40; ++i) Wheel(view, x4, y, -1);
  EXPECT_LE(window.To() - window.From(), 10 * (7 - 1) + 1e-9);
  QTest::mouseClick(Panel().btFrameAll, Qt::LeftButton);
  EXPECT_DOUBLE_EQ(window.From(), fittedFrom);
  EXPECT_DOUBLE_EQ(window.To(), fittedTo);

  // Home in the curves fits too.
  Wheel(view, x4, y, 3);
  ASSERT_NE(window.From(), fittedFrom);
  view->setFocus();
  QTest::keyClick(view, Qt::Key_Home);
  EXPECT_DOUBLE_EQ(window.From(), fittedFrom);
  EXPECT_DOUBLE_EQ(window.To(), fittedTo);
}

// F frames the selected joint's lanes on the values in the time window: the pelvis of wave.seq
// turns from 0 to 90 degrees about x between frames 1 and 7, so in a window on frames 1 to 4 (which
// the window widens to its least span, 0.5 to 4.5) its quaternion x rises about half as far as over
// the whole animation; framed, it fills its lane. A (or Frame All) frames every value and the whole
// animation again.
TEST_F(TCurvesWindow, FrameSelectedFillsTheSelectedJointsLanesAndFrameAllComesBack) {
  TMainWindow& w = StartWithWave();
  TCurvesView* view = Panel().CurvesView;
  ASSERT_EQ(w.Document->JointSelection()->Joint(), "pelvis");
  Panel().TimeWindow->Show(1, 4);
  // The red x curve's height in its lane (the first), right of the legend.
  auto share = [view] {
    const QImage image = view->grab().toImage();
    const TCurveLane lane = view->Layout().Lanes.at(0);
    const QRect plot = lane.Rect.toAlignedRect().adjusted(200, 1, -1, -1);
    int top = plot.bottom(), bottom = plot.top();
    for (int y = plot.top(); y <= plot.bottom(); ++y)
      for (int x = plot.left(); x <= plot.right(); ++x) {
        const QColor c = image.pixelColor(QPoint(x, y) * image.devicePixelRatio());
        if (c.red() > 150 && c.green() < 110 && c.blue() < 110) {
          top = std::min(top, y);
          bottom = std::max(bottom, y);
        }
      }
    return (bottom - top) / lane.Rect.height();
  };
  const double before = share();
  EXPECT_LT(before, 0.4);
  // The window spans at least kLeastSpan frames: Show widened it about its middle.
  const double from = Panel().TimeWindow->From(), to = Panel().TimeWindow->To();
  view->setFocus();
  QTest::keyClick(view, Qt::Key_F);
  EXPECT_EQ(view->Scene().Framed.size(), 4u) << "the pelvis's four lanes";
  for (const TLaneFrame& framed : view->Scene().Framed) EXPECT_EQ(framed.Joint, 0);
  EXPECT_GT(share(), 0.55);
  EXPECT_EQ(Panel().TimeWindow->From(), from) << "the time window stays";
  EXPECT_EQ(Panel().TimeWindow->To(), to) << "the time window stays";

  QTest::keyClick(view, Qt::Key_A);
  EXPECT_TRUE(view->Scene().Framed.empty());
  EXPECT_LT(Panel().TimeWindow->From(), 1);
  EXPECT_GT(Panel().TimeWindow->To(), 7);
  // The buttons do the same.
  Panel().TimeWindow->Show(1, 4);
  QTest::mouseClick(Panel().btFrameSelected, Qt::LeftButton);
  EXPECT_EQ(view->Scene().Framed.size(), 4u);
  QTest::mouseClick(Panel().btFrameAll, Qt::LeftButton);
  EXPECT_TRUE(view->Scene().Framed.empty());
}

// Lanes stay at least 80 pixels high: with three joints shown they scroll, with the scroll bar or
// the wheel over the value labels, under the time axis; F brings the selected joint's lanes back.
TEST_F(TCurvesWindow, ManyLanesKeepTheirHeightAndScroll) {
  TMainWindow& w = StartWithWave();
  TCurvesView* view = Panel().CurvesView;
  EXPECT_FALSE(view->LaneScrollBar()->isVisible() && view->LaneScrollBar()->maximum() == 0);
  for (int row : {1, 2}) {
    const QRect rect = w.Inspector->lstJoints->visualItemRect(w.Inspector->lstJoints->item(row));
    QTest::mouseClick(w.Inspector->lstJoints->viewport(), Qt::LeftButton, Qt::ControlModifier, rect.center());
  }
  const TCurvesLayout layout = view->Layout();
  ASSERT_EQ(layout.Lanes.size(), 12u);
  for (const TCurveLane& lane : layout.Lanes) EXPECT_GE(lane.Rect.height(), 80);
  QScrollBar* bar = view->LaneScrollBar();
  EXPECT_TRUE(bar->isVisible());
  EXPECT_EQ(bar->maximum(), static_cast<int>(std::ceil(layout.MaxScroll())));
  EXPECT_GT(bar->maximum(), 12 * 80 - view->height());

  // Two notches of the wheel over the value labels scroll by 80 pixels; over the lanes it zooms.
  const double top = layout.Lanes[0].Rect.top();
  Wheel(view, 20, view->height() / 2.0, -2);
  EXPECT_EQ(bar->value(), 80);
  EXPECT_DOUBLE_EQ(view->Layout().Lanes[0].Rect.top(), top - 80);
  const double span = Panel().TimeWindow->To() - Panel().TimeWindow->From();
  Wheel(view, view->XOf(4), view->height() / 2.0, -1);
  EXPECT_EQ(bar->value(), 80);
  EXPECT_GT(Panel().TimeWindow->To() - Panel().TimeWindow->From(), span);

  // Scrolled to the end, the last lane sits on the time axis; F shows the pelvis's lanes again.
  bar->setValue(bar->maximum());
  EXPECT_NEAR(view->Layout().Lanes.back().Rect.bottom(), view->Layout().View.bottom(), 1);
  view->setFocus();
  QTest::keyClick(view, Qt::Key_F);
  EXPECT_EQ(bar->value(), 0);
}

// Under the pointer the readout names the channel, the frame and the value; it goes with the
// pointer. With the time axis in seconds the readout says seconds too.
TEST_F(TCurvesWindow, TheReadoutFollowsThePointer) {
  StartWithWave();
  TCurvesView* view = Panel().CurvesView;
  auto move = [view](QPointF At) {
    QMouseEvent event(QEvent::MouseMove, At, view->mapToGlobal(At), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view, &event);
  };
  const TCurveLane x = view->Layout().Lanes.at(0);
  // Frame 4 of the pelvis: halfway through its turn of 90 degrees about x, sin(22.5 degrees).
  move(QPointF(view->XOf(4.2), x.Rect.center().y()));
  ASSERT_TRUE(view->Readout());
  EXPECT_EQ(view->Readout()->Text, "pelvis quaternion x at frame 4: 0.3827");
  view->grab();
  EXPECT_FALSE(view->LastPaint().Readout.isEmpty());

  QTest::mouseClick(Panel().btSeconds, Qt::LeftButton);
  EXPECT_EQ(view->Readout()->Text, "pelvis quaternion x at 0.133 s: 0.3827");
  view->grab();
  EXPECT_EQ(view->LastPaint().TimeCaption, "seconds");

  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(view, &leave);
  EXPECT_FALSE(view->Readout());
  view->grab();
  EXPECT_TRUE(view->LastPaint().Readout.isEmpty());
}

TEST_F(TCurvesWindow, TheTimeAxisUnitIsKeptInTheSettings) {
  StartWithWave();
  EXPECT_EQ(Panel().TimeUnit(), ETimeUnit::Frames);
  QTest::mouseClick(Panel().btSeconds, Qt::LeftButton);
  EXPECT_EQ(Panel().CurvesView->Scene().TimeUnit, ETimeUnit::Seconds);
  Stop();
  EXPECT_NE(ReadIni().find("TimeAxis=seconds"), std::string::npos) << ReadIni();
  Start();
  EXPECT_TRUE(Panel().btSeconds->isChecked());
  EXPECT_EQ(Panel().CurvesView->Scene().TimeUnit, ETimeUnit::Seconds);
}

// A crop keeps the frame numbers: the window that showed the whole animation shows the whole of
// what is left, its undo the whole again; a window zoomed within what is left stays.
TEST_F(TCurvesWindow, AfterACropTheTimeAxisFollowsTheNewRange) {
  TMainWindow& w = Start();
  OpenFile(WriteWalkText(Dir.File("walk.seq")));
  w.Layout->mnuCurves->trigger();
  QApplication::processEvents();
  const TCurvesTimeWindow& window = *Panel().TimeWindow;
  const TTimeRange whole = FittedTimeRange(0, 100, kLeastTimeSpan);
  ASSERT_DOUBLE_EQ(window.From(), whole.From);

  Dialogs.PlanInput("20:60");
  w.Tools->TimelineCommands->mnuCrop->trigger();
  const TTimeRange cropped = FittedTimeRange(20, 60, kLeastTimeSpan);
  EXPECT_DOUBLE_EQ(window.From(), cropped.From);
  EXPECT_DOUBLE_EQ(window.To(), cropped.To);
  // The plot starts at the new first frame, a hundredth of the span in, and so does the axis.
  const TTimeAxis axis = TCurvesPainter::AxisFor(Panel().CurvesView->PaintArea(), window.From(), window.To());
  EXPECT_NEAR(axis.XOf(20), axis.Left + axis.Width * 0.01 / 1.02, 1);
  Panel().CurvesView->grab();
  ASSERT_FALSE(Panel().CurvesView->LastPaint().TimeLabels.empty());
  EXPECT_EQ(Panel().CurvesView->LastPaint().TimeLabels.front().Label, "20");
  EXPECT_EQ(Panel().CurvesView->LastPaint().TimeLabels.front().Time, 20);

  w.Edits->mnuUndo->trigger();
  EXPECT_DOUBLE_EQ(window.From(), whole.From);
  EXPECT_DOUBLE_EQ(window.To(), whole.To);

  // Zoomed in on 45 to 55 about the playhead, a crop that keeps those frames keeps the window.
  w.Document->Playhead()->SetTime(50);
  Panel().TimeWindow->Show(45, 55);
  Dialogs.PlanInput("10:90");
  w.Tools->TimelineCommands->mnuCrop->trigger();
  EXPECT_DOUBLE_EQ(window.From(), 45);
  EXPECT_DOUBLE_EQ(window.To(), 55);
  Dialogs.ExpectAllAnswersUsed();
}

TEST_F(TCurvesWindow, TheChannelButtonsChooseTheCurvesAndTheSettingsKeepThemAndTheDock) {
  StartWithWave();
  EXPECT_EQ(Panel().CurvesView->Scene().Channels, TCurveChannels::Default());
  struct TToggle {
    ECurveChannel Channel;
    bool On;
  };
  const TToggle toggles[] = {{ECurveChannel::QuatX, false}, {ECurveChannel::QuatY, false},
                             {ECurveChannel::EulerZ, true}, {ECurveChannel::LocationY, true}};
  TCurveChannels expected = TCurveChannels::Default();
  for (const TToggle& toggle : toggles) {
    SCOPED_TRACE(static_cast<int>(toggle.Channel));
    QTest::mouseClick(Panel().ChannelButton(toggle.Channel), Qt::LeftButton);
    expected.Set(toggle.Channel, toggle.On);
    EXPECT_EQ(Panel().ChannelButton(toggle.Channel)->isChecked(), toggle.On);
    EXPECT_EQ(Panel().CurvesView->Scene().Channels, expected);
  }
  Stop();
  const std::string ini = ReadIni();
  EXPECT_NE(ini.find("[Curves]"), std::string::npos) << ini;
  EXPECT_NE(ini.find("Visible=1"), std::string::npos) << ini;
  EXPECT_NE(ini.find("Channels=" + CurveChannelsText(expected)), std::string::npos) << ini;

  TMainWindow& again = Start();
  EXPECT_TRUE(again.Layout->mnuCurves->isChecked());
  EXPECT_TRUE(again.dckCurves->isVisible());
  EXPECT_EQ(Panel().Channels(), expected);
  EXPECT_EQ(Panel().CurvesView->Scene().Channels, expected);
}

TEST_F(TCurvesWindow, AWindowUsedAsItCameWritesNoCurvesSection) {
  Start();
  Stop();
  EXPECT_EQ(ReadIni().find("[Curves]"), std::string::npos) << ReadIni();
}

}  // namespace
}  // namespace kalivor::test
