// Form sets that drivers publish, replace or remove while setup runs: the HII database's package
// notifications are only queued when they arrive, and a loop applies the queue when setup is
// idle, after redundant and cancelling notifications have been dropped.
#pragma once

#include "core/forms/records.h"
#include "uefi/base.h"
#include "uefi/hii/package.h"
#include "uefi/protocol/hii_database.h"

struct PACKAGE_NOTIFY_NODE {
  EFI_HII_HANDLE HiiHandle;
  UINT64 NotifyType;  // EFI_HII_DATABASE_NOTIFY_NEW_PACK, _REMOVE_PACK or _ADD_PACK
  UINT8* Package;     // the list's forms package as it was when the notification came; may be null
  UINT64 ListSize;    // of the exported package list
  PACKAGE_NOTIFY_NODE* Previous;
  PACKAGE_NOTIFY_NODE* Next;
};

struct PACKAGE_NOTIFY_QUEUE {
  UINT64 Count;
  PACKAGE_NOTIFY_NODE* Head;  // oldest
  PACKAGE_NOTIFY_NODE* Tail;  // newest
};
static_assert(sizeof(PACKAGE_NOTIFY_QUEUE) == 24);

// Created by the first notification.
extern PACKAGE_NOTIFY_QUEUE* gPackageNotifyQueue;
// A notification was queued and the queue not yet applied.
extern bool gPackageNotifyPending;
// Set by the text-mode page handler while it applies the queue.
extern bool gPackageNotifyBusy;
// A removal was applied and not yet finished: new pages and controls may take over the slots of
// the removed form set.
extern bool gDynamicUpdatePending;
extern EFI_HII_HANDLE gRemovedFormSetHandle;

// The HII database's notification for forms packages: queues it, with a copy of the list's forms
// package for NEW and ADD. EFI_OUT_OF_RESOURCES queues nothing.
EFI_STATUS EFIAPI PackageNotifyCallback(UINT8 packageType, const EFI_GUID* packageGuid,
                                        const EFI_HII_PACKAGE_HEADER* package, EFI_HII_HANDLE handle,
                                        EFI_HII_DATABASE_NOTIFY_TYPE notifyType);

// Takes a node out of the queue and frees it; its package belongs to whoever took it (a node
// still holding one frees it too).
void PackageNotifyUnlink(PACKAGE_NOTIFY_NODE* node);

enum PACKAGE_NOTIFY_FIND_MODE : UINT8 {
  FIND_THIS_NODE = 0,         // the given node only
  FIND_OTHERS_OF_HANDLE = 1,  // every other node of the given handle
  FIND_OTHERS_OF_KIND = 3,    // every other node with the given node's handle and type
};
// Removes nodes by mode. EFI_SUCCESS when a node was removed, EFI_NOT_FOUND when none,
// EFI_INVALID_PARAMETER without a queue.
EFI_STATUS PackageNotifyFind(PACKAGE_NOTIFY_FIND_MODE mode, EFI_HII_HANDLE handle, PACKAGE_NOTIFY_NODE* node);

// Drops duplicate and cancelling notifications and those of form sets that are not collected.
// EFI_SUCCESS when the last node looked at names a collected form set, EFI_NOT_FOUND when not,
// EFI_ABORTED when there was none to look at; EFI_SUCCESS for no queue.
EFI_STATUS PackageNotifyProcess();

// Drops every queued notification; for the end of a setup run.
void PackageNotifyDropAll();

// Offers a new page of a replacement form set the slot of a removed page with its FormId: the
// page takes the slot's number when both have as many controls. EFI_SUCCESS when the page was
// placed; EFI_UNSUPPORTED when it must be appended.
EFI_STATUS PageSlotReuse(const SETUP_PAGE* page, UINTN size);
// Its steps. Links of the form set's pages to page `from` now lead to `to`.
void PageRetargetLinks(UINT64 hiiHandle, UINT16 from, UINT16 to);
// The new page (numbered by the parse as if appended) becomes the removed slot's page: its
// controls, the links to it and its children's parents take the slot's number.
void PageSlotTakeOver(const SETUP_PAGE* page, UINTN size, SETUP_PAGE* slot);

// Applies the queue when setup is idle: drops what PackageNotifyProcess finds redundant, then adds,
// removes or parses again each form set named, oldest first, and empties the queue.
void PackageNotifyApply();

// Adds a form set published while setup runs (package null: exported now) and parses it. The
// parse's status; EFI_SUCCESS when nothing is built or the list has no forms.
EFI_STATUS AppDataAddFormSet(EFI_HII_HANDLE handle, UINT8* package);
// Takes a form set's pages out: they keep their slots, marked removed, until the update is
// finished; their controls are free for reuse. Always EFI_SUCCESS.
EFI_STATUS AppDataRemoveFormSet(EFI_HII_HANDLE handle);
// Parses an entry's package into the finished tables. The parse's status.
EFI_STATUS AppDataParseFormSet(FORMSET_ENTRY* entry);
// Closes a form-set change: a pending removal is finished and the removed pages' slots are freed.
// EFI_UNSUPPORTED when nothing is built.
EFI_STATUS AppDataFinishUpdate();
