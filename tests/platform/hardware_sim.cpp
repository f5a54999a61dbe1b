#include "tests/platform/hardware_sim.h"

#include "tests/platform/platform.h"

namespace {

constexpr UINT8 kFloatingPort = 0xFF;

UINT64 Compose(PlatformHardware& sim, UINT16 port, UINT8 width) {
  UINT64 value = 0;
  for (UINT8 i = 0; i < width; ++i) value |= static_cast<UINT64>(sim.ReadPort(port + i)) << (8 * i);
  return value;
}

}  // namespace

PlatformHardware& PlatformHardware::Instance() {
  static PlatformHardware sim;
  return sim;
}

void PlatformHardware::Clear() { *this = PlatformHardware(); }

UINT8 PlatformHardware::Port(UINT16 port) const {
  const auto found = ports_.find(port);
  return found == ports_.end() ? kFloatingPort : found->second;
}

UINT64 PlatformHardware::Msr(UINT32 index) const {
  const auto found = msrs_.find(index);
  return found == msrs_.end() ? 0 : found->second;
}

void PlatformHardware::SetMmio32(UINT64 address, UINT32 value) {
  for (UINT8 i = 0; i < 4; ++i) mmio_[address + i] = static_cast<UINT8>(value >> (8 * i));
}

UINT8 PlatformHardware::Mmio8(UINT64 address) const {
  const auto found = mmio_.find(address);
  return found == mmio_.end() ? 0 : found->second;
}

UINT32 PlatformHardware::Mmio32(UINT64 address) const {
  UINT32 value = 0;
  for (UINT8 i = 0; i < 4; ++i) value |= static_cast<UINT32>(Mmio8(address + i)) << (8 * i);
  return value;
}

CPUID_RESULT PlatformHardware::CpuidAnswer(UINT32 leaf, UINT32 subleaf) const {
  const auto found = cpuid_.find({leaf, subleaf});
  return found == cpuid_.end() ? CPUID_RESULT{} : found->second;
}

std::vector<UINT8> PlatformHardware::PortWrites(UINT16 port) const {
  std::vector<UINT8> values;
  for (const PLATFORM_HARDWARE_WRITE& write : writes_)
    if (write.Space == PlatformHardwareSpace::Port && write.Address == port)
      values.push_back(static_cast<UINT8>(write.Value));
  return values;
}

UINT8 PlatformHardware::ReadPort(UINT16 port) {
  const auto device = portReads_.find(port);
  return device != portReads_.end() ? device->second() : Port(port);
}

void PlatformHardware::WritePort(UINT16 port, UINT8 value, UINT8 width, UINT64 whole) {
  if (width) writes_.push_back(PLATFORM_HARDWARE_WRITE{PlatformHardwareSpace::Port, port, width, whole});
  const auto device = portWrites_.find(port);
  if (device != portWrites_.end()) {
    device->second(value);
  } else {
    ports_[port] = value;
  }
}

void PlatformHardware::WriteMsr(UINT32 index, UINT64 value) {
  writes_.push_back(PLATFORM_HARDWARE_WRITE{PlatformHardwareSpace::Msr, index, 8, value});
  msrs_[index] = value;
}

void PlatformHardware::WriteMmio(UINT64 address, UINT64 value, UINT8 width) {
  writes_.push_back(PLATFORM_HARDWARE_WRITE{PlatformHardwareSpace::Mmio, address, width, value});
  for (UINT8 i = 0; i < width; ++i) mmio_[address + i] = static_cast<UINT8>(value >> (8 * i));
  if (const auto device = mmioWrites_.find(address); device != mmioWrites_.end()) device->second(value);
}

// --- runtime/hardware.h on the host

UINT8 IoRead8(UINT16 port) { return static_cast<UINT8>(Compose(PlatformHardware::Instance(), port, 1)); }
UINT16 IoRead16(UINT16 port) { return static_cast<UINT16>(Compose(PlatformHardware::Instance(), port, 2)); }
UINT32 IoRead32(UINT16 port) { return static_cast<UINT32>(Compose(PlatformHardware::Instance(), port, 4)); }

namespace {
void WritePorts(UINT16 port, UINT64 value, UINT8 width) {
  PlatformHardware& sim = PlatformHardware::Instance();
  // One record for the whole access, then byte by byte into the devices.
  for (UINT8 i = 0; i < width; ++i) sim.WritePort(port + i, static_cast<UINT8>(value >> (8 * i)), i ? 0 : width, value);
}
}  // namespace

void IoWrite8(UINT16 port, UINT8 value) { WritePorts(port, value, 1); }
void IoWrite16(UINT16 port, UINT16 value) { WritePorts(port, value, 2); }
void IoWrite32(UINT16 port, UINT32 value) { WritePorts(port, value, 4); }

UINT64 MsrRead(UINT32 index) { return PlatformHardware::Instance().Msr(index); }
void MsrWrite(UINT32 index, UINT64 value) { PlatformHardware::Instance().WriteMsr(index, value); }

UINT8 MmioRead8(UINT64 address) { return PlatformHardware::Instance().Mmio8(address); }
UINT16 MmioRead16(UINT64 address) {
  const PlatformHardware& sim = PlatformHardware::Instance();
  return static_cast<UINT16>(sim.Mmio8(address) | (sim.Mmio8(address + 1) << 8));
}
UINT32 MmioRead32(UINT64 address) { return PlatformHardware::Instance().Mmio32(address); }
void MmioWrite8(UINT64 address, UINT8 value) { PlatformHardware::Instance().WriteMmio(address, value, 1); }
void MmioWrite16(UINT64 address, UINT16 value) { PlatformHardware::Instance().WriteMmio(address, value, 2); }
void MmioWrite32(UINT64 address, UINT32 value) { PlatformHardware::Instance().WriteMmio(address, value, 4); }

CPUID_RESULT Cpuid(UINT32 leaf, UINT32 subleaf) { return PlatformHardware::Instance().CpuidAnswer(leaf, subleaf); }

// 1 GHz: the counter is the virtual clock in nanoseconds.
UINT64 TimeStampCounter() {
  if (!Platform::Exists()) return 0;
  PlatformEvents& events = Platform::Current().Events();
  events.AdvanceTime(PlatformHardware::kCounterReadCost);
  return events.Now();
}

void CpuPause() {
  if (Platform::Exists()) Platform::Current().Events().AdvanceTime(PlatformHardware::kPauseCost);
}
