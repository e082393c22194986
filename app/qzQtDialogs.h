#pragma once

// The modal layer on Qt's standard boxes and file dialogs, parented to the active window.

#include "app/qzDialogs.h"

namespace kalivor {

class TqzQtDialogs : public TqzDialogs {
 public:
  void ShowMessage(const QString& Text) override;
  bool ConfirmYesNo(const QString& Text) override;
  bool ConfirmOkCancel(const QString& Text) override;
  QString InputBox(const QString& Caption, const QString& Prompt, const QString& Default) override;
  bool ExecuteFileDialog(TqzFileDialog& Dialog) override;
  void BeginBusy() override;
  void EndBusy() override;
  int ShowModal(QDialog& Dialog) override;
};

// "Description|pattern" as Qt's "Description (pattern)"; a description that already names the
// pattern in brackets is kept as it is.
QString QtNameFilter(const QString& Filter);

}  // namespace kalivor
