// What the Internet update's sequencing needs of its page: the boxes it shows. The page
// registers its functions when it is built; until then the update asks nothing and shows
// nothing, and a question counts as answered No.
#pragma once

#include "uefi/base.h"

// The failure displays, by what failed.
enum class NetFailure : UINT8 {
  Link = 0,        // no device, no lease, no PPPoE service
  Connection = 1,  // a later connection step (session, resolver, server)
  Index = 2,       // the index could not be fetched
  Download = 3,    // the archive could not be fetched or was refused
  UpToDate = 4,    // the newest release is not newer than the running firmware
};

struct INTERNET_UPDATE_VIEW {
  // "Updating the BIOS via the Internet enables the network-related items ..." Yes is TRUE.
  BOOLEAN (*AskEnableNetworkStack)();
  void (*ShowFailure)(NetFailure Kind);
  // The download's progress box, at the caller's TPL.
  void (*ShowProgress)(UINT32 Percent);
};

void InternetUpdateSetView(const INTERNET_UPDATE_VIEW* View);
