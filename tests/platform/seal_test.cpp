/*
 * Checks the seal, a digest of a program's loaded bytes kept as hex digits behind a marker inside
 * the program itself. Small ELF images are built in memory, one for each ELF class, together with
 * the spans a reader should find in them, and the library's answers are compared with those spans.
 * A second, plainer working of the digest keeps the library from being measured against itself.
 * The tool tests run the built sealing tool on files in a temporary folder and expect the bytes
 * that the library's own functions give.
 */
#include "platform/self_check.h"

#include <elf.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <bit>
#include <cstdlib>
#include <cstring>
#include <set>

#include "support/test_support.h"

namespace kwartel {
namespace {

// The characters '0', not zero bytes: an unsealed image carries these digits, and the digest reads
// a filled seal as if they still stood there.
const std::string zeros(seal::digitCount, '0');

// Copies the value as it lies in memory, so numbers come out in this machine's byte order, which
// is the order the ELF header built below declares.
template <typename T>
std::string bytesOf(const T& value) {
  return std::string(reinterpret_cast<const char*>(&value), sizeof value);
}

// A small ELF file laid out as a linker lays one out: a first loaded
// segment with the header, the program headers and some code; a second
// with the data, which holds the marker's text alone (as the program's own
// constant is) and the seal; then bytes that no loaded segment holds (where
// the symbols and the section table go), named by a note segment.
struct ElfImage {
  std::string bytes;
  std::vector<seal::FileSpan> loaded;
  // Both spans lie inside the first loaded segment, yet the digest reads them as zero bytes, so
  // tests must take them out of the bytes that count.
  seal::FileSpan sectionTableOffset, sectionTableSizes;
};

template <typename Header, typename ProgramHeader>
ElfImage elfImage(unsigned char elfClass) {
  const std::string code = "\x55\x48\x89\xE5\x31\xC0\x5D\xC3 code";
  // The first marker is followed by a zero byte and not by digits, so a search has to go on to the
  // second one. The explicit lengths keep the zero bytes, at which a plain literal would end.
  const std::string data = std::string(seal::marker) + std::string("\0", 1) + "text" + std::string(seal::marker) +
                           zeros + std::string("\0\xFF data", 7);
  const std::string tail = "symbols, debug information and the section table";
  const std::size_t headers = sizeof(Header) + 3 * sizeof(ProgramHeader);
  // For the 64-bit class the headers take 64 + 3 * 56 = 232 bytes and the code 13, so the data
  // starts at 245; for the 32-bit class it is 52 + 3 * 32 + 13 = 161.
  const std::size_t dataAt = headers + code.size(), tailAt = dataAt + data.size();

  Header header{};
  std::memcpy(header.e_ident, ELFMAG, SELFMAG);
  header.e_ident[EI_CLASS] = elfClass;
  header.e_ident[EI_DATA] = std::endian::native == std::endian::little ? ELFDATA2LSB : ELFDATA2MSB;
  header.e_ident[EI_VERSION] = EV_CURRENT;
  header.e_type = ET_DYN;
  header.e_version = EV_CURRENT;
  header.e_phoff = sizeof(Header);
  // Points into the tail, past the loaded segments, and is not zero, so a digest that failed to
  // blank this field would differ from the expected one.
  header.e_shoff = static_cast<decltype(header.e_shoff)>(tailAt + 8);
  header.e_ehsize = sizeof(Header);
  header.e_phentsize = sizeof(ProgramHeader);
  header.e_phnum = 3;
  header.e_shentsize = 40;
  header.e_shnum = 5;
  header.e_shstrndx = 4;

  auto segment = [](std::uint32_t type, std::size_t offset, std::size_t size) {
    ProgramHeader entry{};
    entry.p_type = type;
    using Offset = decltype(entry.p_offset);
    using Size = decltype(entry.p_filesz);
    entry.p_offset = static_cast<Offset>(offset);
    // The address differs from the file offset, 245 becoming 0x10F5, so code that took one for the
    // other would read the wrong place.
    entry.p_vaddr = static_cast<decltype(entry.p_vaddr)>(offset + 0x1000);
    entry.p_filesz = static_cast<Size>(size);
    entry.p_memsz = static_cast<Size>(size);
    return entry;
  };
  ElfImage image;
  image.bytes = bytesOf(header) + bytesOf(segment(PT_LOAD, 0, headers + code.size())) +
                bytesOf(segment(PT_LOAD, dataAt, data.size())) + bytesOf(segment(PT_NOTE, tailAt, tail.size())) + code +
                data + tail;
  // The note segment is left out: it has a program header but is not loaded, and loadedSegments
  // must pass over it.
  image.loaded = {{0, headers + code.size()}, {dataAt, data.size()}};
  image.sectionTableOffset = {offsetof(Header, e_shoff), sizeof header.e_shoff};
  // Six bytes are three neighbouring fields of two bytes each: e_shentsize, e_shnum and
  // e_shstrndx.
  image.sectionTableSizes = {offsetof(Header, e_shentsize), 6};
  return image;
}

std::vector<ElfImage> bothClasses() {
  // The 64-bit image must stay first: tests that take front() patch it at Elf64 offsets.
  return {elfImage<Elf64_Ehdr, Elf64_Phdr>(ELFCLASS64), elfImage<Elf32_Ehdr, Elf32_Phdr>(ELFCLASS32)};
}

// The end is exclusive: a span at 245 of size 10 holds 245 to 254.
bool within(std::size_t at, const seal::FileSpan& span) { return at >= span.offset && at < span.offset + span.size; }

std::string sealTool() { return (std::filesystem::path(KWARTEL_BINARY).parent_path() / "kwartel-seal").string(); }

int runSealTool(const std::string& file) {
  std::string command = "'" + sealTool() + "' '" + file + "' 2>/dev/null";
  int status = std::system(command.c_str());
  // A tool ended by a signal, or a shell that could not be started, gives -1, which no exit code
  // equals.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The image must hold a seal and usable segments, since neither result is checked before use. The
// digits are replaced by as many others, so no offset moves.
std::string sealed(const std::string& image) {
  std::string copy = image;
  std::size_t at = seal::findSeal(copy);
  copy.replace(at, seal::digitCount, seal::hexDigits(*seal::digestOf(copy, at)));
  return copy;
}

// The digest as its definition says, the whole run of bytes at once and a
// byte at a time: the words put together from their bytes, the low first.
std::uint64_t digestByDefinition(std::string bytes) {
  const std::uint64_t prime = 1099511628211ULL;
  auto step = [prime](std::uint64_t lane, std::uint64_t word) {
    lane = (lane ^ word) * prime;
    return lane ^ (lane >> 32);
  };
  std::uint64_t lanes[4];
  for (std::uint64_t i = 0; i < 4; ++i) lanes[i] = 14695981039346656037ULL + i;
  // Taken before the padding: one zero byte and eight zero bytes both become a single zero word,
  // and only this count tells them apart.
  const std::uint64_t count = bytes.size();
  bytes.resize((bytes.size() + 7) / 8 * 8, '\0');
  for (std::size_t w = 0; w * 8 < bytes.size(); ++w) {
    std::uint64_t word = 0;
    // Goes from the last byte to the first, so that the first ends up lowest: 01 02 followed by
    // six zeros gives 0x0201. The cast keeps bytes from 0x80 up from being sign-extended over the
    // whole word.
    for (std::size_t b = 8; b-- > 0;) word = word << 8 | static_cast<unsigned char>(bytes[w * 8 + b]);
    // Words go round the four lanes, so a run of 33 bytes makes five words and the fifth goes to
    // lane 0 again.
    lanes[w % 4] = step(lanes[w % 4], word);
  }
  std::uint64_t value = lanes[0];
  for (std::size_t i = 1; i < 4; ++i) value = step(value, lanes[i]);
  return step(value, count);
}

// Given whole or in parts of any size, the digest is the same: the parts
// of the file between the bytes it reads otherwise come in any length.
TEST(PlatformSeal, TheDigestTakesWordsAsDefinedWhateverTheParts) {
  std::string mixed;
  // 37 is odd, so the hundred bytes all differ, and many lie above 0x7F, where a signed char would
  // show.
  for (int i = 0; i < 100; ++i) mixed += static_cast<char>(i * 37 + 11);
  const std::string runs[] = {
      "",   "a", "seven b", "8 bytes!", "nine byte", std::string(31, 'x'), std::string(32, 'y'), std::string(33, 'z'),
      mixed};
  for (const std::string& run : runs) {
    SCOPED_TRACE(run.size());
    const std::uint64_t expected = digestByDefinition(run);
    EXPECT_EQ(seal::digestOfBytes(run), expected);
    // Sizes up to 40 go past a word of 8 bytes and a round of 32, so parts end inside words, on
    // their edges and beyond a whole round. The empty run adds nothing and must still give its
    // value.
    for (std::size_t part = 1; part <= 40; ++part) {
      seal::Digest digest;
      for (std::size_t at = 0; at < run.size(); at += part) digest.add(std::string_view(run).substr(at, part));
      EXPECT_EQ(digest.value(), expected) << "parts of " << part;
    }
  }
  // Zero bytes at the end count, though the last word is filled up with
  // them; and a byte changed anywhere in a word changes the digest.
  std::set<std::uint64_t> zeroRuns;
  for (std::size_t n = 0; n <= 64; ++n) zeroRuns.insert(seal::digestOfBytes(std::string(n, '\0')));
  EXPECT_EQ(zeroRuns.size(), 65u);
  for (std::size_t i = 0; i < mixed.size(); ++i) {
    // The lowest and highest bit of the byte. The top bit of a word stays a top bit through the
    // multiplication; the shift by 32 then carries it down to bit 31.
    for (int flip : {0x01, 0x80}) {
      std::string changed = mixed;
      changed[i] = static_cast<char>(changed[i] ^ flip);
      EXPECT_NE(seal::digestOfBytes(changed), seal::digestOfBytes(mixed)) << "byte " << i;
    }
  }
}

TEST(PlatformSeal, DigestOfTheLoadedSegmentsWithTheSealDigitsReadAsZeros) {
  for (const ElfImage& elf : bothClasses()) {
    std::string image = elf.bytes;
    // A missing result counts as an empty list, so this fails cleanly before the lines below use
    // the value.
    ASSERT_EQ(seal::loadedSegments(image).value_or(std::vector<seal::FileSpan>{}).size(), 2u);
    EXPECT_EQ(seal::loadedSegments(image)->at(1).offset, elf.loaded[1].offset);
    EXPECT_EQ(seal::loadedSegments(image)->at(1).size, elf.loaded[1].size);

    std::size_t at = seal::findSeal(image);
    ASSERT_NE(at, std::string_view::npos);
    EXPECT_TRUE(within(at, elf.loaded[1])) << "the marker alone is passed over";
    std::uint64_t digest = *seal::digestOf(image, at);
    image.replace(at, seal::digitCount, "0123456789abcdef");
    // Other digits in the seal leave the digest as it was, which is what lets a sealed file be
    // checked against its own digits.
    EXPECT_EQ(seal::digestOf(image, at), digest);

    // What the digest reads: the two segments one after the other, the
    // section table's header fields as zeros.
    std::string read;
    for (const seal::FileSpan& s : elf.loaded) read += elf.bytes.substr(s.offset, s.size);
    // Offsets in the file serve here as offsets in the joined bytes because the first segment
    // starts at 0.
    std::memset(read.data() + elf.sectionTableOffset.offset, 0, elf.sectionTableOffset.size);
    std::memset(read.data() + elf.sectionTableSizes.offset, 0, elf.sectionTableSizes.size);
    EXPECT_EQ(digest, seal::digestOfBytes(read));
  }
  EXPECT_EQ(seal::findSeal("no seal at all"), std::string_view::npos);
  EXPECT_EQ(seal::findSeal(std::string(seal::marker) + "0123456789abcdeX"), std::string_view::npos);
  EXPECT_EQ(seal::findSeal(std::string(seal::marker) + "0123"), std::string_view::npos);
}

// Only ELF files of this machine whose loadable segments lie inside them.
TEST(PlatformSeal, AnImageWithoutUsableProgramHeadersHasNoSegments) {
  const std::string image = bothClasses().front().bytes;
  // Overwrites bytes without changing the length, so each case breaks one thing and leaves the
  // rest of the layout in place.
  auto changed = [&](std::size_t offset, std::string_view bytes) {
    std::string copy = image;
    copy.replace(offset, bytes.size(), bytes);
    return copy;
  };
  const std::size_t firstEntry = sizeof(Elf64_Ehdr);
  const std::size_t segmentSize = firstEntry + offsetof(Elf64_Phdr, p_filesz);
  const char foreignOrder = std::endian::native == std::endian::little ? ELFDATA2MSB : ELFDATA2LSB;
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"no ELF file", std::string(seal::marker) + zeros},
      {"cut inside the header", image.substr(0, 40)},
      {"cut inside a segment", image.substr(0, image.size() - 60)},
      {"the other byte order", changed(EI_DATA, std::string(1, foreignOrder))},
      {"an unknown class", changed(EI_CLASS, "\x07")},
      {"no program headers", changed(offsetof(Elf64_Ehdr, e_phnum), std::string("\0\0", 2))},
      {"a segment past the end", changed(segmentSize, bytesOf(std::uint64_t{1} << 40))},
      {"program headers past the end", changed(offsetof(Elf64_Ehdr, e_phoff), bytesOf(std::uint64_t{image.size()}))},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(seal::loadedSegments(c.bytes)) << c.name;
    EXPECT_FALSE(seal::imageIntact(c.bytes)) << c.name;
  }
}

// Every byte that the loader maps counts, the seal's own included; the
// bytes no segment holds and the header's section-table fields, which
// strip rewrites, do not.
TEST(PlatformSeal, ALoadedByteChangedIsNoticedAndTheRestIsNot) {
  for (const ElfImage& elf : bothClasses()) {
    const std::string image = sealed(elf.bytes);
    ASSERT_TRUE(seal::imageIntact(image));
    EXPECT_FALSE(seal::imageIntact(elf.bytes)) << "an unsealed image";
    int noticed = 0, passed = 0;
    for (std::size_t i = 0; i < image.size(); ++i) {
      std::string changed = image;
      // In the seal's digits this turns '0' into '1', still a digit but the wrong one, and 'f'
      // into 'g', no digit at all; both must be noticed.
      changed[i] = static_cast<char>(changed[i] ^ 0x01);
      bool loaded = within(i, elf.loaded[0]) || within(i, elf.loaded[1]);
      bool sectionTable = within(i, elf.sectionTableOffset) || within(i, elf.sectionTableSizes);
      bool counts = loaded && !sectionTable;
      EXPECT_EQ(seal::imageIntact(changed), !counts) << "byte " << i;
      ++(counts ? noticed : passed);
    }
    EXPECT_GT(noticed, 100);
    // The 32-bit image passes 48 bytes of tail and 4 + 6 of header fields, 58 in all; the bounds
    // show that both kinds of byte were really met.
    EXPECT_GT(passed, 40);
    EXPECT_TRUE(seal::imageIntact(image + "appended"));
    EXPECT_FALSE(seal::imageIntact(image.substr(1)));
  }
}

TEST(PlatformSeal, TheToolSealsInPlaceAndASecondTimeTheSame) {
  for (const ElfImage& elf : bothClasses()) {
    test::TempFolder folder;
    folder.write("prog", elf.bytes);
    // An unusual mode, so that a file written anew with default permissions would not match it by
    // chance.
    ASSERT_EQ(::chmod(folder.file("prog").c_str(), 0751), 0);
    ASSERT_EQ(runSealTool(folder.file("prog")), 0);
    std::string once = *folder.read("prog");
    EXPECT_TRUE(seal::imageIntact(once));
    EXPECT_EQ(once, sealed(elf.bytes));
    EXPECT_NE(once, elf.bytes);
    struct stat info {};
    ASSERT_EQ(::stat(folder.file("prog").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0751u);

    ASSERT_EQ(runSealTool(folder.file("prog")), 0);
    EXPECT_EQ(*folder.read("prog"), once) << "sealing twice gives the same file";
  }
}

TEST(PlatformSeal, ToolRefusesAFileWithoutOrWithTwoSealsOrWithoutSegments) {
  const ElfImage elf = bothClasses().front();
  // The seal moved behind the loaded segments: it would vouch for nothing.
  std::string outside = elf.bytes;
  std::size_t at = seal::findSeal(outside);
  // With 'x' for digits the marker in the data segment no longer counts as a seal, which leaves
  // the one appended below as the only seal.
  outside.replace(at, seal::digitCount, std::string(seal::digitCount, 'x'));
  outside += std::string(seal::marker) + zeros;
  const std::pair<const char*, std::string> refused[] = {
      {"none",
       [&] {
         std::string bytes = elf.bytes;
         bytes.replace(seal::findSeal(bytes), seal::digitCount, std::string(seal::digitCount, 'x'));
         return bytes;
       }()},
      {"twice", elf.bytes + std::string(seal::marker) + zeros},
      {"not elf", std::string(seal::marker) + zeros},
      {"outside", outside},
  };
  test::TempFolder folder;
  for (const auto& [name, bytes] : refused) {
    folder.write(name, bytes);
    EXPECT_NE(runSealTool(folder.file(name)), 0) << name;
    // A refused file must keep its bytes, so the tool may not write before its checks are done.
    EXPECT_EQ(folder.read(name), bytes) << name;
  }
  EXPECT_NE(runSealTool(folder.file("missing")), 0);
}

TEST(PlatformSeal, TheBuiltProgramIsSealed) {
  test::TempFolder folder;
  std::filesystem::copy_file(KWARTEL_BINARY, folder.file("kwartel"));
  auto image = folder.read("kwartel");
  ASSERT_TRUE(image);
  // Holds only if sealing is the last step that changes loaded bytes of the built program.
  EXPECT_TRUE(seal::imageIntact(*image));
}

}  // namespace
}  // namespace kwartel
