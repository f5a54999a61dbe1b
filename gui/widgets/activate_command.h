// The command a button or row runs when it is activated, counted so that a row and the list
// that made it can both hold it.
#pragma once

#include "uefi/base.h"

class CActivateCommand {
 public:
  CActivateCommand(const CActivateCommand&) = delete;
  CActivateCommand& operator=(const CActivateCommand&) = delete;

  void AddRef() { ++references_; }
  // The last release frees the command.
  void Release() {
    if (--references_ == 0) delete this;
  }
  virtual void Invoke(INT32 parameter) = 0;

 protected:
  CActivateCommand() = default;
  virtual ~CActivateCommand() = default;

 private:
  INT32 references_ = 1;
};
