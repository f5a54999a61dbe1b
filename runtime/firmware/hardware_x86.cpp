// The hardware header on a real x86-64 processor.
#include "runtime/hardware.h"

UINT8 IoRead8(UINT16 port) {
  UINT8 value;
  __asm__ volatile("inb %1, %0" : "=a"(value) : "Nd"(port));
  return value;
}

UINT16 IoRead16(UINT16 port) {
  UINT16 value;
  __asm__ volatile("inw %1, %0" : "=a"(value) : "Nd"(port));
  return value;
}

UINT32 IoRead32(UINT16 port) {
  UINT32 value;
  __asm__ volatile("inl %1, %0" : "=a"(value) : "Nd"(port));
  return value;
}

void IoWrite8(UINT16 port, UINT8 value) { __asm__ volatile("outb %0, %1" : : "a"(value), "Nd"(port)); }
void IoWrite16(UINT16 port, UINT16 value) { __asm__ volatile("outw %0, %1" : : "a"(value), "Nd"(port)); }
void IoWrite32(UINT16 port, UINT32 value) { __asm__ volatile("outl %0, %1" : : "a"(value), "Nd"(port)); }

UINT64 MsrRead(UINT32 index) {
  UINT32 low, high;
  __asm__ volatile("rdmsr" : "=a"(low), "=d"(high) : "c"(index));
  return (static_cast<UINT64>(high) << 32) | low;
}

void MsrWrite(UINT32 index, UINT64 value) {
  __asm__ volatile("wrmsr" : : "c"(index), "a"(static_cast<UINT32>(value)), "d"(static_cast<UINT32>(value >> 32)));
}

UINT8 MmioRead8(UINT64 address) { return *reinterpret_cast<volatile UINT8*>(address); }
UINT16 MmioRead16(UINT64 address) { return *reinterpret_cast<volatile UINT16*>(address); }
UINT32 MmioRead32(UINT64 address) { return *reinterpret_cast<volatile UINT32*>(address); }
void MmioWrite8(UINT64 address, UINT8 value) { *reinterpret_cast<volatile UINT8*>(address) = value; }
void MmioWrite16(UINT64 address, UINT16 value) { *reinterpret_cast<volatile UINT16*>(address) = value; }
void MmioWrite32(UINT64 address, UINT32 value) { *reinterpret_cast<volatile UINT32*>(address) = value; }

CPUID_RESULT Cpuid(UINT32 leaf, UINT32 subleaf) {
  CPUID_RESULT r;
  __asm__ volatile("cpuid" : "=a"(r.Eax), "=b"(r.Ebx), "=c"(r.Ecx), "=d"(r.Edx) : "a"(leaf), "c"(subleaf));
  return r;
}

UINT64 TimeStampCounter() {
  UINT32 low, high;
  __asm__ volatile("rdtsc" : "=a"(low), "=d"(high));
  return (static_cast<UINT64>(high) << 32) | low;
}

void CpuPause() { __asm__ volatile("pause"); }
