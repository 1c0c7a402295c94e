// SPDX-License-Identifier: Apache-2.0
// The Windows programs carry a version resource that Windows' file
// properties and inventory tools read: read back here as they read it
// (version.dll), from the programs this build made.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>

#include <sstream>
#include <string>
#include <vector>

#include "zebversion.h"

namespace {

// What readResource found. found stays false when there is no resource or it cannot be read, and
// value() then gives "(missing)", so a failed check shows that word instead of an empty string.
struct VersionResource {
  bool found = false;
  std::string fileNumbers;     // FILEVERSION, as "x.y.z.n"
  std::string productNumbers;  // PRODUCTVERSION
  std::vector<std::pair<std::string, std::string>> strings;

  // Returns the first string with that name, in the order readResource added them.
  std::string value(const std::string& name) const {
    for (const auto& entry : strings) {
      if (entry.first == name) return entry.second;
    }
    return "(missing)";
  }
};

std::string numbers(DWORD high, DWORD low) {
  std::ostringstream out;
  out << HIWORD(high) << '.' << LOWORD(high) << '.' << HIWORD(low) << '.' << LOWORD(low);
  return out.str();
}

VersionResource readResource(const std::string& program) {
  VersionResource resource;
  DWORD ignored = 0;
  // A size of 0 means there is nothing to read, so found stays false. The test does not use the
  // second out value.
  const DWORD size = GetFileVersionInfoSizeA(program.c_str(), &ignored);
  if (size == 0) return resource;
  std::vector<char> data(size);
  if (!GetFileVersionInfoA(program.c_str(), 0, size, data.data())) return resource;
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  // The root block "\\" gives the fixed-size VS_FIXEDFILEINFO with the binary version numbers.
  if (!VerQueryValueA(data.data(), "\\", reinterpret_cast<void**>(&fixed), &length) || fixed == nullptr) {
    return resource;
  }
  resource.found = true;
  resource.fileNumbers = numbers(fixed->dwFileVersionMS, fixed->dwFileVersionLS);
  resource.productNumbers = numbers(fixed->dwProductVersionMS, fixed->dwProductVersionLS);
  // The strings are read under one language and code-page key only. A name missing there is left
  // out of strings and reads as "(missing)".
  for (const char* name :
       {"CompanyName", "FileDescription", "FileVersion", "ProductName", "ProductVersion", "OriginalFilename"}) {
    char* text = nullptr;
    const std::string path = std::string("\\StringFileInfo\\040904B0\\") + name;
    if (VerQueryValueA(data.data(), path.c_str(), reinterpret_cast<void**>(&text), &length) && text != nullptr) {
      resource.strings.emplace_back(name, std::string(text));
    }
  }
  return resource;
}

// x.y.z and the commit count of x.y.z+<count>.g<hash>; 0 for a release.
std::string expectedNumbers(const std::string& version) {
  std::string base = version.substr(0, version.find('+'));
  std::string count = "0";
  const size_t plus = version.find('+');
  if (plus != std::string::npos) count = version.substr(plus + 1, version.find(".g", plus) - plus - 1);
  return base + "." + count;
}

// Both numeric versions must equal expectedNumbers, while the FileVersion and ProductVersion
// strings keep the full version text with any +count suffix.
TEST(VersionResourceTest, EachProgramCarriesTheBuildsVersion) {
  const struct {
    const char* program;
    const char* description;
  } programs[] = {
      {"zeb", "ZEB request file executor"},
      {"zebstat", "ZEB request file status viewer"},
  };
  const std::string version = ZEB_VERSION;
  for (const auto& p : programs) {
    const std::string path = std::string(ZEB_BINARY_DIR) + "/" + p.program + ".exe";
    const VersionResource resource = readResource(path);
    // ASSERT ends the test at the first program without a resource, because every later check
    // would only compare "(missing)".
    ASSERT_TRUE(resource.found) << path << ": no version resource";
    EXPECT_EQ(resource.fileNumbers, expectedNumbers(version)) << path;
    EXPECT_EQ(resource.productNumbers, expectedNumbers(version)) << path;
    EXPECT_EQ(resource.value("FileVersion"), version) << path;
    EXPECT_EQ(resource.value("ProductVersion"), version) << path;
    EXPECT_EQ(resource.value("CompanyName"), "ZEB developers") << path;
    EXPECT_EQ(resource.value("ProductName"), "ZEB") << path;
    EXPECT_EQ(resource.value("FileDescription"), p.description) << path;
    EXPECT_EQ(resource.value("OriginalFilename"), std::string(p.program) + ".exe") << path;
  }
}

}  // namespace
#endif
