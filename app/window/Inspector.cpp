#include "app/window/Inspector.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QListWidget>
#include <QStringList>

#include <algorithm>
#include <limits>
#include <memory>
#include <utility>

#include "app/document/AnimationDocument.h"
#include "app/preview/Playhead.h"
#include "app/widgets/FormFonts.h"
#include "model/CodePage.h"
#include "model/SeqAnimation.h"

namespace kalivor {

namespace {

// The lists' designed top and height; they end this far above the bottom of the inspector.
constexpr int kListTop = 16;
constexpr int kListHeight = 401;
constexpr int kListBottomMargin = TInspector::kDesignedHeight - kListTop - kListHeight;
constexpr int kJointListWidth = 121;

QListWidget* MakeList(QWidget* Parent, const char* Name, int Left, int Width) {
  auto* list = new QListWidget(Parent);
  list->setObjectName(Name);
  list->setGeometry(Left, kListTop, Width, kListHeight);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->setUniformItemSizes(true);
  // The list that has the keyboard focus shows it by its frame; both frames take the same room.
  list->setStyleSheet(
      "QListWidget { border: 1px solid palette(mid); padding: 1px; }"
      "QListWidget:focus { border: 2px solid palette(highlight); padding: 0px; }");
  return list;
}

QString NameText(const std::string& Bytes) { return QString::fromStdString(CodePageToUtf8(Bytes)); }

}  // namespace

TInspector::TInspector(TAnimationDocument& Document, QWidget* Parent) : QWidget(Parent), Document(Document) {
  setObjectName("Inspector");
  setMinimumSize(kDesignedWidth, kDesignedHeight);
  setFont(FormFont());

  Summary = std::make_unique<TSummaryPane>(Document, *this);
  FramePane = std::make_unique<TFramePane>(Document, *this);
  JointPane = std::make_unique<TJointPane>(Document, *this);

  lblFrames = new QLabel("Frames:", this);
  lblFrames->setObjectName("lblFrames");
  lblFrames->move(488, 0);
  lstFrames = MakeList(this, "lstFrames", 488, 65);
  lblJoints = new QLabel("Joints:", this);
  lblJoints->setObjectName("lblJoints");
  lblJoints->move(560, 0);
  lstJoints = MakeList(this, "lstJoints", 560, kJointListWidth);
  setTabOrder(lstJoints, lstFrames);
  lstJoints->setFocus();
  FramePane->PlaceKeyMarker();
  JointPane->PlaceKeyMarker();

  // Qt reports no difference between a selection the user makes and one set from code: the
  // handlers run only while no code is setting the selection.
  connect(lstJoints, &QListWidget::itemSelectionChanged, this, [this] {
    if (SelectionGuardDepth == 0) JointListClicked();
  });
  connect(lstFrames, &QListWidget::itemSelectionChanged, this, [this] {
    if (SelectionGuardDepth == 0) FrameListClicked();
  });
  // A click on the frame already chosen puts the playhead back on it when it stood between frames.
  connect(lstFrames, &QListWidget::itemClicked, this, [this](QListWidgetItem* Item) {
    if (SelectionGuardDepth == 0 && Item->isSelected()) this->Document.SetCurrentFrame(lstFrames->row(Item));
  });

  auto elapsed = std::make_shared<QElapsedTimer>();
  elapsed->start();
  SetTimeSource([elapsed] { return static_cast<int64_t>(elapsed->nsecsElapsed()); });

  connect(&Document, &TAnimationDocument::AnimationReset, this, &TInspector::AnimationReset);
  connect(&Document, &TAnimationDocument::AnimationChanged, this, &TInspector::AnimationChanged);
  connect(&Document, &TAnimationDocument::SelectedJointChanged, this, &TInspector::ShowSelectedJoint);
  connect(&Document, &TAnimationDocument::CurrentFrameChanged, this, &TInspector::ShowCurrentFrame);
  // A save may have added the end groups, which decide the joint pane's warning.
  connect(&Document, &TAnimationDocument::FileChanged, this, [this] {
    Summary->Update();
    UpdatePanes();
  });
  connect(Document.Playhead(), &TPlayhead::TimeChanged, this, &TInspector::PlayheadMoved);
  connect(&Document, &TAnimationDocument::PlayingChanged, this, &TInspector::PlayheadMoved);

  Summary->Update();
  UpdatePanes();
}

TInspector::~TInspector() = default;

void TInspector::SetTimeSource(TNanosecondClock Source) {
  Now = std::move(Source);
  LastFollow = std::numeric_limits<int64_t>::min() / 2;
}

void TInspector::resizeEvent(QResizeEvent* Event) {
  QWidget::resizeEvent(Event);
  // Everything keeps its designed place; the lists reach down to the designed margin above the
  // inspector's bottom, and the joint list takes any width beyond the designed one.
  const int listHeight = std::max(kListHeight, height() - kListTop - kListBottomMargin);
  const int extraWidth = std::max(0, width() - kDesignedWidth);
  lstFrames->resize(lstFrames->width(), listHeight);
  lstJoints->resize(kJointListWidth + extraWidth, listHeight);
}

void TInspector::JointListClicked() {
  const int selected = SelectedIndex(lstJoints);
  Document.SelectJoint(lstJoints->count() == 0 ? -1 : selected);
  UpdatePanes();
}

void TInspector::FrameListClicked() {
  const int selected = SelectedIndex(lstFrames);
  Document.SetCurrentFrame(lstFrames->count() == 0 ? -1 : selected);
  UpdatePanes();
}

void TInspector::UpdatePanes() {
  FramePane->Update();
  JointPane->Update();
}

void TInspector::FillJointList() {
  ClearList(lstJoints);
  const TSeqAnimation& anim = Document.Anim();
  const TSelectionGuard guard(*this);
  for (int i = 0; i < anim.JointCount(); ++i) {
    const QString name = NameText(anim.JointName(i));
    lstJoints->addItem(name);
    lstJoints->item(i)->setToolTip(name);
  }
}

// The rows go in with one insertion: a long file's frames one at a time took seconds.
void TInspector::FillFrameList() {
  ClearList(lstFrames);
  const TSeqAnimation& anim = Document.Anim();
  const TSelectionGuard guard(*this);
  QStringList numbers;
  numbers.reserve(anim.FrameCount());
  for (int i = 0; i < anim.FrameCount(); ++i) numbers.append(QString::number(anim.FrameNumber(i)));
  lstFrames->addItems(numbers);
}

void TInspector::ShowSelectedJoint() {
  const int joint = Document.SelectedJoint();
  if (joint >= 0)
    SelectRow(lstJoints, joint);
  else if (SelectedIndex(lstJoints) >= 0) {
    const TSelectionGuard guard(*this);
    lstJoints->clearSelection();
  }
  UpdatePanes();
}

void TInspector::ShowCurrentFrame() {
  if (!MayFollow()) return;
  const int frame = Document.CurrentFrame();
  if (frame >= 0)
    SelectRow(lstFrames, frame);
  else if (SelectedIndex(lstFrames) >= 0) {
    const TSelectionGuard guard(*this);
    lstFrames->clearSelection();
  }
  UpdatePanes();
}

void TInspector::AnimationReset() {
  FillJointList();
  FillFrameList();
  if (Document.SelectedJoint() >= 0) SelectRow(lstJoints, Document.SelectedJoint());
  if (Document.CurrentFrame() >= 0) SelectRow(lstFrames, Document.CurrentFrame());
  Summary->Update();
  UpdatePanes();
}

void TInspector::AnimationChanged(int Changes) {
  if (Changes & TAnimationDocument::kJointsChanged) {
    FillJointList();
    if (Document.SelectedJoint() >= 0) SelectRow(lstJoints, Document.SelectedJoint());
  }
  if (Changes & TAnimationDocument::kFramesChanged) {
    FillFrameList();
    if (Document.CurrentFrame() >= 0) SelectRow(lstFrames, Document.CurrentFrame());
  }
  Summary->Update();
  UpdatePanes();
}

void TInspector::PlayheadMoved() {
  if (Behind) ShowCurrentFrame();
}

// Called for every move of the current frame; during playback the list and the panes are brought
// up to date only when kFollowNanoseconds have passed on the time source since they last were
// (PlayheadMoved catches up on a later tick, and at the latest when the playback stops).
bool TInspector::MayFollow() {
  if (!Document.IsPlaying()) {
    Behind = false;
    return true;
  }
  const int64_t now = Now();
  if (now - LastFollow < kFollowNanoseconds) {
    Behind = true;
    return false;
  }
  LastFollow = now;
  Behind = false;
  return true;
}

void TInspector::SelectRow(QListWidget* List, int Row) {
  const TSelectionGuard guard(*this);
  List->setCurrentRow(Row, QItemSelectionModel::ClearAndSelect);
}

void TInspector::ClearList(QListWidget* List) {
  const TSelectionGuard guard(*this);
  List->clear();
}

int TInspector::SelectedIndex(const QListWidget* List) {
  const QList<QListWidgetItem*> selected = List->selectedItems();
  return selected.isEmpty() ? -1 : List->row(selected.first());
}

}  // namespace kalivor
