// The demo's HTML report in a real browser: Debian's chromium renders it
// headless, takes a screenshot and prints it to PDF, and poppler's pdftotext
// reads the PDF back. Skipped, with the reason, where the browser or the
// PDF tools are missing (`make deps` installs them).
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "report/document/people_numbers.hpp"
#include "support/process.hpp"

namespace {

namespace fs = std::filesystem;
using enfit::testing::ReadFile;
using enfit::testing::RunIn;
using enfit::testing::RunResult;
using enfit::testing::ShellQuote;
using enfit::testing::TempDir;

// The first of the names that is a program on the PATH; empty if none.
std::string FindProgram(const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    const std::string probe = "command -v " + ShellQuote(name) + " > /dev/null 2>&1";
    if (std::system(probe.c_str()) == 0) return name;
  }
  return "";
}

// Text with its white space collapsed to single spaces, or dropped: a line
// the PDF breaks within a word then still reads as one.
std::string Collapsed(const std::string& text, bool drop = false) {
  std::string out;
  bool space = false;
  for (char ch : text) {
    if (ch == ' ' || ch == '\n' || ch == '\t' || ch == '\r' || ch == '\f') {
      space = !out.empty() && !drop;
      continue;
    }
    if (space) out += ' ';
    space = false;
    out += ch;
  }
  return out;
}

// The text of an HTML fragment: tags dropped, the report's entities read.
std::string TextOf(const std::string& html) {
  std::string text = std::regex_replace(html, std::regex("<[^>]*>"), " ");
  const std::pair<const char*, const char*> entities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&amp;", "&"}};
  for (const auto& [entity, ch] : entities) {
    std::string::size_type at = 0;
    while ((at = text.find(entity, at)) != std::string::npos) {
      text.replace(at, std::string(entity).size(), ch);
      at += 1;
    }
  }
  return Collapsed(text);
}

// A table of the report: its caption and the cells of its last row.
struct TableEnds {
  std::string caption;
  std::vector<std::string> lastRow;
};

std::vector<TableEnds> TablesOf(const std::string& html) {
  std::vector<TableEnds> tables;
  const std::regex table("<table>([\\s\\S]*?)</table>");
  const std::regex caption("<caption>([\\s\\S]*?)</caption>");
  const std::regex row("<tr>([\\s\\S]*?)</tr>");
  const std::regex cell("<t[dh][^>]*>([\\s\\S]*?)</t[dh]>");
  for (std::sregex_iterator t(html.begin(), html.end(), table), end; t != end; ++t) {
    const std::string body = (*t)[1];
    TableEnds ends;
    std::smatch c;
    if (std::regex_search(body, c, caption)) ends.caption = TextOf(c[1]);
    std::string last;
    for (std::sregex_iterator r(body.begin(), body.end(), row); r != end; ++r) last = (*r)[1];
    for (std::sregex_iterator k(last.begin(), last.end(), cell); k != end; ++k) {
      const std::string text = TextOf((*k)[1]);
      if (!text.empty()) ends.lastRow.push_back(text);
    }
    tables.push_back(ends);
  }
  return tables;
}

// The share of a PNG's pixels that differ from its top left pixel; -1 for a
// file that is not an 8-bit, non-interlaced RGB or RGBA PNG.
double InkShare(const std::string& png) {
  auto u32 = [&png](std::size_t at) {
    return (std::uint32_t(std::uint8_t(png[at])) << 24) |
           (std::uint32_t(std::uint8_t(png[at + 1])) << 16) |
           (std::uint32_t(std::uint8_t(png[at + 2])) << 8) |
           std::uint32_t(std::uint8_t(png[at + 3]));
  };
  if (png.size() < 33 || png.compare(1, 3, "PNG") != 0) return -1;
  const std::uint32_t width = u32(16), height = u32(20);
  const int depth = std::uint8_t(png[24]), colour = std::uint8_t(png[25]);
  const int interlace = std::uint8_t(png[28]);
  if (depth != 8 || (colour != 2 && colour != 6) || interlace != 0) return -1;
  const std::size_t channels = colour == 6 ? 4 : 3;
  std::string compressed;
  for (std::size_t at = 8; at + 8 <= png.size();) {
    const std::uint32_t length = u32(at);
    if (png.compare(at + 4, 4, "IDAT") == 0) compressed += png.substr(at + 8, length);
    at += 12 + length;
  }
  const std::size_t stride = width * channels;
  std::vector<unsigned char> raw((stride + 1) * height);
  uLongf rawSize = raw.size();
  if (uncompress(raw.data(), &rawSize, reinterpret_cast<const Bytef*>(compressed.data()),
                 compressed.size()) != Z_OK ||
      rawSize != raw.size()) {
    return -1;
  }
  std::vector<unsigned char> image(stride * height), previous(stride, 0);
  for (std::uint32_t y = 0; y < height; ++y) {
    const unsigned char filter = raw[y * (stride + 1)];
    const unsigned char* in = &raw[y * (stride + 1) + 1];
    unsigned char* out = &image[y * stride];
    for (std::size_t x = 0; x < stride; ++x) {
      const int a = x >= channels ? out[x - channels] : 0;
      const int b = previous[x];
      const int c = x >= channels ? previous[x - channels] : 0;
      int predicted = 0;
      if (filter == 1) predicted = a;
      if (filter == 2) predicted = b;
      if (filter == 3) predicted = (a + b) / 2;
      if (filter == 4) {
        const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
        predicted = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      out[x] = static_cast<unsigned char>(in[x] + predicted);
    }
    previous.assign(out, out + stride);
  }
  std::size_t ink = 0;
  for (std::size_t p = 0; p < std::size_t(width) * height; ++p) {
    if (!std::equal(&image[p * channels], &image[p * channels] + 3, &image[0])) ++ink;
  }
  return double(ink) / (double(width) * height);
}

class BrowserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    chromium = FindProgram({"chromium", "chromium-headless-shell", "chromium-browser"});
    if (chromium.empty()) {
      GTEST_SKIP() << "no chromium on the PATH: the HTML report is not checked in a browser "
                      "here (make deps installs Debian's chromium and poppler-utils)";
    }
    if (FindProgram({"pdftotext"}).empty() || FindProgram({"pdfinfo"}).empty()) {
      GTEST_SKIP() << "no pdftotext/pdfinfo on the PATH: the printed report cannot be read "
                      "back (make deps installs Debian's poppler-utils)";
    }
    if (!demo) {
      // The demo's second example, a lab export with stress amplitudes,
      // fitted and reported as `make demo` does; once for both tests.
      demo = std::make_unique<TempDir>();
      fs::copy_file(fs::path(ENFIT_EXAMPLES_DIR) / "steel-cyclic.dat",
                    demo->path() / "steel-cyclic.dat");
      const RunResult fit = RunIn(demo->path(), ENFIT_BINARY, "",
                                  {"steel-cyclic.dat", "-E", "205000", "-n", "150", "-m", "both"});
      ASSERT_EQ(fit.exitStatus, 0) << fit.err;
      const RunResult report =
          RunIn(demo->path(), ENFIT_REPORT_BINARY, "",
                {"steel-cyclic_GA_itMax150.txt", "steel-cyclic_DASA_itMax150.txt", "--data",
                 "steel-cyclic.dat", "--html", "steel-cyclic.html", "--json", "steel-cyclic.json"});
      ASSERT_EQ(report.exitStatus, 0) << report.err;
    }
    ASSERT_TRUE(fs::exists(demo->path() / "steel-cyclic.html"));
  }
  static void TearDownTestSuite() { demo.reset(); }
  const fs::path& Folder() const { return demo->path(); }

  // Runs the browser headless on the report with `what` (--screenshot=...,
  // --print-to-pdf=...) and returns what it logged.
  RunResult Browse(const std::string& what) {
    TempDir profile;
    return RunIn(Folder(), chromium, "",
                 {"--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
                  "--disable-background-networking", "--disable-component-update", "--disable-sync",
                  "--user-data-dir=" + profile.path().string(), "--enable-logging=stderr", "--v=0",
                  "--no-pdf-header-footer", "--window-size=1100,1400", what,
                  "file://" + (Folder() / "steel-cyclic.html").string()});
  }

  std::string PageText(int page) {
    const RunResult text =
        RunIn(Folder(), "pdftotext", "",
              {"-f", std::to_string(page), "-l", std::to_string(page), "steel-cyclic.pdf", "-"});
    EXPECT_EQ(text.exitStatus, 0) << text.err;
    return Collapsed(text.out);
  }

  static std::unique_ptr<TempDir> demo;
  std::string chromium;
};

std::unique_ptr<TempDir> BrowserTest::demo;

TEST_F(BrowserTest, ScreenshotShowsTheReportWithoutConsoleMessages) {
  const RunResult run = Browse("--screenshot=steel-cyclic.png");
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  // The page has no script: any console message is a fault of the document.
  EXPECT_EQ(run.err.find(":CONSOLE"), std::string::npos) << run.err;
  const double ink = InkShare(ReadFile(Folder() / "steel-cyclic.png"));
  ASSERT_GE(ink, 0) << "the screenshot is not a PNG the test can read";
  EXPECT_GT(ink, 0.01) << "the screenshot is blank";
}

TEST_F(BrowserTest, PrintedReportHoldsTheCardAndKeepsEveryTableOnOnePage) {
  const RunResult run = Browse("--print-to-pdf=steel-cyclic.pdf");
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(run.err.find(":CONSOLE"), std::string::npos) << run.err;
  const RunResult info = RunIn(Folder(), "pdfinfo", "", {"steel-cyclic.pdf"});
  ASSERT_EQ(info.exitStatus, 0) << info.err;
  std::smatch pagesMatch;
  ASSERT_TRUE(std::regex_search(info.out, pagesMatch, std::regex("Pages:\\s+(\\d+)"))) << info.out;
  EXPECT_NE(info.out.find("(A4)"), std::string::npos) << info.out;
  const int pages = std::stoi(pagesMatch[1]);
  std::vector<std::string> text(pages + 1);
  std::string all;
  for (int p = 1; p <= pages; ++p) all += (text[p] = PageText(p)) + " ";

  // Every constant of the card with its bounds on the first page, as the
  // JSON file writes them rounded to at most five significant digits (and
  // enough to tell the ends apart).
  const auto json = nlohmann::ordered_json::parse(ReadFile(Folder() / "steel-cyclic.json"));
  ASSERT_TRUE(json.contains("material_card"));
  int values = 0;
  for (const auto& [key, constant] : json["material_card"].items()) {
    if (constant["lower"].is_null() || constant["upper"].is_null()) continue;
    const double v = constant["value"], lo = constant["lower"], hi = constant["upper"];
    const int digits = std::min(5, enfit::report::DigitsToTellApart(v, lo, hi));
    for (double number : {v, lo, hi}) {
      const std::string shown = enfit::report::Rounded(number, digits);
      EXPECT_LE(enfit::report::SignificantDigits(shown), 5) << key << " " << shown;
      EXPECT_NE(text[1].find(" " + shown + " "), std::string::npos)
          << key << " " << shown << " is not on the first page:\n"
          << text[1];
      ++values;
    }
  }
  EXPECT_GE(values, 18);  // K', n', sig_f', b, eps_f', c' and BETA with their ends
  // The design lives at the tested amplitudes and the unit conversions made
  // on reading the file, on the first page too.
  const auto& design = json["design_curves"][0];
  EXPECT_NE(text[1].find("R90C95"), std::string::npos) << text[1];
  for (const auto& row : json["lives"]) {
    const double eps_a = row["eps_a"];
    for (std::size_t k = 0; k < design["points"].size(); ++k) {
      if (design["points"][k]["eps_a"].get<double>() != eps_a) continue;
      const std::string life =
          enfit::report::RoundedLife(design["points"][k]["life"].get<double>());
      EXPECT_NE(text[1].find(" " + life + " "), std::string::npos)
          << "R90C95 at " << eps_a << ": " << life << " is not on the first page";
    }
  }
  for (const char* conversion :
       {"converted from percent to a fraction", "converted from reversals to cycles (halved)",
        "converted from GPa to MPa"}) {
    EXPECT_NE(text[1].find(conversion), std::string::npos) << conversion << "\n" << text[1];
  }
  // No number the report prints carries more than six significant digits.
  const std::regex number("(^|[ (=])(-?[0-9]+(\\.[0-9]+)?([eE][-+]?[0-9]+)?)(?=[ ),;:]|$)");
  for (std::sregex_iterator i(all.begin(), all.end(), number), end; i != end; ++i) {
    EXPECT_LE(enfit::report::SignificantDigits((*i)[2]), 6) << (*i)[2];
  }
  // The running heading and the page numbers.
  EXPECT_NE(text[1].find("Page 1 of " + std::to_string(pages)), std::string::npos) << text[1];

  // A table cut across pages leaves its last row on a page after its caption.
  const std::vector<TableEnds> tables = TablesOf(ReadFile(Folder() / "steel-cyclic.html"));
  ASSERT_GE(tables.size(), 5u);
  for (const TableEnds& table : tables) {
    int page = 0;
    for (int p = 1; p <= pages && page == 0; ++p) {
      if (Collapsed(text[p], true).find(Collapsed(table.caption, true)) != std::string::npos) {
        page = p;
      }
    }
    ASSERT_NE(page, 0) << "caption not found in the PDF: " << table.caption;
    for (const std::string& cell : table.lastRow) {
      EXPECT_NE(Collapsed(text[page], true).find(Collapsed(cell, true)), std::string::npos)
          << "the table \"" << table.caption << "\" is cut: its last row's \"" << cell
          << "\" is not on page " << page;
    }
  }
}

}  // namespace
