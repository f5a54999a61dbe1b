// The board's second driver: an expansion card's driver, which publishes a form set of its own
// with a Config Access protocol, as any add-in driver would. Setup knows nothing of it from its
// setup data, so it reaches setup only through the HII database.
#pragma once

#include "uefi/base.h"
#include "uefi/hii/package.h"

// QuestionIds of the card's forms (board/forms2/expansion.vfs).
constexpr UINT16 kCardExtraFeaturesQuestion = 0x2001;
constexpr UINT16 kCardLinkWidthQuestion = 0x2002;
constexpr UINT16 kCardReplaceFormsQuestion = 0x2006;
constexpr UINT16 kCardRemoveFormsQuestion = 0x2007;

// The card's buffer store, answered through configuration strings.
#pragma pack(push, 1)
struct CARD_CONFIG {
  UINT8 ExtraFeatures;
  UINT8 Reserved0[3];
  UINT16 LinkWidth;  // lanes; the driver keeps it a power of two
  UINT8 Reserved1[2];
  UINT8 LaneMode;
  UINT8 Reserved2[7];
};
#pragma pack(pop)
static_assert(sizeof(CARD_CONFIG) == 16);
static_assert(offsetof(CARD_CONFIG, LinkWidth) == 4);
static_assert(offsetof(CARD_CONFIG, LaneMode) == 8);

extern CARD_CONFIG gCardConfig;
extern UINT8 gCardRetries;  // the name/value setting "Retries"
// The card's forms in the HII database; null once the driver removed them.
extern EFI_HII_HANDLE gCardHiiHandle;
// The link width the browser held while the driver decided on a change of it.
extern UINT16 gCardWidthSeenByBrowser;
// How often the driver published its forms again from a callback.
extern UINTN gCardFormsReplaced;

// Installs the card's device path and Config Access protocol on a handle of its own and publishes
// the package list (forms and strings) there.
EFI_STATUS CardFormsInstall(const EFI_HII_PACKAGE_LIST_HEADER* packageList);
