// What the flash utility shows, answered by the flash pages: the page with its drive and folder
// lists, the lines of the running and the selected image, the progress bar and the boxes. The
// utility decides what is shown and when; the pages draw it in the user's language.
#pragma once

#include <string>
#include <vector>

#include "uefi/base.h"

// The fixed texts the utility puts in its boxes.
enum class FlashText : UINT32 {
  Empty,              // a box without a title
  UtilityTitle,       // "OroFlash"
  ImportantNotice,    // "Important Notice!!!"
  BackUpRecoveryKey,  // "Please back up your Bitlocker recovery key and ..."
  ReadThisFile,       // "Do you want to read this file?"
  ReadingFailed,      // "Reading failed!"
  NotUefiBios,        // "Selected file is not a UEFI BIOS!"
  NotProperBios,      // "Selected file is not a proper BIOS!"
  ReallyUpdate,       // "Do you really want to update BIOS?"
  UpdateFailedTitle,  // "BIOS update failed!"
  UpdatingFailed,     // "Updating failed!"
  UpdateSucceeded,    // "Update successfully! System will be reset!"
  ResumeFailed,       // "Update failed!"
  LeaveUtility,       // "Do you want to leave Oro Flash 3?"
};

// The three lines of an image: board model, version and build date, without their labels.
struct FLASH_IMAGE_LINES {
  std::u16string Model;
  std::u16string Version;
  std::u16string Date;
};

// What the board's SIBoardItemControl asks of the flash page.
struct FLASH_PAGE_OPTIONS {
  bool HideLogo;
  bool OfferInternet;  // the Internet button and the update-method page
};

// The flash page: remembers the page shown before it, shows it with the progress bar hidden
// and makes it the current page.
void FlashViewEnter(const FLASH_PAGE_OPTIONS& options);
// Shows the flash page again as it is now, with the focus on the folder list when focusOnFolder.
void FlashViewShow(bool focusOnFolder);
// Shows the page and the focus that were shown before the utility.
void FlashViewLeave();
// The update-method page, over the flash page.
void FlashViewShowMethodPage();

void FlashViewSetDriveRows(const std::vector<std::u16string>& rows);
void FlashViewSetFolderRows(const std::vector<std::u16string>& rows);
// The path line: its label followed by path.
void FlashViewSetPathLine(const CHAR16* path);
void FlashViewSetRunningImage(const FLASH_IMAGE_LINES& lines);
void FlashViewSetSelectedImage(const FLASH_IMAGE_LINES& lines);

// The status line says the image is being written, the help panel goes and the bar shows.
void FlashViewShowProcessing();
// Binds the bar to value out of maximum and repaints once.
void FlashViewSetProgress(UINT32 value, UINT32 maximum);
void FlashViewRepaint();

// A "Yes"/"No" box; true for "Yes".
bool FlashViewAsk(FlashText title, FlashText message);
// A "Yes"/"No" box asking to write the image described by lines.
bool FlashViewAskToWrite(const FLASH_IMAGE_LINES& lines);
// A one-button box; returns when the user has answered it.
void FlashViewNotify(FlashText title, FlashText message);
void FlashViewNotifyText(FlashText title, const CHAR16* message);
