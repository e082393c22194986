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

  Label17 = new QLabel("Frames:", this);
  Label17->setObjectName("Label17");
  Label17->move(488, 0);
  ListBox2 = MakeList(this, "ListBox2", 488, 65);
  Label18 = new QLabel("Joints:", this);
  Label18->setObjectName("Label18");
  Label18->move(560, 0);
  ListBox1 = MakeList(this, "ListBox1", 560, kJointListWidth);
  setTabOrder(ListBox1, ListBox2);
  ListBox1->setFocus();
  FramePane->PlaceKeyMarker();
  JointPane->PlaceKeyMarker();

  // Qt reports no difference between a selection the user makes and one set from code: the
  // handlers run only while no code is setting the selection.
  connect(ListBox1, &QListWidget::itemSelectionChanged, this, [this] {
    if (SelectionGuardDepth == 0) ListBox1Click();
  });
  connect(ListBox2, &QListWidget::itemSelectionChanged, this, [this] {
    if (SelectionGuardDepth == 0) ListBox2Click();
  });
  // A click on the frame already chosen puts the playhead back on it when it stood between frames.
  connect(ListBox2, &QListWidget::itemClicked, this, [this](QListWidgetItem* Item) {
    if (SelectionGuardDepth == 0 && Item->isSelected()) this->Document.SetCurrentFrame(ListBox2->row(Item));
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
  ListBox2->resize(ListBox2->width(), listHeight);
  ListBox1->resize(kJointListWidth + extraWidth, listHeight);
}

void TInspector::ListBox1Click() {
  const int selected = SelectedIndex(ListBox1);
  Document.SelectJoint(ListBox1->count() == 0 ? -1 : selected);
  UpdatePanes();
}

void TInspector::ListBox2Click() {
  const int selected = SelectedIndex(ListBox2);
  Document.SetCurrentFrame(ListBox2->count() == 0 ? -1 : selected);
  UpdatePanes();
}

void TInspector::UpdatePanes() {
  FramePane->Update();
  JointPane->Update();
}

void TInspector::FillJointList() {
  ClearList(ListBox1);
  const TSeqAnimation& anim = Document.Anim();
  const TSelectionGuard guard(*this);
  for (int i = 0; i < anim.JointCount(); ++i) {
    const QString name = NameText(anim.JointName(i));
    ListBox1->addItem(name);
    ListBox1->item(i)->setToolTip(name);
  }
}

// The rows go in with one insertion: a long file's frames one at a time took seconds.
void TInspector::FillFrameList() {
  ClearList(ListBox2);
  const TSeqAnimation& anim = Document.Anim();
  const TSelectionGuard guard(*this);
  QStringList numbers;
  numbers.reserve(anim.FrameCount());
  for (int i = 0; i < anim.FrameCount(); ++i) numbers.append(QString::number(anim.FrameNumber(i)));
  ListBox2->addItems(numbers);
}

void TInspector::ShowSelectedJoint() {
  const int joint = Document.SelectedJoint();
  if (joint >= 0)
    SelectRow(ListBox1, joint);
  else if (SelectedIndex(ListBox1) >= 0) {
    const TSelectionGuard guard(*this);
    ListBox1->clearSelection();
  }
  UpdatePanes();
}

void TInspector::ShowCurrentFrame() {
  if (!MayFollow()) return;
  const int frame = Document.CurrentFrame();
  if (frame >= 0)
    SelectRow(ListBox2, frame);
  else if (SelectedIndex(ListBox2) >= 0) {
    const TSelectionGuard guard(*this);
    ListBox2->clearSelection();
  }
  UpdatePanes();
}

void TInspector::AnimationReset() {
  FillJointList();
  FillFrameList();
  if (Document.SelectedJoint() >= 0) SelectRow(ListBox1, Document.SelectedJoint());
  if (Document.CurrentFrame() >= 0) SelectRow(ListBox2, Document.CurrentFrame());
  Summary->Update();
  UpdatePanes();
}

void TInspector::AnimationChanged(int Changes) {
  if (Changes & TAnimationDocument::kJointsChanged) {
    FillJointList();
    if (Document.SelectedJoint() >= 0) SelectRow(ListBox1, Document.SelectedJoint());
  }
  if (Changes & TAnimationDocument::kFramesChanged) {
    FillFrameList();
    if (Document.CurrentFrame() >= 0) SelectRow(ListBox2, Document.CurrentFrame());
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
