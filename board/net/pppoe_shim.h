// The board's IP-over-PPPoE shim on the network cards. The platform's IPv4 stack has no PPP: the
// shim takes the place of each card's Simple Network Transmit, Receive and GetStatus, below the
// managed network, and while the update's PPPoE session is published (the session-data
// protocol, Connected set) carries the stack's frames through it (pppoe_shim_frames.h).
// Without a session every call goes to the card unchanged.
#pragma once

#include "uefi/base.h"
#include "uefi/protocol/simple_network.h"

// Wraps every Simple Network instance present now and each one installed later.
EFI_STATUS InstallPppoeShim();

// Wraps one instance (at most kPppoeShimCards of them); a second call for it does nothing.
constexpr UINTN kPppoeShimCards = 4;
EFI_STATUS PppoeShimWrap(EFI_SIMPLE_NETWORK_PROTOCOL* Snp);
