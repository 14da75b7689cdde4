/*
 * Mounts a zip archive as a read-only file system. Mount finds the end record in the file's tail,
 * lets ReadZip64End substitute Zip64 values, and reads the central directory.
 * ParseCentralDirectory then checks the directory's layout and keeps the entries whose names
 * normalize. Lookups and listings scan m_entries with case-insensitive names. OpenFile checks an
 * entry's method, flags and sizes, then hands out an OpenEntry that owns a chunk buffer and, for
 * deflate, a raw inflate stream. ReadFile and SeekFile drive Deliver, which pulls chunks through
 * Refill, keeps a running CRC and marks bad data through Damage; CloseFile compares the CRC and
 * deletes the handle.
 */
#include "core/CxZipFileSystem.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "core/CxLog.h"
#include "core/CxMemory.h"
#include "core/CxPathMacros.h"
#include "core/CxWildcard.h"

namespace {

constexpr uint32_t kEndSignature = 0x06054b50;
constexpr uint32_t kCentralSignature = 0x02014b50;
constexpr uint32_t kLocalSignature = 0x04034b50;
constexpr uint32_t kZip64EndSignature = 0x06064b50;
constexpr uint32_t kZip64LocatorSignature = 0x07064b50;
constexpr uint16_t kZip64ExtraId = 0x0001;
// A 32-bit size or offset equal to this value is replaced from the entry's Zip64 extra field by
// ReadZip64Extra.
constexpr uint32_t kZip64Marker = 0xFFFFFFFF;
constexpr size_t kEndSize = 22;
constexpr size_t kZip64EndSize = 56;
constexpr size_t kZip64LocatorSize = 20;
constexpr size_t kCentralSize = 46;
constexpr size_t kLocalSize = 30;
// The end record's comment length is 16 bits, which bounds how far before the end of the file that
// record can start.
constexpr size_t kLongestComment = 65535;
// Deflate cannot expand one input byte into more than 1032 output bytes; an
// entry that declares more is lying about its sizes.
constexpr uint64_t kMaxDeflateRatio = 1032;
// OpenFile accepts a size up to compressedSize × 1032 + 1024, so an entry of at most 1024 bytes
// passes even with a compressed size of 0.
constexpr uint64_t kRatioSlack = 1024;

// This is one namespace variable for the whole program, so SetMaxEntrySize changes the limit for
// every mounted archive's later OpenFile calls.
uint32_t g_maxEntrySize = CxZipFileSystem::kDefaultMaxEntrySize;

// Zip stores multi-byte fields least significant byte first: bytes 0x34 0x12 read as 0x1234.
uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Get32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
uint64_t Get64(const uint8_t* p) { return Get32(p) | (static_cast<uint64_t>(Get32(p + 4)) << 32); }

// Fills the entry's fields that hold the Zip64 marker from its Zip64 extra
// field, which carries them in this order: size, compressed size, local
// header offset. False when the field is missing or too short.
bool ReadZip64Extra(const uint8_t* extra, size_t length, CxZipFileSystem::Entry* entry) {
  // Each extra block is a 2-byte id, a 2-byte data length and the data; blocks with other ids are
  // stepped over.
  size_t position = 0;
  while (position + 4 <= length) {
    const uint16_t id = Get16(extra + position);
    const size_t blockSize = Get16(extra + position + 2);
    const uint8_t* block = extra + position + 4;
    if (position + 4 + blockSize > length) return false;
    if (id == kZip64ExtraId) {
      size_t used = 0;
      // Only fields holding the marker appear in the block, in this fixed order. If compressedSize
      // alone is the marker, its 8-byte value sits at offset 0 of the block.
      for (uint64_t* field : {&entry->size, &entry->compressedSize, &entry->localOffset}) {
        if (*field != kZip64Marker) continue;
        if (used + 8 > blockSize) return false;
        *field = Get64(block + used);
        used += 8;
      }
      return true;
    }
    position += 4 + blockSize;
  }
  return false;
}

// This is zlib's allocation hook. items × size is formed in 64 bits so it cannot wrap, and a
// request above 2^31−1 bytes gets Z_NULL.
voidpf ZipAlloc(voidpf, uInt items, uInt size) {
  const uint64_t bytes = static_cast<uint64_t>(items) * size;
  if (bytes > 0x7FFFFFFF) return Z_NULL;
  return ElkAlloc(static_cast<size_t>(bytes), __FILE__, __LINE__, false);
}

void ZipFree(voidpf, voidpf block) { ElkFree(block, __FILE__, __LINE__); }

int EngineAttributes(const CxZipFileSystem::Entry& entry) {
  // Only the low byte of the external attributes is read as DOS attribute bits.
  const uint32_t dos = entry.externalAttributes & 0xFF;
  int attributes = 0;
  if (dos & 0x01) attributes |= kFileAttrReadOnly;
  if (dos & 0x10) attributes |= kFileAttrDirectory;
  if (dos & 0x04) attributes |= kFileAttrSystem;
  if (dos & 0x02) attributes |= kFileAttrHidden;
  if (dos & 0x20) attributes |= kFileAttrArchive;
  // A name that normalized with a trailing slash counts as a directory even without the DOS
  // directory bit.
  if (entry.folder) attributes |= kFileAttrDirectory;
  return attributes;
}

// The DOS fields are packed bits. For the time, hour is bits 11–15, minute bits 5–10, and
// seconds/2 bits 0–4. For example, 0x6B4F gives 13:26:30.
CxSystemTime DosTime(uint16_t date, uint16_t time) {
  CxSystemTime out;
  out.year = static_cast<uint16_t>(date / 512 + 1980);
  out.month = static_cast<uint16_t>((date / 32) % 16);
  out.day = static_cast<uint16_t>(date % 32);
  out.hour = static_cast<uint16_t>(time / 2048);
  out.minute = static_cast<uint16_t>((time / 32) % 64);
  out.second = static_cast<uint16_t>(2 * (time % 32));
  return out;
}

}  // namespace

// Holds the read state of each handle. It keeps a copy of the entry, where its data begins, how
// much compressed input is still unread and how much output is still owed. It also has the chunk
// buffer with its unconsumed window, and an inflate stream that is live only while inflating is
// true.
class CxZipFileSystem::OpenEntry : public CxFileHandle {
public:
  explicit OpenEntry(CxZipFileSystem* owner) : CxFileHandle(owner) {}
  ~OpenEntry() override {
    // Only a stream that inflateInit2 accepted is ended.
    if (inflating) inflateEnd(&stream);
  }

  Entry info;
  uint32_t crc = 0;
  // This is the archive offset of the entry's first data byte, after the local header's name and
  // extra field; Restart rewinds dataPosition to it.
  uint64_t dataStart = 0;
  uint64_t dataPosition = 0;
  uint64_t compressedLeft = 0;
  uint64_t uncompressedLeft = 0;
  // Output bytes handed out since the last Restart; TellFile reports this and SeekFile measures
  // from it.
  uint64_t delivered = 0;
  std::unique_ptr<uint8_t[]> input;
  size_t inputPosition = 0;
  size_t inputAvailable = 0;
  z_stream stream{};
  bool inflating = false;
  bool ended = false;
  // Once set, this stays set: ReadFile and SeekFile refuse further work, and CloseFile returns
  // kErrCrc.
  bool damaged = false;
};

// ---------------------------------------------------------------------------
// Mount

CxZipFileSystem::CxZipFileSystem(const char* archivePath, const char* macro) {
  // A failed mount leaves m_entries empty with the error code set; SetName still runs.
  Mount(archivePath);
  SetName(macro);
}

CxZipFileSystem::~CxZipFileSystem() {
  // Open handles are dealt with before m_archive closes, since their reads go through it.
  CloseOpenHandles();
  m_archive.Close();
}

void CxZipFileSystem::SetMaxEntrySize(uint32_t bytes) { g_maxEntrySize = bytes; }
uint32_t CxZipFileSystem::GetMaxEntrySize() { return g_maxEntrySize; }

void CxZipFileSystem::Mount(const char* archivePath) {
  CxBusyScope busy(this);
  m_archivePath = archivePath ? archivePath : "";
  const char* path = m_archivePath.c_str();
  // A mount path is the program's own choice: an absolute archive outside
  // the known folders may be opened, and only that file.
  if (path[0] == '/') ElkAllowPlatformPath(path);
  // Only a path that resolves to an absolute platform path is kept for GetPlatformRoot; otherwise
  // m_archivePlatformPath stays empty.
  const CxString resolved = ElkFsResolvePath(path);
  if (resolved.At(0) == '/') m_archivePlatformPath = resolved;

  if (m_archive.Open(path, CBF_BINARY | CBF_READONLY) != 0) {
    SetErrorCode(m_archive.GetError());  // already reported by the file
    return;
  }
  const int64_t fileSize = m_archive.GetSize();
  if (fileSize < static_cast<int64_t>(kEndSize)) {
    ReportError(kErrInvalidFileType, "%s is not a zip archive", path);
    return;
  }

  // The end record sits in the last 22 + 65535 bytes (its comment is at
  // most that long). The last signature whose comment fits the file wins.
  const size_t tailSize = static_cast<size_t>(std::min<int64_t>(fileSize, kEndSize + kLongestComment));
  std::vector<uint8_t> tail(tailSize);
  const int64_t tailStart = fileSize - static_cast<int64_t>(tailSize);
  if (!ReadArchive(tailStart, tail.data(), tailSize)) {
    ReportError(kErrReadFile, "Unable to read %d bytes from %s", static_cast<int>(tailSize), path);
    return;
  }
  int64_t found = -1;
  // The scan runs backwards, so the signature nearest the end is tried first. A candidate whose
  // declared comment would run past the end of the file is skipped; with tailSize 22, only offset
  // 0 with comment length 0 passes.
  for (int64_t i = static_cast<int64_t>(tailSize - kEndSize); i >= 0; --i) {
    const uint8_t* p = tail.data() + i;
    if (Get32(p) != kEndSignature) continue;
    if (static_cast<size_t>(i) + kEndSize + Get16(p + 20) > tailSize) continue;
    found = i;
    break;
  }
  if (found < 0) {
    ReportError(kErrInvalidFileType, "%s is not a zip archive (no end of central directory record)", path);
    return;
  }
  const uint8_t* end = tail.data() + found;
  const uint16_t disk = Get16(end + 4);
  const uint16_t directoryDisk = Get16(end + 6);
  const uint16_t entriesOnDisk = Get16(end + 8);
  m_entryTotal = Get16(end + 10);
  m_directorySize = Get32(end + 12);
  m_directoryOffset = Get32(end + 16);
  m_commentLength = Get16(end + 20);
  // This is the absolute file offset of the end record; ReadZip64End may move it back to the Zip64
  // end record.
  m_endOfDirectory = static_cast<uint64_t>(tailStart + found);
  const int zip64 = ReadZip64End(path);
  // A result of −1 was already reported. A result of 1 means the disk checks were done on the
  // Zip64 record instead of these 16-bit fields.
  if (zip64 < 0) return;
  if (zip64 == 0 && (disk != 0 || directoryDisk != 0 || entriesOnDisk != m_entryTotal)) {
    ReportError(kErrInvalidFileType, "%s spans several disks, which zip mounts do not support", path);
    return;
  }
  // Two comparisons keep the subtraction from going below zero.
  if (m_directorySize > m_endOfDirectory || m_directoryOffset > m_endOfDirectory - m_directorySize) {
    ReportError(kErrInvalidFileType, "%s: the zip central directory lies outside the file", path);
    return;
  }
  // Bytes placed before the archive shift every stored offset by the same amount. The directory
  // really starts at endOfDirectory − size, and the base is the excess over the recorded offset.
  // For example, a 100-byte directory ending at 1100 with recorded offset 900 gives a base of 100.
  m_baseOffset = m_endOfDirectory - m_directorySize - m_directoryOffset;

  std::vector<uint8_t> directory;
  // The size comes from the file, so an allocation failure is reported here rather than escaping
  // Mount.
  try {
    directory.resize(static_cast<size_t>(m_directorySize));
  } catch (const std::bad_alloc&) {
    ReportError(kErrOutOfMemory, "Could not allocate %llu bytes for the central directory of %s",
                static_cast<unsigned long long>(m_directorySize), path);
    return;
  }
  if (!ReadArchive(static_cast<int64_t>(m_baseOffset + m_directoryOffset), directory.data(), directory.size())) {
    ReportError(kErrReadFile, "Unable to read %llu bytes from %s", static_cast<unsigned long long>(m_directorySize),
                path);
    return;
  }
  ParseCentralDirectory(directory, fileSize);
}

int CxZipFileSystem::ReadZip64End(const char* path) {
  // A locator right before the end record announces a Zip64 end record,
  // which then holds the real entry count and directory size and offset.
  if (m_endOfDirectory < kZip64LocatorSize) return 0;
  const uint64_t locatorAt = m_endOfDirectory - kZip64LocatorSize;
  uint8_t locator[kZip64LocatorSize];
  if (!ReadArchive(static_cast<int64_t>(locatorAt), locator, sizeof locator) ||
      Get32(locator) != kZip64LocatorSignature)
    return 0;
  // In the locator, the disk holding the Zip64 end record must be 0 and the total disk count at
  // most 1.
  if (Get32(locator + 4) != 0 || Get32(locator + 16) > 1) {
    ReportError(kErrInvalidFileType, "%s spans several disks, which zip mounts do not support", path);
    return -1;
  }
  // The record ends where the locator starts. Try just before the locator
  // first (the usual record without extensible data, and the only place a
  // reader can find it when other data was put in front of the archive),
  // then where the locator says it is.
  uint8_t record[kZip64EndSize];
  bool found = false;
  uint64_t recordAt = 0;
  // When fewer than 56 bytes precede the locator, the first candidate is the locator itself, and
  // the range test below rejects it.
  const uint64_t candidates[] = {locatorAt >= kZip64EndSize ? locatorAt - kZip64EndSize : locatorAt,
                                 Get64(locator + 8)};
  for (uint64_t candidate : candidates) {
    if (candidate > locatorAt || locatorAt - candidate < kZip64EndSize) continue;
    // The record's size field counts the bytes after its first 12, so it must equal the distance
    // to the locator minus 12. A plain 56-byte record holds 44.
    if (!ReadArchive(static_cast<int64_t>(candidate), record, sizeof record) || Get32(record) != kZip64EndSignature ||
        Get64(record + 4) != locatorAt - candidate - 12)
      continue;
    recordAt = candidate;
    found = true;
    break;
  }
  if (!found) {
    ReportError(kErrInvalidFileType, "%s: the zip64 end of central directory record is missing or damaged", path);
    return -1;
  }
  // Both disk numbers must be 0, and the entries on this disk must equal the total.
  if (Get32(record + 16) != 0 || Get32(record + 20) != 0 || Get64(record + 24) != Get64(record + 32)) {
    ReportError(kErrInvalidFileType, "%s spans several disks, which zip mounts do not support", path);
    return -1;
  }
  m_entryTotal = Get64(record + 32);
  m_directorySize = Get64(record + 40);
  m_directoryOffset = Get64(record + 48);
  // The directory now ends at the Zip64 end record, which is the end Mount uses to compute the
  // base offset.
  m_endOfDirectory = recordAt;
  return 1;
}

int CxZipFileSystem::ParseCentralDirectory(const std::vector<uint8_t>& directory, int64_t fileSize) {
  const char* path = m_archivePath.c_str();
  struct Record {
    Entry entry;
    uint16_t nameLength;
  };
  std::vector<Record> records;
  size_t position = 0;
  const uint8_t* base = directory.data();
  // Parsing stops at the first position without a central-header signature; the count check after
  // the loop catches a directory that stops too soon.
  while (position + 4 <= directory.size() && Get32(base + position) == kCentralSignature) {
    if (position + kCentralSize > directory.size())
      return ReportError(kErrInvalidFileType, "%s: the zip central directory is damaged", path);
    const uint8_t* p = base + position;
    const uint16_t nameLength = Get16(p + 28);
    // Each record is the 46-byte fixed part, followed by the name, the extra field and the
    // comment, whose lengths sit at offsets 28, 30 and 32.
    const size_t recordEnd = position + kCentralSize + nameLength + Get16(p + 30) + Get16(p + 32);
    if (recordEnd > directory.size())
      return ReportError(kErrInvalidFileType, "%s: the zip central directory is damaged", path);
    Record record;
    record.nameLength = nameLength;
    Entry& entry = record.entry;
    entry.flags = Get16(p + 8);
    entry.method = Get16(p + 10);
    entry.time = Get16(p + 12);
    entry.date = Get16(p + 14);
    entry.crc = Get32(p + 16);
    entry.compressedSize = Get32(p + 20);
    entry.size = Get32(p + 24);
    entry.externalAttributes = Get32(p + 38);
    entry.localOffset = Get32(p + 42);
    entry.name.assign(reinterpret_cast<const char*>(p + kCentralSize), nameLength);
    // The Zip64 extra field, which follows the name, is read only when some field holds the
    // marker.
    if ((entry.compressedSize == kZip64Marker || entry.size == kZip64Marker || entry.localOffset == kZip64Marker) &&
        !ReadZip64Extra(p + kCentralSize + nameLength, Get16(p + 30), &entry))
      return ReportError(kErrInvalidFileType, "%s: a zip64 entry has no usable zip64 extra field", path);
    records.push_back(std::move(record));
    position = recordEnd;
  }
  // A directory that ends early (a lying end record, a damaged record) would
  // otherwise mount as a smaller or empty archive and look like success.
  if (records.size() < m_entryTotal)
    return ReportError(kErrInvalidFileType, "%s: the zip central directory holds %llu of the %llu entries it announces",
                       path, static_cast<unsigned long long>(records.size()),
                       static_cast<unsigned long long>(m_entryTotal));

  // Every entry's header and data must lie before the central directory and
  // apart from every other entry. Entries that share data multiply what a
  // small archive expands to (the overlapping zip bomb).
  std::vector<const Record*> byOffset;
  // byOffset points into records, which no longer grows, so these pointers stay valid.
  for (const Record& record : records) byOffset.push_back(&record);
  std::sort(byOffset.begin(), byOffset.end(),
            [](const Record* a, const Record* b) { return a->entry.localOffset < b->entry.localOffset; });
  for (size_t i = 0; i < byOffset.size(); ++i) {
    const Entry& entry = byOffset[i]->entry;
    // Both below the directory offset (below the file size): the sum cannot wrap.
    if (entry.localOffset > m_directoryOffset || entry.compressedSize > m_directoryOffset)
      return ReportError(kErrInvalidFileType, "%s: zip entries overlap or run into the central directory", path);
    // Each entry covers its 30-byte local header, its name and its compressed data. For example,
    // offset 0 with a 5-byte name and 100 compressed bytes ends at 135, so the next entry must
    // start at 135 or later.
    const uint64_t entryEnd = entry.localOffset + kLocalSize + byOffset[i]->nameLength + entry.compressedSize;
    // The last entry is bounded by the directory's own offset.
    const uint64_t limit = i + 1 < byOffset.size() ? byOffset[i + 1]->entry.localOffset : m_directoryOffset;
    if (entryEnd > limit)
      return ReportError(kErrInvalidFileType, "%s: zip entries overlap or run into the central directory", path);
  }
  (void)fileSize;

  int unsafe = 0;
  for (Record& record : records) {
    Entry& entry = record.entry;
    // Records with empty names are dropped without counting as unsafe.
    if (entry.name.empty()) continue;
    std::string spelled = entry.name;
    // Backslashes become slashes before normalizing, so names stored with either separator resolve
    // the same way.
    for (char& c : spelled)
      if (c == '\\') c = '/';
    CxMountName normal;
    if (!ElkNormalizeMountName(spelled.data(), spelled.size(), &normal) || normal.name.empty()) {
      ++unsafe;  // "../x", "C:/x", a NUL: never served, never listed
      continue;
    }
    // A folder is a name stored with a trailing slash or one carrying the DOS directory bit.
    // Folders are listed, but FindEntry never returns them.
    entry.folder = normal.trailingSlash || (entry.externalAttributes & 0x10) != 0;
    entry.name = normal.name;
    m_entries.push_back(entry);
  }
  if (unsafe > 0) ElkLog("Zip archive %s: %d entries with unsafe names are ignored", path, unsafe);
  return SetErrorCode(kErrNone);
}

bool CxZipFileSystem::ReadArchive(int64_t position, void* buffer, size_t size) {
  CxFileHandle* handle = m_archive.GetHandle();
  if (!handle || ElkFsSeek(handle, position, 0) != 0) return false;
  size_t count = 0;
  return ElkFsRead(handle, buffer, size, &count) == 0 && count == size;
}

// ---------------------------------------------------------------------------
// Lookup

const CxZipFileSystem::Entry* CxZipFileSystem::FindEntry(const char* name) const {
  // This is a linear, case-insensitive scan. Folders are skipped, and when names repeat, the first
  // record in directory order wins.
  CxMountName normal;
  if (!ElkNormalizeMountName(name, &normal) || normal.name.empty()) return nullptr;
  for (const Entry& entry : m_entries)
    if (!entry.folder && ElkCompareNoCase(entry.name.c_str(), normal.name.c_str()) == 0) return &entry;
  return nullptr;
}

bool CxZipFileSystem::FileExists(const char* name) { return FindEntry(name) != nullptr; }

bool CxZipFileSystem::DirectoryExists(const char* name) {
  CxMountName normal;
  if (!ElkNormalizeMountName(name, &normal)) return false;
  if (normal.name.empty()) return true;  // the archive's root
  // For "maps", any entry named "maps/" followed by at least one more character proves the folder
  // exists.
  const std::string prefix = normal.name + "/";
  for (const Entry& entry : m_entries) {
    if (entry.folder && ElkCompareNoCase(entry.name.c_str(), normal.name.c_str()) == 0) return true;
    // Archivers often store no folder records: a file inside names its folder.
    if (entry.name.size() > prefix.size() &&
        ElkCompareNoCase(entry.name.substr(0, prefix.size()).c_str(), prefix.c_str()) == 0)
      return true;
  }
  return false;
}

int64_t CxZipFileSystem::GetFileSize(const char* name) {
  const Entry* entry = FindEntry(name);
  // Returns 0 both for a missing entry and for an empty one; FileExists tells them apart.
  return entry ? entry->size : 0;
}

int CxZipFileSystem::GetAttributes(const char* name) {
  CxMountName normal;
  if (!ElkNormalizeMountName(name, &normal)) return 0;
  // Unlike FindEntry, this match also finds folder entries.
  for (const Entry& entry : m_entries)
    if (ElkCompareNoCase(entry.name.c_str(), normal.name.c_str()) == 0) return EngineAttributes(entry);
  return 0;
}

int CxZipFileSystem::GetFileTime(const char* name, CxSystemTime* out) {
  CxMountName normal;
  if (out && ElkNormalizeMountName(name, &normal)) {
    for (const Entry& entry : m_entries) {
      if (ElkCompareNoCase(entry.name.c_str(), normal.name.c_str()) == 0) {
        *out = DosTime(entry.date, entry.time);
        return SetErrorCode(kErrNone);
      }
    }
  }
  return ReportError(kErrFileNotFound, "File not found");
}

CxString CxZipFileSystem::ResolvePath(const char* name) { return CxString(ElkStripMacro(name)); }

int CxZipFileSystem::FindFiles(CxFileList* list, const char* pattern, int filter, bool recurse) {
  if (!list) return SetErrorCode(kErrInvalidArgument);
  // Backslashes become slashes and one leading slash is dropped, because entry names are relative
  // to the root.
  std::string text = pattern ? pattern : "";
  for (char& c : text)
    if (c == '\\') c = '/';
  if (!text.empty() && text[0] == '/') text.erase(0, 1);
  for (const Entry& entry : m_entries) {
    const int attributes = EngineAttributes(entry);
    const bool isDir = (attributes & kFileAttrDirectory) != 0;
    // A file is kept when the low six filter bits are all zero, or when every attribute it has is
    // in the filter. A directory needs every attribute it has in the filter, so filter 0 lists
    // files only.
    bool add = ElkWildcardMatch(text.c_str(), entry.name.c_str()) &&
               ((!isDir && (filter & 0x3F) == 0) || (attributes & ~filter) == 0);
    // A negative filter adds every directory, whether or not its name matched.
    if (filter < 0 && isDir) add = true;
    if (!add) continue;
    auto info = std::make_unique<CxFileInfo>();
    const size_t slash = entry.name.rfind('/');
    // m_name is the part after the last slash; m_path is the whole entry name.
    info->m_name = entry.name.substr(slash == std::string::npos ? 0 : slash + 1).c_str();
    info->m_path = entry.name.c_str();
    info->m_size = entry.size;
    info->m_attributes = attributes;
    info->m_time = DosTime(entry.date, entry.time);
    list->AddTail(std::move(info));
  }
  return SetErrorCode(kErrNone);
}

// ---------------------------------------------------------------------------
// Opening and reading entries

CxFileHandle* CxZipFileSystem::CreateFile(const char* name, int flags) {
  ReportError(kErrInvalidArgument, "Can only open Zip file with (CBF_BINARY | CBF_READONLY)");
  return nullptr;
}

CxFileHandle* CxZipFileSystem::OpenFile(const char* name, int flags) {
  // The flags must be exactly this combination; any extra bit is refused.
  if (flags != (CBF_BINARY | CBF_READONLY)) {
    ReportError(kErrInvalidArgument, "Can only open Zip file with (CBF_BINARY | CBF_READONLY)");
    return nullptr;
  }
  const Entry* entry = FindEntry(name);
  if (!entry) {
    ReportError(kErrFileNotFound, "%s not found in this Zip file", name ? name : "");
    return nullptr;
  }
  if (entry->method != 0 && entry->method != 8) {
    ReportError(kErrUnknown,
                "Incompatible Zip compression format. We only support methods 0 (store), and 8 (deflate)");
    return nullptr;
  }
  // Bit 0 of the general-purpose flags marks encryption.
  if (entry->flags & 1) {
    ReportError(kErrUnknown, "%s is encrypted in this Zip file, which is not supported", name);
    return nullptr;
  }
  // size > compressed × ratio + slack, written so that no product can wrap.
  const bool inflatesTooFar =
      entry->size > kRatioSlack && (entry->size - kRatioSlack - 1) / kMaxDeflateRatio >= entry->compressedSize;
  // For example, compressedSize 1 allows a size up to 2056. A size of 2057 gives (2057 − 1025) /
  // 1032 = 1 ≥ 1 and is refused. Stored entries must have equal sizes.
  if ((entry->method == 0 && entry->compressedSize != entry->size) || (entry->method == 8 && inflatesTooFar)) {
    ReportError(kErrInvalidFileType, "%s in this Zip file declares sizes its data cannot have", name);
    return nullptr;
  }
  if (entry->size > g_maxEntrySize) {
    ReportError(kErrInvalidFileType, "%s in this Zip file is larger than %u bytes", name, g_maxEntrySize);
    return nullptr;
  }
  uint8_t local[kLocalSize];
  // Directory offsets are relative to the archive's start, so the base offset found at mount is
  // added.
  const int64_t headerAt = static_cast<int64_t>(m_baseOffset + entry->localOffset);
  if (!ReadArchive(headerAt, local, sizeof local) || Get32(local) != kLocalSignature) {
    ReportError(kErrInvalidFileType, "%s has a damaged header in this Zip file", name);
    return nullptr;
  }
  // The data follows the local header's own name and extra field, whose lengths at offsets 26 and
  // 28 can differ from the central copy's.
  const uint64_t dataStart = static_cast<uint64_t>(headerAt) + kLocalSize + Get16(local + 26) + Get16(local + 28);
  // This is checked again with the real local lengths: the data must end before the central
  // directory.
  if (dataStart + entry->compressedSize > m_baseOffset + m_directoryOffset) {
    ReportError(kErrInvalidFileType, "%s runs outside its Zip file", name);
    return nullptr;
  }

  // Allocation failures are reported, not thrown. The unique_ptr frees the handle on every early
  // return, and the destructor skips inflateEnd until inflating is set.
  std::unique_ptr<OpenEntry> open(new (std::nothrow) OpenEntry(this));
  if (open) open->input.reset(new (std::nothrow) uint8_t[kChunkSize]);
  if (!open || !open->input) {
    ReportError(kErrOutOfMemory, "Out of memory");
    return nullptr;
  }
  open->info = *entry;
  open->dataStart = dataStart;
  if (entry->method == 8) {
    open->stream.zalloc = &ZipAlloc;
    open->stream.zfree = &ZipFree;
    open->stream.opaque = Z_NULL;
    // Negative window bits select raw deflate, with no zlib header or trailer.
    if (inflateInit2(&open->stream, -MAX_WBITS) != Z_OK) {
      ReportError(kErrOutOfMemory, "Out of memory");
      return nullptr;
    }
    open->inflating = true;
  }
  // Restart copies from info and dataStart, so both must be filled first.
  Restart(open.get());
  SetErrorCode(kErrNone);
  // Ownership passes to the caller; CloseFile takes it back and deletes it.
  return open.release();
}

// Rewinds the handle to the entry's first data byte. The damaged flag is kept, so seeking back
// never clears it.
int CxZipFileSystem::Restart(OpenEntry* entry) {
  entry->crc = 0;
  entry->dataPosition = entry->dataStart;
  entry->compressedLeft = entry->info.compressedSize;
  entry->uncompressedLeft = entry->info.size;
  entry->delivered = 0;
  entry->inputPosition = 0;
  entry->inputAvailable = 0;
  entry->ended = false;
  if (entry->inflating) inflateReset(&entry->stream);
  return kErrNone;
}

// Only the first cause is logged for each handle. It returns kErrReadFile so callers can pass its
// result straight on.
int CxZipFileSystem::Damage(OpenEntry* entry, const char* why) {
  if (!entry->damaged)
    ElkLog("Zip entry %s in %s: %s", entry->info.name.c_str(), m_archivePath.c_str(), why);
  entry->damaged = true;
  return kErrReadFile;
}

int CxZipFileSystem::Refill(OpenEntry* entry) {
  // Reads at most one chunk, and never past the entry's compressed bytes, so the buffer only ever
  // holds this entry's data.
  const size_t size = static_cast<size_t>(std::min<uint64_t>(entry->compressedLeft, kChunkSize));
  // Having nothing left is not an error here; Deliver decides whether running dry is damage.
  if (size == 0) return kErrNone;
  if (!ReadArchive(static_cast<int64_t>(entry->dataPosition), entry->input.get(), size))
    return Damage(entry, "the archive ends inside the entry's data");
  entry->dataPosition += size;
  entry->compressedLeft -= size;
  entry->inputPosition = 0;
  entry->inputAvailable = size;
  return kErrNone;
}

// Fills out with up to size bytes, refilling the chunk whenever its window is empty. Stored data
// is copied directly; deflated data goes through inflate.
int CxZipFileSystem::Deliver(OpenEntry* entry, uint8_t* out, size_t size, size_t* count) {
  size_t produced = 0;
  while (produced < size && !entry->damaged) {
    if (entry->inputAvailable == 0 && entry->compressedLeft > 0 && Refill(entry) != 0) break;
    if (entry->info.method == 0) {
      const size_t n = std::min(size - produced, entry->inputAvailable);
      // Output is still owed, but there is no input in the window and none left to read.
      if (n == 0) {
        Damage(entry, "the stored data ends before its declared size");
        break;
      }
      std::memcpy(out + produced, entry->input.get() + entry->inputPosition, n);
      entry->inputPosition += n;
      entry->inputAvailable -= n;
      produced += n;
      continue;
    }
    // Output is still owed after the end marker, so the stream is shorter than its declared size.
    if (entry->ended) {
      Damage(entry, "the deflate stream ends before its declared size");
      break;
    }
    z_stream& stream = entry->stream;
    stream.next_in = entry->input.get() + entry->inputPosition;
    stream.avail_in = static_cast<uInt>(entry->inputAvailable);
    stream.next_out = out + produced;
    stream.avail_out = static_cast<uInt>(size - produced);
    const int result = inflate(&stream, Z_SYNC_FLUSH);
    const size_t consumed = entry->inputAvailable - stream.avail_in;
    const size_t got = (size - produced) - stream.avail_out;
    entry->inputPosition += consumed;
    entry->inputAvailable -= consumed;
    produced += got;
    if (result == Z_STREAM_END) {
      entry->ended = true;
      continue;
    }
    // Any progress means inflate is called again.
    if (result == Z_OK && (consumed > 0 || got > 0)) continue;
    // With no progress and an empty window, the next chunk is read if one remains; otherwise the
    // compressed data stopped mid-stream.
    if ((result == Z_OK || result == Z_BUF_ERROR) && entry->inputAvailable == 0) {
      if (entry->compressedLeft > 0) continue;
      Damage(entry, "the compressed data ends before the stream does");
      break;
    }
    // Any other result, or Z_OK without progress while input remains, is corruption; the loop then
    // stops on damaged.
    Damage(entry, "the deflate data is corrupt");
  }

  // The CRC covers every byte handed out, including skipped bytes from SeekFile, so CloseFile's
  // comparison still holds after seeks.
  entry->crc = static_cast<uint32_t>(crc32(entry->crc, out, static_cast<uInt>(produced)));
  entry->uncompressedLeft -= produced;
  entry->delivered += produced;
  *count = produced;

  // All declared bytes are out: the stream must end here. One more byte
  // means the entry expands past its declared size (a zip bomb that lies).
  while (!entry->damaged && entry->uncompressedLeft == 0 && entry->info.method == 8 && !entry->ended) {
    if (entry->inputAvailable == 0) {
      if (entry->compressedLeft == 0) {
        Damage(entry, "the deflate stream has no end");
        break;
      }
      if (Refill(entry) != 0) break;
    }
    uint8_t extra = 0;
    z_stream& stream = entry->stream;
    stream.next_in = entry->input.get() + entry->inputPosition;
    stream.avail_in = static_cast<uInt>(entry->inputAvailable);
    stream.next_out = &extra;
    stream.avail_out = 1;
    const int result = inflate(&stream, Z_SYNC_FLUSH);
    const size_t consumed = entry->inputAvailable - stream.avail_in;
    entry->inputPosition += consumed;
    entry->inputAvailable -= consumed;
    // avail_out reaching 0 means inflate wrote the spare byte.
    if (stream.avail_out == 0) {
      Damage(entry, "the data expands beyond its declared size");
      break;
    }
    if (result == Z_STREAM_END) {
      entry->ended = true;
      break;
    }
    // The window drained without an end marker: the loop either refills or reaches the "no end"
    // case.
    if ((result == Z_OK || result == Z_BUF_ERROR) && entry->inputAvailable == 0) continue;
    // Z_OK that consumed input but produced nothing keeps looping; Z_BUF_ERROR with input still
    // waiting, or any other result, is damage.
    if (result != Z_OK || consumed == 0) Damage(entry, "the deflate data is corrupt");
  }
  // Bytes produced before damage are still reported through count, alongside kErrReadFile.
  return entry->damaged ? kErrReadFile : kErrNone;
}

int CxZipFileSystem::ReadFile(CxFileHandle* handle, void* buffer, size_t size, size_t* count) {
  auto* entry = static_cast<OpenEntry*>(handle);
  *count = 0;
  if (!entry || (!buffer && size)) return kErrInvalidArgument;
  if (entry->damaged) return kErrReadFile;
  // The request is capped at the bytes still owed. For example, 100 requested with 30 left
  // delivers 30, and a read at the end returns 0 bytes with kErrNone.
  const size_t wanted = static_cast<size_t>(std::min<uint64_t>(size, entry->uncompressedLeft));
  if (wanted == 0) return kErrNone;
  return Deliver(entry, static_cast<uint8_t*>(buffer), wanted, count);
}

int CxZipFileSystem::CloseFile(CxFileHandle* handle) {
  // The handle OpenFile gave out comes back to be deleted.
  const std::unique_ptr<OpenEntry> entry(static_cast<OpenEntry*>(handle));
  if (!entry) return kErrInvalidArgument;
  int code = kErrNone;
  // The CRC is compared only when every declared byte was delivered; a partly read, undamaged
  // entry closes with kErrNone.
  if (entry->damaged || (entry->uncompressedLeft == 0 && entry->crc != entry->info.crc)) code = kErrCrc;
  return code;
}

int CxZipFileSystem::SeekFile(CxFileHandle* handle, int64_t offset, int origin) {
  auto* entry = static_cast<OpenEntry*>(handle);
  if (!entry || origin < 0 || origin > 2) return kErrInvalidArgument;
  const int64_t size = entry->info.size;
  // Origin 0 is the start, 1 the current position (delivered), and 2 the declared size.
  const int64_t from = origin == 0 ? 0 : origin == 1 ? static_cast<int64_t>(entry->delivered) : size;
  if ((offset > 0 && from > INT64_MAX - offset)) return kErrSeekFile;
  const int64_t target = from + offset;
  // Seeking exactly to the end is allowed; any position past it is refused.
  if (target < 0 || target > size) return kErrSeekFile;
  if (entry->damaged) return kErrReadFile;
  // A backward seek rewinds to the start and decodes forward again.
  if (static_cast<uint64_t>(target) < entry->delivered) Restart(entry);
  // A forward seek decodes into this buffer and throws the bytes away. From 0 to 10000, that takes
  // Deliver calls of 4096, 4096 and 1808.
  uint8_t scratch[4096];
  while (entry->delivered < static_cast<uint64_t>(target)) {
    const size_t step = static_cast<size_t>(std::min<uint64_t>(sizeof scratch, target - entry->delivered));
    size_t got = 0;
    const int code = Deliver(entry, scratch, step, &got);
    if (code != 0) return code;
    // A call that delivers nothing without an error would loop forever, so it ends the seek.
    if (got == 0) return kErrSeekFile;
  }
  return kErrNone;
}

int64_t CxZipFileSystem::TellFile(CxFileHandle* handle) {
  auto* entry = static_cast<OpenEntry*>(handle);
  // A null handle reports −1.
  return entry ? static_cast<int64_t>(entry->delivered) : -1;
}

int64_t CxZipFileSystem::GetHandleSize(CxFileHandle* handle) {
  auto* entry = static_cast<OpenEntry*>(handle);
  // Reports the declared size, not the bytes decoded so far.
  return entry ? static_cast<int64_t>(entry->info.size) : 0;
}
