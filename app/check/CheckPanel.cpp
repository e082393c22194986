/*
 * Builds a tool window with a summary label above a five-column list of the findings that
 * CheckAnimation reports for the document's animation. Refresh stores the findings in Shown and
 * adds one row per finding in the same order, so a row's index is also its index in Shown;
 * GoToFinding relies on that. Refresh runs when the window is shown and, while it stays visible,
 * after each reset or change of the document's animation. Activating a row sets the document's
 * current frame and selected joint from that finding.
 */
#include "app/check/CheckPanel.h"

#include <QBrush>
#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/document/AnimationDocument.h"
#include "model/CodePage.h"
#include "model/SeqAnimation.h"

namespace kalivor {

namespace {

// Column indices, in the same order as the header labels set in the constructor.
enum EColumn { kSeverity, kCode, kFrame, kJoint, kMessage };

// Names and messages hold code-page bytes; they are converted to UTF-8 before they become a
// QString.
QString Utf8(const std::string& Bytes) { return QString::fromStdString(CodePageToUtf8(Bytes)); }

// Picks the singular only for exactly one: Counted(1, "error", "errors") gives "1 error", and
// Counted(0, "error", "errors") gives "0 errors".
QString Counted(int Count, const char* One, const char* Many) {
  return QString::number(Count) + " " + (Count == 1 ? One : Many);
}

QColor SeverityColour(ECheckSeverity Severity) {
  switch (Severity) {
    case ECheckSeverity::Error:
      return QColor(192, 0, 0);
    case ECheckSeverity::Warning:
      return QColor(176, 96, 0);
    case ECheckSeverity::Info:
      return QColor(0, 64, 160);
  }
  // Reached only for a value outside the three named severities.
  return Qt::black;
}

}  // namespace

TCheckPanel::TCheckPanel(TAnimationDocument& Document, QWidget* Parent)
    : QWidget(Parent, Qt::Tool), Document(Document) {
  setObjectName("CheckPanel");
  setWindowTitle("Check Animation");
  auto* layout = new QVBoxLayout(this);
  lblSummary = new QLabel(this);
  lblSummary->setObjectName("lblSummary");
  layout->addWidget(lblSummary);
  lstFindings = new QTreeWidget(this);
  lstFindings->setObjectName("lstFindings");
  lstFindings->setRootIsDecorated(false);
  lstFindings->setUniformRowHeights(true);
  lstFindings->setAllColumnsShowFocus(true);
  lstFindings->setHeaderLabels({"Severity", "Code", "Frame", "Joint", "Message"});
  lstFindings->setWordWrap(false);
  lstFindings->header()->setStretchLastSection(true);
  layout->addWidget(lstFindings);
  resize(900, 300);
  // Row indices match Shown because rows are added in its order and the list is never sorted.
  connect(lstFindings, &QTreeWidget::itemActivated, this,
          [this](QTreeWidgetItem* Item) { GoToFinding(lstFindings->indexOfTopLevelItem(Item)); });
  connect(&Document, &TAnimationDocument::AnimationReset, this, &TCheckPanel::AnimationChanged);
  connect(&Document, &TAnimationDocument::AnimationChanged, this, &TCheckPanel::AnimationChanged);
}

void TCheckPanel::showEvent(QShowEvent* Event) {
  QWidget::showEvent(Event);
  Refresh();
}

// A hidden panel skips the check; showEvent catches up when it appears.
void TCheckPanel::AnimationChanged() {
  if (isVisible()) Refresh();
}

void TCheckPanel::Refresh() {
  const TSeqAnimation& anim = Document.Anim();
  // With nothing loaded, the check is not run and the list is emptied.
  Shown = anim.IsLoaded() ? CheckAnimation(anim) : std::vector<TCheckFinding>();
  lstFindings->clear();
  // Indexed by each severity's integer value.
  int counts[3] = {0, 0, 0};
  size_t unlisted = 0;
  QList<QTreeWidgetItem*> items;
  for (const TCheckFinding& f : Shown) {
    ++counts[static_cast<int>(f.Severity)];
    // The report's count of findings it did not list; the counts are summed for the summary line.
    unlisted += f.Unlisted;
    // The note on what was left out is appended in parentheses to the row's message, which is also
    // its tooltip.
    const QString message = f.Unlisted > 0 ? Utf8(f.Message) + " (" + QString::fromStdString(UnlistedNote(f)) + ")"
                                           : Utf8(f.Message);
    auto* item = new QTreeWidgetItem({SeverityName(f.Severity), QString::fromStdString(f.Code),
                                      f.Frame ? QString::number(*f.Frame) : QString(),
                                      f.JointName ? Utf8(*f.JointName) : QString(), message});
    item->setForeground(kSeverity, QBrush(SeverityColour(f.Severity)));
    item->setToolTip(kMessage, message);
    item->setTextAlignment(kFrame, Qt::AlignRight | Qt::AlignVCenter);
    items.append(item);
  }
  lstFindings->addTopLevelItems(items);
  // The message column is left out because it is the stretching last section.
  for (const int column : {kSeverity, kCode, kFrame, kJoint}) lstFindings->resizeColumnToContents(column);
  if (!anim.IsLoaded())
    lblSummary->setText("No animation is open.");
  else if (Shown.empty())
    lblSummary->setText("No findings: nothing to report.");
  else
    lblSummary->setText(Counted(static_cast<int>(Shown.size()), "finding", "findings") + ": " +
                        Counted(counts[static_cast<int>(ECheckSeverity::Error)], "error", "errors") + ", " +
                        Counted(counts[static_cast<int>(ECheckSeverity::Warning)], "warning", "warnings") + ", " +
                        QString::number(counts[static_cast<int>(ECheckSeverity::Info)]) + " for information" +
                        (unlisted > 0 ? "; " + QString::number(unlisted) + " more not listed" : QString()) +
                        ". Double-click one to go to its frame and joint.");
}

void TCheckPanel::GoToFinding(int Row) {
  // A row outside Shown, such as -1 from an item that is not in the list, does nothing.
  if (Row < 0 || Row >= static_cast<int>(Shown.size())) return;
  const TCheckFinding& f = Shown[static_cast<size_t>(Row)];
  const TSeqAnimation& anim = Document.Anim();
  if (f.Frame) {
    // The finding holds the file's frame number; a negative position means the frame is gone, and
    // the current frame stays as it was.
    const int position = anim.FramePosition(*f.Frame);
    if (position >= 0) Document.SetCurrentFrame(position);
  }
  if (f.JointName) {
    // The joint is looked up separately, so a finding whose joint is missing still moves the
    // frame.
    const int joint = anim.JointIndex(*f.JointName);
    if (joint >= 0) Document.SelectJoint(joint);
  }
}

}  // namespace kalivor
