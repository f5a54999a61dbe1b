#include "core/support/device_path.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/support/pool.h"
#include "tests/host/core/support/pool_watch.h"
#include "tests/platform/platform.h"

namespace {

using NodeBytes = std::vector<UINT8>;

NodeBytes Node(UINT8 type, UINT8 subType, const NodeBytes& fields) {
  const UINTN length = 4 + fields.size();
  NodeBytes node = {type, subType, static_cast<UINT8>(length), static_cast<UINT8>(length >> 8)};
  node.insert(node.end(), fields.begin(), fields.end());
  return node;
}

const NodeBytes kEnd = {0x7F, 0xFF, 4, 0};

NodeBytes Path(std::initializer_list<NodeBytes> nodes) {
  NodeBytes path;
  for (const NodeBytes& node : nodes) path.insert(path.end(), node.begin(), node.end());
  return path;
}

const EFI_DEVICE_PATH_PROTOCOL* AsPath(const NodeBytes& bytes) {
  return reinterpret_cast<const EFI_DEVICE_PATH_PROTOCOL*>(bytes.data());
}

NodeBytes BytesOf(const EFI_DEVICE_PATH_PROTOCOL* path) {
  const auto* bytes = reinterpret_cast<const UINT8*>(path);
  return NodeBytes(bytes, bytes + DevicePathSize(path));
}

NodeBytes Le32(UINT32 v) { return {UINT8(v), UINT8(v >> 8), UINT8(v >> 16), UINT8(v >> 24)}; }
NodeBytes Le64(UINT64 v) { return Path({Le32(UINT32(v)), Le32(UINT32(v >> 32))}); }
NodeBytes WideBytes(const std::u16string& s) {
  NodeBytes bytes;
  for (CHAR16 c : s) bytes.insert(bytes.end(), {UINT8(c), UINT8(c >> 8)});
  return bytes;
}

// GUID 0A1B2C3D-4E5F-6A7B-8C9D-AEBFC0D1E2F3 as stored.
const NodeBytes kGuid = {0x3D, 0x2C, 0x1B, 0x0A, 0x5F, 0x4E, 0x7B, 0x6A,
                         0x8C, 0x9D, 0xAE, 0xBF, 0xC0, 0xD1, 0xE2, 0xF3};
const char16_t kGuidText[] = u"0a1b2c3d-4e5f-6a7b-8c9d-aebfc0d1e2f3";

const NodeBytes kPci = Node(1, 1, {2, 0x1F});  // function 2, device 0x1F
const NodeBytes kSata = Node(3, 0x12, {0, 0, 0xFF, 0xFF, 0, 0});
NodeBytes HardDrive(UINT8 signatureType, const NodeBytes& signature, UINT8 mbrType = 2) {
  NodeBytes sig = signature;
  sig.resize(16);
  return Node(4, 1, Path({Le32(1), Le64(0x800), Le64(0x100000), sig, {mbrType, signatureType}}));
}

TEST(DevicePathSize, CountsUpToTheEndNode) {
  Platform platform;
  PoolWatch pool;
  EXPECT_EQ(DevicePathSize(nullptr), 0u);
  EXPECT_EQ(DevicePathSize(AsPath(kEnd)), 4u);
  EXPECT_EQ(DevicePathSize(AsPath(Path({kPci, kSata, kEnd}))), 20u);
  // An end-of-instance node does not end the walk.
  EXPECT_EQ(DevicePathSize(AsPath(Path({kPci, {0x7F, 0x01, 4, 0}, kPci, kEnd}))), 20u);
  // A malformed node stops it: the nodes before it count, without an end node.
  EXPECT_EQ(DevicePathSize(AsPath(Path({kPci, {1, 1, 0, 0}, kEnd}))), 6u);
  EXPECT_EQ(DevicePathSize(AsPath(Path({kPci, {0, 1, 4, 0}, kEnd}))), 6u);
  EXPECT_EQ(DevicePathSize(AsPath(Path({kPci, {1, 1, 3, 0}, kEnd}))), 6u);
}

TEST(DevicePathAppend, JoinsCopiesAndEnds) {
  Platform platform;
  PoolWatch pool;
  const NodeBytes first = Path({kPci, kEnd});
  const NodeBytes second = Path({kSata, kEnd});
  const struct {
    const EFI_DEVICE_PATH_PROTOCOL* a;
    const EFI_DEVICE_PATH_PROTOCOL* b;
    NodeBytes expected;
  } cases[] = {
      {nullptr, nullptr, kEnd},
      {AsPath(first), nullptr, first},
      {nullptr, AsPath(second), second},
      {AsPath(first), AsPath(second), Path({kPci, kSata, kEnd})},
  };
  for (const auto& c : cases) {
    PoolPtr<EFI_DEVICE_PATH_PROTOCOL> joined(DevicePathAppend(c.a, c.b));
    ASSERT_TRUE(joined);
    EXPECT_EQ(BytesOf(joined.Get()), c.expected);
  }
  pool.FailNextAllocation();
  EXPECT_EQ(DevicePathAppend(AsPath(first), AsPath(second)), nullptr);
  EXPECT_EQ(pool.LiveBlocks(), 0u);
}

TEST(DevicePathAppendNode, AddsOneNodeBeforeTheEnd) {
  Platform platform;
  PoolWatch pool;
  const NodeBytes path = Path({kPci, kEnd});
  const NodeBytes node = Path({kSata, kPci});  // only the first node is taken
  const struct {
    const EFI_DEVICE_PATH_PROTOCOL* path;
    const EFI_DEVICE_PATH_PROTOCOL* node;
    NodeBytes expected;
  } cases[] = {
      {AsPath(path), AsPath(node), Path({kPci, kSata, kEnd})},
      {AsPath(path), nullptr, path},
      {nullptr, AsPath(node), Path({kSata, kEnd})},
      {nullptr, nullptr, kEnd},
  };
  for (const auto& c : cases) {
    PoolPtr<EFI_DEVICE_PATH_PROTOCOL> joined(DevicePathAppendNode(c.path, c.node));
    EXPECT_EQ(BytesOf(joined.Get()), c.expected);
  }
}

TEST(DevicePathDuplicate, EndsAMalformedPathAtItsBadNode) {
  Platform platform;
  PoolWatch pool;
  EXPECT_EQ(DevicePathDuplicate(nullptr), nullptr);
  const NodeBytes good = Path({kPci, kSata, kEnd});
  PoolPtr<EFI_DEVICE_PATH_PROTOCOL> copy(DevicePathDuplicate(AsPath(good)));
  EXPECT_EQ(BytesOf(copy.Get()), good);
  PoolPtr<EFI_DEVICE_PATH_PROTOCOL> cut(DevicePathDuplicate(AsPath(Path({kPci, {3, 1, 0, 0}, kEnd}))));
  EXPECT_EQ(BytesOf(cut.Get()), Path({kPci, kEnd}));
}

TEST(FileDevicePathBuild, FileNodeWithoutADevice) {
  Platform platform;
  PoolWatch pool;
  PoolPtr<EFI_DEVICE_PATH_PROTOCOL> path(FileDevicePathBuild(nullptr, u"\\A.EFI"));
  const NodeBytes name = WideBytes(std::u16string(u"\\A.EFI") + u'\0');
  EXPECT_EQ(BytesOf(path.Get()), Path({Node(4, 4, name), kEnd}));
}

TEST(IsValidDevicePath, WholeSpanOneEndedPath) {
  const struct {
    NodeBytes bytes;
    bool valid;
  } cases[] = {
      {Path({kPci, kSata, kEnd}), true},
      {kEnd, true},
      {Path({{0xFF, 0xFF, 4, 0}}), true},
      {{}, false},
      {Path({kPci}), false},                      // no end node
      {Path({kPci, kEnd, {0}}), false},           // bytes after the end
      {Path({kPci, {0x7F, 0xFF, 8, 0}}), false},  // a node longer than the span
      {Path({kPci, {1, 1, 0, 0}, kEnd}), false},
      {Path({{0, 1, 4, 0}, kEnd}), false},
      {{0x7F, 0xFF, 4}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsValidDevicePath(c.bytes), c.valid) << ::testing::PrintToString(c.bytes);
}

std::u16string ShortText(const NodeBytes& path) {
  // An exact-size block, so that any read past the path shows.
  const std::unique_ptr<UINT8[]> exact(new UINT8[path.size()]);
  std::copy(path.begin(), path.end(), exact.get());
  PoolPtr<CHAR16> text(DevicePathToShortText(reinterpret_cast<const EFI_DEVICE_PATH_PROTOCOL*>(exact.get())));
  return text ? std::u16string(text.Get()) : u"<null>";
}

TEST(DevicePathToShortText, NodeTable) {
  Platform platform;
  PoolWatch pool;
  const std::u16string guid = kGuidText;
  const struct {
    NodeBytes node;
    std::u16string text;
  } cases[] = {
      {kPci, u"PCI(1F|2)\\"},
      {Node(1, 2, {3}), u"Pccard(Socket 3)\\"},
      {Node(1, 4, kGuid), u"VenHw(" + guid + u")\\"},
      {Node(2, 1, Le64(0x0A0341D0)), u""},
      {Node(3, 1, {0, 0, 0, 0}), u"ATA(Pri,Ma)\\"},
      {Node(3, 1, {1, 1, 0, 0}), u"ATA(Sec,Sl)\\"},
      {Node(3, 2, {0x1A, 0, 0x0B, 0}), u"SCSI(1a,b)\\"},
      {Node(3, 5, {0x0C, 1}), u"USB(c,1)\\"},
      {Node(3, 10, kGuid), u"VenMsg(" + guid + u")\\"},
      {HardDrive(1, {0x78, 0x56, 0x34, 0x12}), u"HD(Part1,Sig12345678)"},
      {HardDrive(2, kGuid), u"HD(Part1,Sig" + guid + u")"},
      {HardDrive(0, {}, 1), u"HD(Part1,MBRType=01,SigType=00)"},
      {Node(4, 2, Path({Le32(0xE), Le64(0), Le64(0)})), u"CDROM(Entrye)\\"},
      {Node(4, 3, kGuid), u"VenMedia(" + guid + u")\\"},
      {Node(4, 4, WideBytes(std::u16string(u"\\EFI\\BOOT\\BOOTX64.EFI") + u'\0')), u"\\EFI\\BOOT\\BOOTX64.EFI"},
      {Node(4, 4, WideBytes(u"\\NO-NUL")), u"\\NO-NUL"},
      {{0x7F, 0x01, 4, 0}, u""},
      {{0xFF, 0x01, 4, 0}, u"|"},
      {kSata, u"DevicePath(Type 3, SubType 12)"},
      {Node(4, 6, kGuid), u"DevicePath(Type 4, SubType 6)"},
      // Too short for its record: named by type only, never read past its length.
      {Node(1, 1, {2}), u"DevicePath(Type 1, SubType 1)"},
      {Node(4, 1, {1, 0, 0, 0}), u"DevicePath(Type 4, SubType 1)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ShortText(Path({c.node, kEnd})), c.text) << ::testing::PrintToString(c.node);
  }
}

TEST(DevicePathToShortText, JoinsNodesUpToTheEnd) {
  Platform platform;
  PoolWatch pool;
  const NodeBytes guid = kGuid;
  EXPECT_EQ(ShortText(Path({kPci, kSata, HardDrive(2, guid), kEnd, kPci})),
            u"PCI(1F|2)\\DevicePath(Type 3, SubType 12)HD(Part1,Sig" + std::u16string(kGuidText) + u")");
  EXPECT_EQ(ShortText(Path({kPci, {0xFF, 0x01, 4, 0}, kPci, {0xFF, 0xFF, 4, 0}})), u"PCI(1F|2)\\|PCI(1F|2)\\|");
  EXPECT_EQ(DevicePathToShortText(nullptr), nullptr);
}

TEST(DevicePathToShortText, MalformedNodeEndsTheText) {
  Platform platform;
  PoolWatch pool;
  // A zero-length node would otherwise be read again and again.
  EXPECT_EQ(ShortText(Path({kPci, {3, 5, 0, 0}, kPci, kEnd})), u"PCI(1F|2)\\");
  EXPECT_EQ(ShortText(Path({{0, 0, 4, 0}, kEnd})), u"");
}

TEST(DevicePathToShortText, NodeThatWouldNotFitEndsTheText) {
  Platform platform;
  PoolWatch pool;
  const std::u16string pci = u"PCI(1F|2)\\";  // 10 characters
  const std::u16string fits(kDevicePathTextMax - pci.size(), u'f');
  const NodeBytes fitting = Node(4, 4, WideBytes(fits + u'\0'));
  EXPECT_EQ(ShortText(Path({kPci, fitting, kEnd})), pci + fits);

  const NodeBytes tooLong = Node(4, 4, WideBytes(fits + u"f" + u'\0'));
  EXPECT_EQ(ShortText(Path({kPci, tooLong, kPci, kEnd})), pci);
  const NodeBytes huge = Node(4, 4, WideBytes(std::u16string(2000, u'h') + u'\0'));
  EXPECT_EQ(ShortText(Path({huge, kEnd})), u"");
}

}  // namespace
