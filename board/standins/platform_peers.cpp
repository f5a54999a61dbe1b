#include "board/standins/platform_peers.h"

#include <cstring>

#include "boot/platform_hooks/platform_hooks.h"
#include "boot/secure_boot/secure_boot_keys.h"
#include "boot/secure_boot/setup_hooks.h"
#include "runtime/debug.h"
#include "runtime/efi_globals.h"
#include "uefi/device_path.h"
#include "uefi/protocol/driver_health.h"
#include "uefi/protocol/legacy_bios.h"

namespace {

// ---- Legacy BIOS: a hard disk, a CD drive and a USB stick --------------------------------

constexpr UINT16 kBbsEntries = 4;
BBS_TABLE gBbsTable[kBbsEntries];

EFI_STATUS EFIAPI GetBbsInfo(EFI_LEGACY_BIOS_PROTOCOL*, UINT16* hddCount, HDD_INFO** hddInfo, UINT16* bbsCount,
                             BBS_TABLE** bbsTable) {
  *hddCount = 0;
  *hddInfo = nullptr;
  *bbsCount = kBbsEntries;
  *bbsTable = gBbsTable;
  return EFI_SUCCESS;
}

// There is no real-mode code to run: the boot reports the priorities it was given and fails.
EFI_STATUS EFIAPI LegacyBoot(EFI_LEGACY_BIOS_PROTOCOL*, BBS_BBS_DEVICE_PATH*, UINT32, void*) {
  for (UINT16 i = 0; i < kBbsEntries; ++i) {
    const UINT16 priority = gBbsTable[i].BootPriority;
    DebugPrint(DebugLevel::Info, "board: legacy boot, BBS %d priority %x\n", i, priority);
  }
  return EFI_UNSUPPORTED;
}

EFI_LEGACY_BIOS_PROTOCOL gLegacyBiosStandIn;

// ---- a controller that needs a repair ------------------------------------------------------

#pragma pack(push, 1)
struct CONTROLLER_PATH {
  PCI_DEVICE_PATH Pci;
  EFI_DEVICE_PATH_PROTOCOL End;
};
#pragma pack(pop)

CONTROLLER_PATH gControllerPath;
EFI_HANDLE gController = nullptr;
EFI_DRIVER_HEALTH_STATUS gControllerHealth = EfiDriverHealthStatusRepairRequired;

EFI_STATUS EFIAPI GetHealthStatus(EFI_DRIVER_HEALTH_PROTOCOL*, EFI_HANDLE controller, EFI_HANDLE child,
                                  EFI_DRIVER_HEALTH_STATUS* status, EFI_DRIVER_HEALTH_HII_MESSAGE** messages,
                                  EFI_HII_HANDLE* form) {
  if (messages) *messages = nullptr;
  if (form) *form = nullptr;
  if (child || (controller && controller != gController)) return EFI_UNSUPPORTED;
  *status = gControllerHealth;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI Repair(EFI_DRIVER_HEALTH_PROTOCOL*, EFI_HANDLE controller, EFI_HANDLE child,
                         EFI_DRIVER_HEALTH_REPAIR_NOTIFY notify) {
  if (controller != gController || child) return EFI_UNSUPPORTED;
  if (notify) notify(1, 1);
  gControllerHealth = EfiDriverHealthStatusHealthy;
  DebugPrint(DebugLevel::Info, "board: controller repaired\n");
  return EFI_SUCCESS;
}

EFI_DRIVER_HEALTH_PROTOCOL gDriverHealthStandIn = {GetHealthStatus, Repair};

// ---- the key service -----------------------------------------------------------------------

EFI_STATUS EFIAPI Hash(const EFI_GUID* algorithm, UINTN blockCount, const UINT8* const* blocks, const UINTN* blockSizes,
                       UINT8* digest) {
  if (!algorithm || std::memcmp(algorithm, &EFI_HASH_ALGORITHM_SHA256_GUID, sizeof(EFI_GUID)) != 0)
    return EFI_UNSUPPORTED;
  constexpr UINTN kMaxBlocks = 8;
  if (blockCount > kMaxBlocks || !digest) return EFI_INVALID_PARAMETER;
  std::span<const UINT8> spans[kMaxBlocks];
  for (UINTN i = 0; i < blockCount; ++i) spans[i] = {blocks[i], blockSizes[i]};
  UINT8 out[32];
  Sha256({spans, blockCount}, out);
  std::memcpy(digest, out, sizeof(out));
  return EFI_SUCCESS;
}

SECURE_BOOT_KEY_SERVICE_PROTOCOL gKeyServiceStandIn = {Hash};

// ---- TPM setup state and register answers ------------------------------------------------

// A TPM 2.0 with its SHA-256 bank active; the other bytes as the TPM driver leaves them.
TPM_SETUP_PROTOCOL gTpmSetup = {{0, 0, 0, 1, 1, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0x02}};

constexpr UINT32 kPlatformStatusRegister = 0x83B0;
constexpr UINT8 kPlatformStatusAnswer = 0x01;

EFI_STATUS EFIAPI RegisterWrite(UINT32, UINT8) { return EFI_SUCCESS; }
EFI_STATUS EFIAPI RegisterRead(UINT32 reg, UINT8* value) {
  *value = reg == kPlatformStatusRegister ? kPlatformStatusAnswer : 0xFF;
  return EFI_SUCCESS;
}
REGISTER_ACCESS_PROTOCOL gRegisterAccess = {RegisterWrite, RegisterRead};

EFI_STATUS InstallOnNewHandle(const EFI_GUID& guid, void* interface, const char* what) {
  EFI_HANDLE handle = nullptr;
  const EFI_STATUS status = gBS->InstallProtocolInterface(&handle, &guid, EFI_NATIVE_INTERFACE, interface);
  DebugPrint(DebugLevel::Info, "board: %a installed (%r)\n", what, status);
  return status;
}

// ---- SHA-256 -------------------------------------------------------------------------------

constexpr UINT32 kRoundConstants[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

constexpr UINT32 Rotate(UINT32 x, int n) { return (x >> n) | (x << (32 - n)); }

struct SHA256_STATE {
  UINT32 H[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
  UINT8 Block[64] = {};
  UINTN Filled = 0;
  UINT64 Length = 0;

  void Compress() {
    UINT32 w[64];
    for (int i = 0; i < 16; ++i)
      w[i] = (UINT32{Block[i * 4]} << 24) | (UINT32{Block[i * 4 + 1]} << 16) | (UINT32{Block[i * 4 + 2]} << 8) |
             Block[i * 4 + 3];
    for (int i = 16; i < 64; ++i) {
      const UINT32 s0 = Rotate(w[i - 15], 7) ^ Rotate(w[i - 15], 18) ^ (w[i - 15] >> 3);
      const UINT32 s1 = Rotate(w[i - 2], 17) ^ Rotate(w[i - 2], 19) ^ (w[i - 2] >> 10);
      w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    UINT32 v[8];
    std::memcpy(v, H, sizeof(v));
    for (int i = 0; i < 64; ++i) {
      const UINT32 s1 = Rotate(v[4], 6) ^ Rotate(v[4], 11) ^ Rotate(v[4], 25);
      const UINT32 choice = (v[4] & v[5]) ^ (~v[4] & v[6]);
      const UINT32 t1 = v[7] + s1 + choice + kRoundConstants[i] + w[i];
      const UINT32 s0 = Rotate(v[0], 2) ^ Rotate(v[0], 13) ^ Rotate(v[0], 22);
      const UINT32 majority = (v[0] & v[1]) ^ (v[0] & v[2]) ^ (v[1] & v[2]);
      std::memmove(v + 1, v, 7 * sizeof(UINT32));
      v[4] += t1;
      v[0] = t1 + s0 + majority;
    }
    for (int i = 0; i < 8; ++i) H[i] += v[i];
  }
  void Add(UINT8 byte) {
    Block[Filled++] = byte;
    if (Filled == sizeof(Block)) {
      Compress();
      Filled = 0;
    }
  }
};

}  // namespace

void Sha256(std::span<const std::span<const UINT8>> blocks, UINT8 (&digest)[32]) {
  SHA256_STATE state;
  for (const auto& block : blocks) {
    for (const UINT8 byte : block) state.Add(byte);
    state.Length += block.size();
  }
  const UINT64 bits = state.Length * 8;
  state.Add(0x80);
  while (state.Filled != 56) state.Add(0);
  for (int i = 7; i >= 0; --i) state.Add(static_cast<UINT8>(bits >> (i * 8)));
  for (int i = 0; i < 8; ++i) {
    for (int b = 0; b < 4; ++b) digest[i * 4 + b] = static_cast<UINT8>(state.H[i] >> (24 - 8 * b));
  }
}

EFI_STATUS InstallLegacyBios() {
  constexpr UINT16 kTypes[kBbsEntries] = {BbsType::HardDisk, BbsType::HardDisk, BbsType::CdRom, BbsType::Usb};
  for (UINT16 i = 0; i < kBbsEntries; ++i) {
    gBbsTable[i] = {};
    gBbsTable[i].BootPriority = BbsPriority::Unprioritized;
    gBbsTable[i].DeviceType = kTypes[i];
    gBbsTable[i].Device = i + 1;
  }
  gLegacyBiosStandIn = {};
  gLegacyBiosStandIn.GetBbsInfo = GetBbsInfo;
  gLegacyBiosStandIn.LegacyBoot = LegacyBoot;
  return InstallOnNewHandle(EFI_LEGACY_BIOS_PROTOCOL_GUID, &gLegacyBiosStandIn, "Legacy BIOS");
}

// The controller's driver opens the controller's path by driver, as a bus driver would, so
// that the boot launch finds whose health to ask.
EFI_STATUS InstallRepairableController() {
  gControllerPath.Pci = {{DevicePathType::Hardware, HardwareSubType::Pci, {sizeof(PCI_DEVICE_PATH), 0}}, 0, 0x1F};
  gControllerPath.End = {DevicePathType::End, EndSubType::Entire, {sizeof(EFI_DEVICE_PATH_PROTOCOL), 0}};
  EFI_STATUS status = gBS->InstallProtocolInterface(&gController, &EFI_DEVICE_PATH_PROTOCOL_GUID, EFI_NATIVE_INTERFACE,
                                                    &gControllerPath);
  if (EFI_ERROR(status)) return status;
  status = gBS->InstallProtocolInterface(&gImageHandle, &EFI_DRIVER_HEALTH_PROTOCOL_GUID, EFI_NATIVE_INTERFACE,
                                         &gDriverHealthStandIn);
  void* opened = nullptr;
  if (!EFI_ERROR(status))
    gBS->OpenProtocol(gController, &EFI_DEVICE_PATH_PROTOCOL_GUID, &opened, gImageHandle, gController,
                      EFI_OPEN_PROTOCOL_BY_DRIVER);
  DebugPrint(DebugLevel::Info, "board: controller needing repair installed (%r)\n", status);
  return status;
}

EFI_STATUS InstallKeyService() {
  return InstallOnNewHandle(SECURE_BOOT_KEY_SERVICE_PROTOCOL_GUID, &gKeyServiceStandIn, "secure-boot key service");
}
EFI_STATUS InstallTpmSetup() { return InstallOnNewHandle(TPM_SETUP_PROTOCOL_GUID, &gTpmSetup, "TPM setup state"); }
EFI_STATUS InstallRegisterAccess() {
  return InstallOnNewHandle(REGISTER_ACCESS_PROTOCOL_GUID, &gRegisterAccess, "register access");
}
