/*
 * Builds .dbx files for tests in two ways, sharing the free encoders below, which write every
 * number as a little-endian dword. TDbxWriter keeps the whole file in a string that starts as the
 * header, lets a test place nodes, records and text blocks at any offset, and then Save writes the
 * string out. TDbxFileBuilder streams to a FILE instead: AddMessage and AddFolder append text
 * blocks and records in arrival order and remember each record's offset. Finish then appends an
 * index tree over those records and patches the header fields in place. Finish must be the last
 * call on a builder.
 */
#include "DbxWriter.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>

#include "stores/DbxLayout.h"

namespace quenby::test {

using namespace quenby::dbx;

// The value ends up in the upper 24 bits of the property's table dword; Data stays empty, so
// EncodeRecord keeps Value as given.
TDbxProperty Direct(std::uint8_t id, std::uint32_t value) {
  return {id, value, {}};
}
// Value is 0 here because EncodeRecord replaces it with the offset of Data within the record's
// data area.
TDbxProperty Stored(std::uint8_t id, std::string data) {
  return {id, 0, std::move(data)};
}
// Encoded exactly like Direct; no check ties the offset to the record's data area.
TDbxProperty AtOffset(std::uint8_t id, std::uint32_t offset) {
  return {id, offset, {}};
}

// Little-endian: 0x00000102 becomes the bytes 02 01 00 00.
std::string Dword(std::uint32_t value) {
  std::string out(4, '\0');
  for (int i = 0; i < 4; ++i) out[i] = static_cast<char>(value >> (8 * i));
  return out;
}

// Eight bytes: the low dword first, then the high one.
std::string FileTime(std::uint64_t value) {
  return Dword(static_cast<std::uint32_t>(value)) + Dword(static_cast<std::uint32_t>(value >> 32));
}

std::string CString(std::string_view text) {
  return std::string(text) + '\0';
}

// Starts from kFileHeaderSize zero bytes; only the fields written below are non-zero.
std::string EncodeHeader(std::uint32_t type) {
  std::string header(kFileHeaderSize, '\0');
  header.replace(0, 4, Dword(kMagic));
  header.replace(4, 4, Dword(type));
  // The class id and version that real message and folder files carry.
  static const unsigned char kClass[] = {0x66, 0xE3, 0xD1, 0x11, 0x9A, 0x4E, 0x00,
                                         0xC0, 0x4F, 0xA3, 0x09, 0xD4, 0x05, 0x00,
                                         0x00, 0x00, 0x05, 0x00, 0x00, 0x00};
  header.replace(8, sizeof kClass, reinterpret_cast<const char*>(kClass), sizeof kClass);
  // Folder lists get one value at 0x1C and every other type gets another.
  header.replace(0x1C, 4, Dword(type == kTypeFolders ? 0x108 : 0x618));
  return header;
}

// Layout: dword offset, dword length, the two low bytes of the length, a one-byte property count
// and a change counter, then one table dword per property, then the data area. Example:
// Direct(0x80, 5) and Stored(0x02, "ab" plus a zero byte) give table dwords 0x00000580 and
// 0x00000002 (area offset 0) and a 3-byte area, so length = 8 + 3 = 11 and the record is 12 + 11 =
// 23 bytes.
std::string EncodeRecord(std::int64_t at, const std::vector<TDbxProperty>& properties,
                         std::int64_t lengthOverride) {
  std::string table, area;
  for (const auto& p : properties) {
    std::uint32_t value = p.Value;
    // Only a non-empty Data moves into the area. A Stored property with empty Data therefore keeps
    // Value 0 as a direct value.
    if (!p.Data.empty()) {
      value = static_cast<std::uint32_t>(area.size());
      area += p.Data;
    }
    // The id takes the low byte and the value is shifted up by 8, so any value bits above 24 are
    // lost.
    table += Dword(p.Id | value << 8);
  }
  // The computed length covers the table and the area but not the 12 leading bytes. An override
  // lets a test write a length that disagrees with the contents.
  const std::int64_t length =
      lengthOverride >= 0 ? lengthOverride : std::int64_t(table.size() + area.size());
  std::string out =
      Dword(static_cast<std::uint32_t>(at)) + Dword(static_cast<std::uint32_t>(length));
  out += static_cast<char>(length & 0xFF);  // object length, not read
  out += static_cast<char>((length >> 8) & 0xFF);
  // A single byte, so a property count above 255 wraps.
  out += static_cast<char>(properties.size());
  out += '\1';  // change counter
  return out + table + area;
}

// A 24-byte head (own offset, zero, first child, parent, entry count shifted into bits 8-31,
// record count of the first child), followed by 12 bytes per entry.
std::string EncodeNode(std::int64_t at, const std::vector<TDbxEntry>& entries, std::int64_t child,
                       std::int64_t parent, std::uint32_t childCount, std::int64_t countField,
                       bool padToNodeSize) {
  const std::int64_t count = countField >= 0 ? countField : std::int64_t(entries.size());
  std::string out = Dword(static_cast<std::uint32_t>(at)) + Dword(0) +
                    Dword(static_cast<std::uint32_t>(child)) +
                    Dword(static_cast<std::uint32_t>(parent)) +
                    Dword(static_cast<std::uint32_t>(count << 8)) + Dword(childCount);
  for (const auto& e : entries)
    out += Dword(static_cast<std::uint32_t>(e.Record)) +
           Dword(static_cast<std::uint32_t>(e.Child)) + Dword(e.ChildCount);
  // Padding only grows a short node; a node longer than kNodeSize is left as it is.
  if (padToNodeSize && std::int64_t(out.size()) < kNodeSize) out.resize(kNodeSize, '\0');
  return out;
}

// Because Bytes_ begins with the header, every offset passed to the Put methods is a file offset.
TDbxWriter::TDbxWriter(std::uint32_t type) : Bytes_(EncodeHeader(type)) {}

// Writing past the end grows the string with zero bytes, so gaps read as zeros. Later writes
// overwrite earlier ones.
void TDbxWriter::PutBytes(std::int64_t at, std::string_view bytes) {
  const auto end = static_cast<std::size_t>(at) + bytes.size();
  if (Bytes_.size() < end) Bytes_.resize(end, '\0');
  Bytes_.replace(static_cast<std::size_t>(at), bytes.size(), bytes);
}

void TDbxWriter::PutU32(std::int64_t at, std::uint32_t value) {
  PutBytes(at, Dword(value));
}

void TDbxWriter::SetRoot(std::int64_t node) {
  PutU32(kRootAt, static_cast<std::uint32_t>(node));
  PutU32(kRootCopyAt, static_cast<std::uint32_t>(node));
}

void TDbxWriter::SetItemCount(std::int32_t count) {
  PutU32(kItemCountAt, static_cast<std::uint32_t>(count));
}

void TDbxWriter::PutNode(std::int64_t at, const std::vector<TDbxEntry>& entries, std::int64_t child,
                         std::int64_t parent, std::int64_t countField) {
  // The first child's record count is always 0 and there is no padding, so the node is 24 + 12 ×
  // entries bytes.
  PutBytes(at, EncodeNode(at, entries, child, parent, 0, countField));
}

std::int64_t TDbxWriter::PutRecord(std::int64_t at, const std::vector<TDbxProperty>& properties,
                                   std::int64_t lengthOverride) {
  const std::string bytes = EncodeRecord(at, properties, lengthOverride);
  PutBytes(at, bytes);
  // The returned end offset lets a test place the next object right after this record.
  return at + std::int64_t(bytes.size());
}

// The 16-byte head holds the block's own offset, kBlockDataSize, the data length and the next
// block's offset. The resize pads short data with zeros and cuts data that would run past
// kBlockSize.
void TDbxWriter::PutBlock(std::int64_t at, std::int64_t next, std::string_view data,
                          std::int64_t lengthOverride) {
  const std::int64_t length = lengthOverride >= 0 ? lengthOverride : std::int64_t(data.size());
  std::string block = Dword(static_cast<std::uint32_t>(at)) + Dword(kBlockDataSize) +
                      Dword(static_cast<std::uint32_t>(length)) +
                      Dword(static_cast<std::uint32_t>(next));
  block += data;
  block.resize(kBlockSize, '\0');
  PutBytes(at, block);
}

std::int64_t TDbxWriter::PutText(std::int64_t at, std::string_view text) {
  // do-while, so empty text still writes one block with length 0. Text of kBlockDataSize + 1 bytes
  // gives two blocks: the first links to at + kBlockSize, the second holds one byte with next 0,
  // and the result is at + 2 × kBlockSize.
  do {
    const auto piece = text.substr(0, kBlockDataSize);
    text.remove_prefix(piece.size());
    PutBlock(at, text.empty() ? 0 : at + kBlockSize, piece);
    at += kBlockSize;
  } while (!text.empty());
  return at;
}

void TDbxWriter::Save(const std::string& path) const {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(Bytes_.data(), std::streamsize(Bytes_.size()));
  // The stream state is checked only after the write, so an open failure is reported here too.
  if (!out) throw std::runtime_error("cannot write " + path);
}

// The header is written at once, so End_ starts at the header size and the first record or text
// lands right after it.
TDbxFileBuilder::TDbxFileBuilder(const std::string& path, std::uint32_t type)
    : File_(std::fopen(path.c_str(), "wb")), Path_(path), End_(0) {
  if (!File_) throw std::runtime_error("cannot create " + path);
  Append(EncodeHeader(type));
}

// Finish has already closed the file and nulled File_. If Finish never ran, the file is left
// without its tree and header patches.
TDbxFileBuilder::~TDbxFileBuilder() {
  if (File_) std::fclose(File_);
}

void TDbxFileBuilder::Append(std::string_view bytes) {
  if (std::fwrite(bytes.data(), 1, bytes.size(), File_) != bytes.size())
    throw std::runtime_error("cannot write " + Path_);
  // End_ is always the offset the next Append will write at, which is how records and nodes learn
  // their own offsets.
  End_ += std::int64_t(bytes.size());
}

void TDbxFileBuilder::AddMessage(std::uint32_t index, std::string_view text, std::uint32_t flags,
                                 std::uint64_t receivedTime) {
  // The text blocks go first at the current end, and the record that points to them follows right
  // behind.
  const std::int64_t body = End_;
  const std::int64_t size = std::int64_t(text.size());
  std::string blocks;
  std::int64_t at = body;
  // Builds the same chained blocks as PutText, but collects them in memory for a single Append.
  do {
    const auto piece = text.substr(0, kBlockDataSize);
    text.remove_prefix(piece.size());
    std::string block = Dword(static_cast<std::uint32_t>(at)) + Dword(kBlockDataSize) +
                        Dword(static_cast<std::uint32_t>(piece.size())) +
                        Dword(static_cast<std::uint32_t>(text.empty() ? 0 : at + kBlockSize));
    block += piece;
    block.resize(kBlockSize, '\0');
    blocks += block;
    at += kBlockSize;
  } while (!text.empty());
  Append(blocks);
  std::vector<TDbxProperty> properties{Direct(0x80, index), Direct(0x81, flags)};
  // Direct values have 24 bits: texts beyond 16 MiB are pointed to from the data area.
  if (body < (1 << 24))
    properties.push_back(Direct(0x84, static_cast<std::uint32_t>(body)));
  else
    properties.push_back(Stored(0x04, Dword(static_cast<std::uint32_t>(body))));
  // The size shares the 24-bit limit of direct values, so it is capped at 0xFFFFFF.
  properties.push_back(
      Direct(0x91, static_cast<std::uint32_t>(std::min<std::int64_t>(size, 0xFFFFFF))));
  // The same received time is stored under both 0x12 and 0x02.
  properties.push_back(Stored(0x12, FileTime(receivedTime)));
  properties.push_back(Stored(0x02, FileTime(receivedTime)));
  AddRecord(properties);
}

void TDbxFileBuilder::AddFolder(const TDbxFolder& f) {
  // A folder without a file of its own gets a zero dword under 0x06 instead of a file name under
  // 0x03.
  AddRecord({Direct(0x80, f.Id), Direct(0x81, f.Parent), Stored(0x02, CString(f.Name)),
             f.File.empty() ? Stored(0x06, Dword(0)) : Stored(0x03, CString(f.File))});
}

void TDbxFileBuilder::AddRecord(const std::vector<TDbxProperty>& properties) {
  // Records_ keeps the order in which records were added, and BuildTree keeps that order in its
  // in-order walk.
  Records_.push_back(End_);
  Append(EncodeRecord(End_, properties));
}

// Nodes are added in preorder, so the root is index 0 and each node's index comes before its
// children's. A node takes up to kNodeMaxEntries records as entries and spreads the rest over
// entries + 1 children, with earlier children getting one extra. Example with M = kNodeMaxEntries
// and M + 5 records: below = 5, so children 0 to 4 each get one record. The result is child 0 =
// record 0, entry 1 = record 1, child 1 = record 2, and so on, which keeps record order in an
// in-order walk.
std::size_t TDbxFileBuilder::BuildTree(std::size_t lo, std::size_t hi,
                                       std::vector<TTreeNode>& nodes) {
  const std::size_t self = nodes.size();
  nodes.emplace_back();
  const std::size_t count = hi - lo;
  const std::size_t entries = std::min<std::size_t>(count, kNodeMaxEntries);
  // The records that do not fit as entries go evenly into the children
  // before the first entry and after each entry.
  const std::size_t below = count - entries, children = entries + 1;
  std::size_t next = lo;
  const auto child = [&](std::size_t k, std::int64_t& link, std::uint32_t& linkCount) {
    const std::size_t take = below / children + (k < below % children ? 1 : 0);
    // A child with no records leaves its link and count at 0.
    if (take == 0) return;
    const std::size_t made = BuildTree(next, next + take, nodes);
    nodes[made].Parent = std::int64_t(self);  // an index until offsets are known
    // Links are stored as -(index) - 1, so index 0 becomes -1 and 0 can keep meaning "no child".
    // Finish turns these into offsets.
    link = -std::int64_t(made) - 1;
    linkCount = static_cast<std::uint32_t>(take);
    next += take;
  };
  std::int64_t first = 0;
  std::uint32_t firstCount = 0;
  // Child 0 sits before the first entry, so it becomes the node's own Child and ChildCount, not an
  // entry's.
  child(0, first, firstCount);
  nodes[self].Child = first;
  nodes[self].ChildCount = firstCount;
  for (std::size_t k = 1; k <= entries; ++k) {
    TDbxEntry entry{Records_[next++]};
    child(k, entry.Child, entry.ChildCount);
    nodes[self].Entries.push_back(entry);
  }
  return self;
}

// The nodes are placed back to back after the last record, kNodeSize apart and in BuildTree's
// order, so every offset is known before any node is written.
std::int64_t TDbxFileBuilder::Finish() {
  std::vector<TTreeNode> nodes;
  if (!Records_.empty()) BuildTree(0, Records_.size(), nodes);
  for (std::size_t i = 0; i < nodes.size(); ++i) nodes[i].At = End_ + std::int64_t(i) * kNodeSize;
  const auto resolve = [&](std::int64_t link) {
    // Negative links become node offsets; 0 stays 0.
    return link < 0 ? nodes[std::size_t(-link - 1)].At : 0;
  };
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    auto& n = nodes[i];
    for (auto& e : n.Entries) e.Child = resolve(e.Child);
    // The root (index 0) has parent 0; the others turn their stored parent index into that node's
    // offset.
    const std::int64_t parent = i == 0 ? 0 : nodes[std::size_t(n.Parent)].At;
    Append(EncodeNode(n.At, n.Entries, resolve(n.Child), parent, n.ChildCount, -1, true));
  }
  const std::int64_t root = nodes.empty() ? 0 : nodes[0].At;
  // Seeks back into the header to overwrite single dwords after everything else has been appended.
  const auto patch = [&](std::int64_t at, std::uint32_t value) {
    const std::string bytes = Dword(value);
    if (std::fseek(File_, long(at), SEEK_SET) != 0 || std::fwrite(bytes.data(), 1, 4, File_) != 4)
      throw std::runtime_error("cannot write " + Path_);
  };
  patch(kRootAt, static_cast<std::uint32_t>(root));
  patch(kRootCopyAt, static_cast<std::uint32_t>(root));
  patch(kItemCountAt, static_cast<std::uint32_t>(Records_.size()));
  // At this point End_ includes the nodes, so 0x7C gets the final file size.
  patch(0x7C, static_cast<std::uint32_t>(End_));
  // File_ is nulled after closing so the destructor does not close it a second time.
  if (std::fclose(File_) != 0) throw std::runtime_error("cannot write " + Path_);
  File_ = nullptr;
  return End_;
}

// Each folder becomes one record, in the given order, and the tree lists them in that order.
void WriteFolderList(const std::string& path, const std::vector<TDbxFolder>& folders) {
  TDbxFileBuilder builder(path, kTypeFolders);
  for (const auto& f : folders) builder.AddFolder(f);
  builder.Finish();
}

}  // namespace quenby::test
