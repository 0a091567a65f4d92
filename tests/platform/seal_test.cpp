#include "platform/self_check.h"

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>

#include "support/test_support.h"

namespace kwartel {
namespace {

const std::string zeros(seal::digitCount, '0');

// An image with the marker's text alone (as the program's own constant is)
// before its seal, and bytes of every kind around it.
std::string unsealedImage() {
  std::string image(
      "\x7F"
      "ELF\0\0\x01",
      7);
  image += std::string(seal::marker) + std::string("\0", 1) + "code";
  image += std::string(seal::marker) + zeros + std::string("\0\xFF tail", 7);
  return image;
}

std::string sealTool() { return (std::filesystem::path(KWARTEL_BINARY).parent_path() / "kwartel-seal").string(); }

int runSealTool(const std::string& file) {
  std::string command = "'" + sealTool() + "' '" + file + "' 2>/dev/null";
  int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(PlatformSeal, DigestIsFnv1aWithTheSealDigitsReadAsZeros) {
  EXPECT_EQ(seal::hexDigits(seal::digestOf("", std::string_view::npos)), "cbf29ce484222325");
  EXPECT_EQ(seal::hexDigits(seal::digestOf("a", std::string_view::npos)), "af63dc4c8601ec8c");

  std::string image = unsealedImage();
  std::size_t at = seal::findSeal(image);
  ASSERT_EQ(at, image.size() - 7 - seal::digitCount);  // the marker alone is passed over
  std::uint64_t digest = seal::digestOf(image, at);
  EXPECT_EQ(digest, seal::digestOf(image, std::string_view::npos));
  image.replace(at, seal::digitCount, "0123456789abcdef");
  EXPECT_EQ(seal::digestOf(image, at), digest);
  EXPECT_EQ(seal::findSeal("no seal at all"), std::string_view::npos);
  EXPECT_EQ(seal::findSeal(std::string(seal::marker) + "0123456789abcdeX"), std::string_view::npos);
  EXPECT_EQ(seal::findSeal(std::string(seal::marker) + "0123"), std::string_view::npos);
}

TEST(PlatformSeal, SealedImageIsIntactAndAnyChangeIsNoticed) {
  test::TempFolder folder;
  folder.write("prog", unsealedImage());
  ASSERT_EQ(::chmod(folder.file("prog").c_str(), 0751), 0);
  EXPECT_FALSE(seal::imageIntact(*folder.read("prog"))) << "an unsealed image";

  ASSERT_EQ(runSealTool(folder.file("prog")), 0);
  std::string sealed = *folder.read("prog");
  EXPECT_TRUE(seal::imageIntact(sealed));
  EXPECT_EQ(sealed.size(), unsealedImage().size());
  EXPECT_NE(sealed, unsealedImage());
  struct stat info {};
  ASSERT_EQ(::stat(folder.file("prog").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0751u);

  ASSERT_EQ(runSealTool(folder.file("prog")), 0);
  EXPECT_EQ(*folder.read("prog"), sealed) << "sealing twice gives the same file";

  for (std::size_t i = 0; i < sealed.size(); ++i) {
    std::string changed = sealed;
    changed[i] = static_cast<char>(changed[i] ^ 0x01);
    EXPECT_FALSE(seal::imageIntact(changed)) << "byte " << i;
  }
  EXPECT_FALSE(seal::imageIntact(sealed + "x"));
  EXPECT_FALSE(seal::imageIntact(sealed.substr(1)));
}

TEST(PlatformSeal, ToolRefusesAFileWithoutOrWithTwoSeals) {
  test::TempFolder folder;
  folder.write("none", "just bytes");
  std::string twice = unsealedImage() + unsealedImage();
  folder.write("twice", twice);
  EXPECT_NE(runSealTool(folder.file("none")), 0);
  EXPECT_NE(runSealTool(folder.file("twice")), 0);
  EXPECT_NE(runSealTool(folder.file("missing")), 0);
  EXPECT_EQ(folder.read("none"), "just bytes");
  EXPECT_EQ(folder.read("twice"), twice);
}

TEST(PlatformSeal, TheBuiltProgramIsSealed) {
  test::TempFolder folder;
  std::filesystem::copy_file(KWARTEL_BINARY, folder.file("kwartel"));
  auto image = folder.read("kwartel");
  ASSERT_TRUE(image);
  EXPECT_TRUE(seal::imageIntact(*image));
}

}  // namespace
}  // namespace kwartel
