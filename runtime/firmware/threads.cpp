// POSIX semaphores for libraries written for threads. The driver runs one thread, so a
// semaphore is a counter: a wait on an empty one could never end and stops the machine.
#include <semaphore.h>
#include <stdint.h>
#include <stdlib.h>

extern "C" {

int sem_init(sem_t* semaphore, int, unsigned int value) {
  *semaphore = reinterpret_cast<void*>(static_cast<uintptr_t>(value));
  return 0;
}

int sem_destroy(sem_t*) { return 0; }

int sem_post(sem_t* semaphore) {
  *semaphore = reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(*semaphore) + 1);
  return 0;
}

int sem_wait(sem_t* semaphore) {
  const uintptr_t count = reinterpret_cast<uintptr_t>(*semaphore);
  if (count == 0) abort();
  *semaphore = reinterpret_cast<void*>(count - 1);
  return 0;
}

}  // extern "C"

// MinGW's number formatting guards its big-number cache with the Windows critical-section and
// sleep calls, reached through import slots. With one thread a lock has nobody to wait for, so
// the slots point at functions that do nothing, and nothing is imported.
namespace {

void WindowsLockNothing(void*) {}
void WindowsSleepNothing(unsigned int) {}

}  // namespace

extern "C" {

void (*__imp_InitializeCriticalSection)(void*) = WindowsLockNothing;
void (*__imp_DeleteCriticalSection)(void*) = WindowsLockNothing;
void (*__imp_EnterCriticalSection)(void*) = WindowsLockNothing;
void (*__imp_LeaveCriticalSection)(void*) = WindowsLockNothing;
void (*__imp_Sleep)(unsigned int) = WindowsSleepNothing;

}  // extern "C"
