// SPDX-License-Identifier: Apache-2.0
#ifndef ZEB_TESTS_SUPPORT_TEMPDIR_H
#define ZEB_TESTS_SUPPORT_TEMPDIR_H

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <random>
#include <string>

#include "support/portable.h"

// A fresh directory per test, removed with everything in it afterwards.
class TempDir {
 public:
  TempDir() {
    // A name nobody else holds: create_directory fails on an existing one.
    std::filesystem::path base = std::filesystem::temp_directory_path();
    std::random_device random;
    for (int attempt = 0; path_.empty(); ++attempt) {
      if (attempt == 100) throw std::runtime_error("cannot make a temporary directory");
      std::filesystem::path candidate = base / ("zebtest." + std::to_string(random()));
      std::error_code ec;
      if (std::filesystem::create_directory(candidate, ec)) path_ = candidate.string();
    }
    // The form the program itself gives: no trailing separator.
    while (path_.size() > 1 && (path_.back() == '/' || path_.back() == '\\')) path_.pop_back();
  }
  // A test that failed keeps its directory, so that what the programs left
  // there can be looked at; the others leave nothing behind.
  ~TempDir() {
    if (::testing::Test::HasFailure()) {
      std::cerr << "kept " << path_ << " of the failed test\n";
      return;
    }
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // A name below the directory; "/" in it separates folders on every platform.
  std::string file(std::string name) const {
    for (char& c : name) {
      if (c == '/') c = portable::separator;
    }
    return portable::join(path_, name);
  }

  // Writes bytes exactly as given (no line-end translation).
  std::string write(const std::string& name, const std::string& bytes) const {
    std::string p = file(name);
    std::filesystem::create_directories(std::filesystem::path(p).parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
    return p;
  }

  static std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

 private:
  std::string path_;
};

#endif
