// The host's side of runtime/hardware.h: a register file of I/O ports, model-specific
// registers, memory-mapped registers and CPUID answers that tests preset and read, and a
// time-stamp counter that runs at 1 GHz of virtual time.
//
// What nobody preset reads as the emulator showed: ports read 0xFF, MSRs and MMIO read 0.
// A register with a handler is a device: its reads and writes go to the handler.
#pragma once

#include <functional>
#include <map>
#include <vector>

#include "runtime/hardware.h"

enum class PlatformHardwareSpace : UINT8 { Port, Msr, Mmio };

struct PLATFORM_HARDWARE_WRITE {
  PlatformHardwareSpace Space;
  UINT64 Address;
  UINT8 Width;  // bytes; 8 for an MSR
  UINT64 Value;
};

class PlatformHardware {
 public:
  // Reading the counter costs this much virtual time, so that a loop that waits on it ends.
  static constexpr UINT64 kCounterReadCost = 100;  // ns
  static constexpr UINT64 kPauseCost = 100;        // ns

  static PlatformHardware& Instance();
  void Clear();

  void SetPort(UINT16 port, UINT8 value) { ports_[port] = value; }
  UINT8 Port(UINT16 port) const;
  void OnPortRead(UINT16 port, std::function<UINT8()> read) { portReads_[port] = std::move(read); }
  void OnPortWrite(UINT16 port, std::function<void(UINT8)> write) { portWrites_[port] = std::move(write); }

  void SetMsr(UINT32 index, UINT64 value) { msrs_[index] = value; }
  UINT64 Msr(UINT32 index) const;

  void SetMmio32(UINT64 address, UINT32 value);
  // Runs after a write to the address has been stored, so that a device can answer it.
  void OnMmioWrite(UINT64 address, std::function<void(UINT64)> written) { mmioWrites_[address] = std::move(written); }
  UINT8 Mmio8(UINT64 address) const;
  UINT32 Mmio32(UINT64 address) const;

  void SetCpuid(UINT32 leaf, UINT32 subleaf, const CPUID_RESULT& result) { cpuid_[{leaf, subleaf}] = result; }
  CPUID_RESULT CpuidAnswer(UINT32 leaf, UINT32 subleaf) const;

  // Every write the product made, in order.
  const std::vector<PLATFORM_HARDWARE_WRITE>& Writes() const { return writes_; }
  std::vector<UINT8> PortWrites(UINT16 port) const;

  // --- for runtime/hardware.h
  UINT8 ReadPort(UINT16 port);
  void WritePort(UINT16 port, UINT8 value, UINT8 width, UINT64 whole);
  void WriteMsr(UINT32 index, UINT64 value);
  void WriteMmio(UINT64 address, UINT64 value, UINT8 width);

 private:
  std::map<UINT16, UINT8> ports_;
  std::map<UINT16, std::function<UINT8()>> portReads_;
  std::map<UINT16, std::function<void(UINT8)>> portWrites_;
  std::map<UINT32, UINT64> msrs_;
  std::map<UINT64, UINT8> mmio_;
  std::map<UINT64, std::function<void(UINT64)>> mmioWrites_;
  std::map<std::pair<UINT32, UINT32>, CPUID_RESULT> cpuid_;
  std::vector<PLATFORM_HARDWARE_WRITE> writes_;
};
