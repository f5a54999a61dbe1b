// The board's setup forms: the package list of its form set (forms and strings, attached to the
// board driver's image as its HII resource) and the default stores compiled from the same source.
#pragma once

#include "uefi/base.h"

// Publishes the board's forms package list in the HII database on the board driver's handle.
EFI_STATUS PublishSetupForms();

// Sets the variables StdDefaults and MfgDefaults from the default-store files of the board's
// volume, so that setup's defaults follow the forms the board was built with.
EFI_STATUS InstallDefaultStores();
