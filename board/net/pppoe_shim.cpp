#include "board/net/pppoe_shim.h"

#include <cstring>

#include "board/net/pppoe_shim_frames.h"
#include "runtime/debug.h"
#include "runtime/efi_globals.h"

namespace {

constexpr UINTN kFrameCapacity = 1536;
constexpr UINTN kSlots = 16;        // frames the shim holds for one card at a time
constexpr UINTN kReadsPerPoll = 8;  // dropped frames skipped in one Receive before it says none

// A frame the shim made: a wrapped one on its way to the card (Sent, Owner the stack's buffer to
// report when the card is done with it), or a reply waiting to be received (Deliver).
struct SLOT {
  bool Used;
  bool Deliver;
  void* Owner;
  UINTN Length;
  UINT8 Frame[kFrameCapacity];
};

struct CARD {
  EFI_SIMPLE_NETWORK_PROTOCOL* Snp;
  decltype(EFI_SIMPLE_NETWORK_PROTOCOL::Transmit) Transmit;
  decltype(EFI_SIMPLE_NETWORK_PROTOCOL::Receive) Receive;
  decltype(EFI_SIMPLE_NETWORK_PROTOCOL::GetStatus) GetStatus;
  SLOT Slots[kSlots];
  void* Done[kSlots];  // the stack's buffers that the shim itself finished, for GetStatus
  UINTN DoneCount;
};

CARD gCards[kPppoeShimCards];
EFI_EVENT gArrival;
void* gArrivalRegistration;

CARD* CardOf(EFI_SIMPLE_NETWORK_PROTOCOL* snp) {
  for (CARD& card : gCards) {
    if (card.Snp == snp) return &card;
  }
  return nullptr;
}

// The published session, when it is up.
const PPPOE_SESSION_DATA* Session() {
  PPPOE_SESSION_DATA* data = nullptr;
  if (EFI_ERROR(gBS->LocateProtocol(&PPPOE_SESSION_DATA_PROTOCOL_GUID, nullptr, reinterpret_cast<void**>(&data)))) {
    return nullptr;
  }
  return data != nullptr && data->Connected ? data : nullptr;
}

SLOT* FreeSlot(CARD* card) {
  for (SLOT& slot : card->Slots) {
    if (!slot.Used) return &slot;
  }
  return nullptr;
}

void Finish(CARD* card, void* buffer) {
  if (card->DoneCount < kSlots) card->Done[card->DoneCount++] = buffer;
}

UINT16 Get16(const UINT8* b) { return static_cast<UINT16>(b[0] << 8 | b[1]); }

// The whole frame as the stack means it: with HeaderSize the card would have built the header.
bool BuildFrame(CARD* card, SLOT* slot, UINTN headerSize, UINTN size, const void* buffer, const EFI_MAC_ADDRESS* src,
                const EFI_MAC_ADDRESS* dest, const UINT16* protocol) {
  if (size > kFrameCapacity || size < PppoeShim::kEthernetHeader) return false;
  std::memcpy(slot->Frame, buffer, size);
  if (headerSize != 0) {
    if (headerSize != PppoeShim::kEthernetHeader || dest == nullptr || protocol == nullptr) return false;
    std::memcpy(slot->Frame, dest->Addr, 6);
    std::memcpy(slot->Frame + 6, (src != nullptr ? src : &card->Snp->Mode->CurrentAddress)->Addr, 6);
    slot->Frame[12] = static_cast<UINT8>(*protocol >> 8);
    slot->Frame[13] = static_cast<UINT8>(*protocol);
  }
  slot->Length = size;
  return true;
}

EFI_STATUS EFIAPI ShimTransmit(EFI_SIMPLE_NETWORK_PROTOCOL* This, UINTN HeaderSize, UINTN BufferSize, void* Buffer,
                               EFI_MAC_ADDRESS* SrcAddr, EFI_MAC_ADDRESS* DestAddr, UINT16* Protocol) {
  CARD* const card = CardOf(This);
  const PPPOE_SESSION_DATA* session = Session();
  if (session == nullptr) return card->Transmit(This, HeaderSize, BufferSize, Buffer, SrcAddr, DestAddr, Protocol);
  SLOT* const slot = FreeSlot(card);
  if (slot == nullptr) return EFI_NOT_READY;  // the stack sends again later
  if (!BuildFrame(card, slot, HeaderSize, BufferSize, Buffer, SrcAddr, DestAddr, Protocol)) {
    Finish(card, Buffer);
    return EFI_SUCCESS;
  }
  switch (PppoeShim::Outbound(*session, slot->Frame, kFrameCapacity, &slot->Length)) {
    case PppoeShim::Action::Pass:
      return card->Transmit(This, HeaderSize, BufferSize, Buffer, SrcAddr, DestAddr, Protocol);
    case PppoeShim::Action::Send: {
      const EFI_STATUS status = card->Transmit(This, 0, slot->Length, slot->Frame, nullptr, nullptr, nullptr);
      if (!EFI_ERROR(status)) {
        // The card may read the frame until it reports it sent.
        slot->Used = true;
        slot->Deliver = false;
        slot->Owner = Buffer;
      }
      return status;
    }
    case PppoeShim::Action::Deliver:
      slot->Used = true;
      slot->Deliver = true;
      Finish(card, Buffer);
      return EFI_SUCCESS;
    case PppoeShim::Action::Drop: Finish(card, Buffer); return EFI_SUCCESS;
  }
  return EFI_SUCCESS;
}

// The card reports one of the shim's wrapped frames as sent: the stack hears of its own buffer.
EFI_STATUS EFIAPI ShimGetStatus(EFI_SIMPLE_NETWORK_PROTOCOL* This, UINT32* InterruptStatus, void** TxBuf) {
  CARD* const card = CardOf(This);
  const EFI_STATUS status = card->GetStatus(This, InterruptStatus, TxBuf);
  if (EFI_ERROR(status) || TxBuf == nullptr) return status;
  for (SLOT& slot : card->Slots) {
    if (*TxBuf != nullptr && slot.Used && !slot.Deliver && *TxBuf == slot.Frame) {
      *TxBuf = slot.Owner;
      slot.Used = false;
      return status;
    }
  }
  if (*TxBuf == nullptr && card->DoneCount != 0) {
    *TxBuf = card->Done[0];
    std::memmove(card->Done, card->Done + 1, --card->DoneCount * sizeof(card->Done[0]));
  }
  return status;
}

EFI_STATUS Hand(const UINT8* frame, UINTN length, UINTN* HeaderSize, UINTN* BufferSize, void* Buffer,
                EFI_MAC_ADDRESS* SrcAddr, EFI_MAC_ADDRESS* DestAddr, UINT16* Protocol) {
  if (*BufferSize < length) {
    *BufferSize = length;
    return EFI_BUFFER_TOO_SMALL;
  }
  if (frame != Buffer) std::memcpy(Buffer, frame, length);
  *BufferSize = length;
  if (HeaderSize != nullptr) *HeaderSize = PppoeShim::kEthernetHeader;
  if (DestAddr != nullptr) std::memcpy(DestAddr->Addr, frame, 6);
  if (SrcAddr != nullptr) std::memcpy(SrcAddr->Addr, frame + 6, 6);
  if (Protocol != nullptr) *Protocol = Get16(frame + 12);
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI ShimReceive(EFI_SIMPLE_NETWORK_PROTOCOL* This, UINTN* HeaderSize, UINTN* BufferSize, void* Buffer,
                              EFI_MAC_ADDRESS* SrcAddr, EFI_MAC_ADDRESS* DestAddr, UINT16* Protocol) {
  CARD* const card = CardOf(This);
  const PPPOE_SESSION_DATA* session = Session();
  if (session == nullptr) return card->Receive(This, HeaderSize, BufferSize, Buffer, SrcAddr, DestAddr, Protocol);
  for (SLOT& slot : card->Slots) {
    if (slot.Used && slot.Deliver) {
      const EFI_STATUS status =
          Hand(slot.Frame, slot.Length, HeaderSize, BufferSize, Buffer, SrcAddr, DestAddr, Protocol);
      if (!EFI_ERROR(status)) slot.Used = false;
      return status;
    }
  }
  const UINTN capacity = *BufferSize;
  for (UINTN read = 0; read < kReadsPerPoll; ++read) {
    UINTN length = capacity;
    const EFI_STATUS status = card->Receive(This, nullptr, &length, Buffer, nullptr, nullptr, nullptr);
    if (EFI_ERROR(status)) return *BufferSize = length, status;
    auto* frame = static_cast<UINT8*>(Buffer);
    if (PppoeShim::Inbound(*session, std::span<UINT8>(frame, length), &length) == PppoeShim::Action::Drop) continue;
    *BufferSize = capacity;
    return Hand(frame, length, HeaderSize, BufferSize, Buffer, SrcAddr, DestAddr, Protocol);
  }
  return EFI_NOT_READY;
}

void EFIAPI OnSnpArrival(EFI_EVENT, void*) {
  while (true) {
    UINTN size = sizeof(EFI_HANDLE);
    EFI_HANDLE handle = nullptr;
    if (EFI_ERROR(gBS->LocateHandle(ByRegisterNotify, nullptr, gArrivalRegistration, &size, &handle))) return;
    EFI_SIMPLE_NETWORK_PROTOCOL* snp = nullptr;
    if (!EFI_ERROR(gBS->HandleProtocol(handle, &EFI_SIMPLE_NETWORK_PROTOCOL_GUID, reinterpret_cast<void**>(&snp)))) {
      PppoeShimWrap(snp);
    }
  }
}

}  // namespace

EFI_STATUS PppoeShimWrap(EFI_SIMPLE_NETWORK_PROTOCOL* Snp) {
  if (Snp == nullptr) return EFI_INVALID_PARAMETER;
  if (CardOf(Snp) != nullptr) return EFI_SUCCESS;
  CARD* const card = CardOf(nullptr);
  if (card == nullptr) return EFI_OUT_OF_RESOURCES;
  *card = {Snp, Snp->Transmit, Snp->Receive, Snp->GetStatus, {}, {}, 0};
  Snp->Transmit = ShimTransmit;
  Snp->Receive = ShimReceive;
  Snp->GetStatus = ShimGetStatus;
  DebugPrint(DebugLevel::Info, "PPPoE shim on network card %p\n", Snp);
  return EFI_SUCCESS;
}

EFI_STATUS InstallPppoeShim() {
  EFI_STATUS status = gBS->CreateEvent(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, OnSnpArrival, nullptr, &gArrival);
  if (EFI_ERROR(status)) return status;
  status = gBS->RegisterProtocolNotify(&EFI_SIMPLE_NETWORK_PROTOCOL_GUID, gArrival, &gArrivalRegistration);
  if (EFI_ERROR(status)) return status;
  return gBS->SignalEvent(gArrival);  // the cards that are there already
}
