// The board's image-resource protocol: images by (image file, id), where the image file is a
// firmware file of any volume whose raw section is an image pack. A file's pack is read on
// the first request or at the start of a session and released at the end of its session; the
// data handed out stays valid until then.
#pragma once

#include "uefi/base.h"

EFI_STATUS InstallImageResource();
