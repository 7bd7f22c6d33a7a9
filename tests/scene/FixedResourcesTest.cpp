// The list of the files the reader loads by name is the reader's own: every
// package path that a string literal of the reader's sources spells is on
// it, and every name on it is spelled somewhere, so that neither a new
// screen's picture nor a retired one goes unnoticed. A name built at run
// time from pieces would escape this; the reader builds none (the roulette's
// "%02d" name is spelled whole).
#include "scene/FixedResources.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace ebrin {
namespace {

namespace fs = std::filesystem;

struct Literal {
  std::string text;
  int line;
};

// The contents of the ordinary string literals of C++ source, outside
// comments; raw strings (help texts) are passed over.
std::vector<Literal> stringLiterals(const std::string& source) {
  std::vector<Literal> out;
  int line = 1;
  for (std::size_t i = 0; i < source.size(); ++i) {
    const char c = source[i];
    if (c == '\n') {
      ++line;
    } else if (source.compare(i, 2, "//") == 0) {
      while (i < source.size() && source[i] != '\n') ++i;
      --i;
    } else if (source.compare(i, 2, "/*") == 0) {
      const std::size_t end = source.find("*/", i + 2);
      const std::size_t stop = end == std::string::npos ? source.size() : end + 2;
      for (; i < stop; ++i) line += source[i] == '\n' ? 1 : 0;
      --i;
    } else if (c == 'R' && i + 1 < source.size() && source[i + 1] == '"') {
      const std::size_t open = source.find('(', i);
      const std::string close = ")" + source.substr(i + 2, open - i - 2) + "\"";
      const std::size_t end = source.find(close, open);
      const std::size_t stop = end == std::string::npos ? source.size() : end + close.size();
      for (; i < stop; ++i) line += source[i] == '\n' ? 1 : 0;
      --i;
    } else if (c == '\'' && i > 0 && std::isxdigit(static_cast<unsigned char>(source[i - 1]))) {
      continue;  // a digit separator: 10'000
    } else if (c == '\'' || c == '"') {
      std::string text;
      for (++i; i < source.size() && source[i] != c && source[i] != '\n'; ++i) {
        if (source[i] == '\\' && i + 1 < source.size()) ++i;
        text += source[i];
      }
      if (i < source.size() && source[i] == '\n') --i;  // unclosed: the line still counts
      if (c == '"') out.push_back({text, line});
    }
  }
  return out;
}

TEST(FixedResources, StringLiteralsAreFoundOutsideCommentsAndRawStrings) {
  const auto found = stringLiterals(
      "// \"a.webp\"\nf(\"ui/b.webp\", 'x', '\"', 10'000);\n/* \"c.webp\"\n */ g(R\"(\"d.webp\")\", \"e\\\".webp\");");
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].text, "ui/b.webp");
  EXPECT_EQ(found[0].line, 2);
  EXPECT_EQ(found[1].text, "e\".webp");
  EXPECT_EQ(found[1].line, 4);
}

TEST(FixedResources, AreExactlyThePackagePathsTheReadersSourcesSpell) {
  const std::regex packagePath("[A-Za-z0-9_%-]+(/[A-Za-z0-9_%-]+)*\\.(webp|png|jpe?g|bmp|gif|m4a|mp3|ogg|wav|xml)");
  const fs::path root(EBRIN_SOURCE_DIR);
  const fs::path list = root / "src/scene/FixedResources.cpp";
  std::map<std::string, std::string> spelled;  // name → first file:line
  for (const char* dir : {"src", "app"}) {
    for (const auto& entry : fs::recursive_directory_iterator(root / dir)) {
      const std::string ext = entry.path().extension().string();
      if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h") || entry.path() == list) continue;
      std::ifstream in(entry.path());
      std::ostringstream source;
      source << in.rdbuf();
      for (const Literal& literal : stringLiterals(source.str())) {
        if (!std::regex_match(literal.text, packagePath)) continue;
        spelled.emplace(literal.text,
                        fs::relative(entry.path(), root).string() + ":" + std::to_string(literal.line));
      }
    }
  }
  ASSERT_GT(spelled.size(), 100u) << "the sources were not read";

  const std::vector<std::string> names = fixedResourceNames();
  const std::set<std::string> listed(names.begin(), names.end());
  EXPECT_EQ(listed.size(), names.size()) << "a name is listed twice";
  for (const auto& [name, where] : spelled) {
    EXPECT_TRUE(listed.count(name)) << where << " loads \"" << name << "\", which src/scene/FixedResources.cpp lacks";
  }
  for (const std::string& name : listed) {
    EXPECT_TRUE(spelled.count(name)) << "\"" << name << "\" is listed, and no source loads it";
  }
}

TEST(FixedResources, TheNumberedNameIsExpandedToTheRoulettesTwelveHighlights) {
  std::vector<std::string> highlights;
  for (const FixedResource& resource : fixedResources()) {
    EXPECT_EQ(resource.path.find('%'), std::string::npos) << resource.path;
    if (resource.path.rfind("common_ui/roulette_focus", 0) == 0) highlights.push_back(resource.path);
  }
  ASSERT_EQ(highlights.size(), 12u);
  EXPECT_EQ(highlights.front(), "common_ui/roulette_focus01.webp");
  EXPECT_EQ(highlights.back(), "common_ui/roulette_focus12.webp");
  EXPECT_EQ(fixedResources().size(), fixedResourceNames().size() + 11);
}

}  // namespace
}  // namespace ebrin
