/*
 * Checks how a picture becomes a one-page PDF handed to the platform printer port. Surfaces of
 * several pixel formats are printed through ElkPrintSurface into a NullPrinter sink, which writes
 * each job as a numbered file in its folder. The file is then parsed back by hand, its image
 * samples inflated with zlib and, when pdftoppm is installed, rendered to pixels. Parameterised
 * cases cover the error reports, the page layout maths of ElkPrintPageLayout and
 * CxPdfWriter::FitPicture, title escaping, default printer lookup, a module-loaded printer with no
 * server or module, and the script functions PrintScreen and PrintFile inside a game application.
 */
#include "app/CxPrinting.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <functional>
#include <locale>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/CxGameApp.h"
#include "app/CxGameRoomRegistrar.h"
#include "app/CxGameWindow.h"
#include "core/CxFileSystem.h"
#include "graphics/CxCursorManager.h"
#include "graphics/CxDrawSurface.h"
#include "graphics/CxImageFilters.h"
#include "graphics/CxPdfWriter.h"
#include "graphics/CxScreenSurface.h"
#include "graphics/CxTgaCodec.h"
#include "platform/null/NullPrinter.h"
#include "platform/modules/PrinterModule.h"
#include "script/CxLuaEngine.h"
#include "support/AppHarness.h"
#include "support/TestSupport.h"

namespace {

// A4 in PDF points at 72 per inch and 25.4 mm per inch: about 595.28 by 841.89.
constexpr double kA4Short = 210 * 72 / 25.4;
constexpr double kA4Long = 297 * 72 / 25.4;

struct Rgb {
  int r, g, b;
};

// Reads the number after the first occurrence of key in the C locale, so a decimal point parses
// the same everywhere; returns -1 when the key is absent.
double NumberAfter(const std::string& text, const std::string& key) {
  const size_t at = text.find(key);
  if (at == std::string::npos) return -1;
  std::istringstream in(text.substr(at + key.size()));
  in.imbue(std::locale::classic());
  double value = -1;
  in >> value;
  return value;
}

// What a printed PDF says, read back the hard way: every cross-reference
// entry must point at its object, and the picture's samples are inflated.
struct ParsedPdf {
  double mediaWidth = 0;
  double mediaHeight = 0;
  CxPdfPlacement placed;  // from the content stream's matrix
  int imageWidth = 0;
  int imageHeight = 0;
  std::vector<unsigned char> rgb;
  std::string info;

  // Samples are packed RGB with the top row first: pixel (2, 1) in a 6-wide image starts at byte
  // (1 * 6 + 2) * 3 = 24.
  Rgb Sample(int x, int y) const {
    const size_t at = (static_cast<size_t>(y) * imageWidth + x) * 3;
    return Rgb{rgb[at], rgb[at + 1], rgb[at + 2]};
  }
};

// Fails the test, rather than returning an error, when the file breaks the expected layout, so
// callers wrap it in ASSERT_NO_FATAL_FAILURE.
void ParsePdf(const std::string& pdf, ParsedPdf* out) {
  ASSERT_EQ(pdf.compare(0, 9, "%PDF-1.4\n"), 0);
  ASSERT_GE(pdf.size(), 6u);
  ASSERT_EQ(pdf.substr(pdf.size() - 6), "%%EOF\n");
  const size_t startxref = pdf.rfind("startxref\n");
  ASSERT_NE(startxref, std::string::npos);
  // "startxref\n" is 10 characters, and the byte offset of the cross-reference table follows it.
  const size_t xref = std::stoul(pdf.substr(startxref + 10));
  ASSERT_EQ(pdf.compare(xref, 5, "xref\n"), 0);
  std::istringstream table(pdf.substr(xref + 5));
  int first = -1, count = 0;
  table >> first >> count;
  ASSERT_EQ(first, 0);
  // Seven entries: the free object 0, then objects 1 to 6, which are the catalog, pages, page,
  // content stream, image and info.
  ASSERT_EQ(count, 7);
  const size_t entries = pdf.find('\n', xref + 5) + 1;
  ASSERT_EQ(pdf.compare(entries, 20, "0000000000 65535 f \n"), 0);
  std::vector<std::string> bodies(count);
  for (int i = 1; i < count; ++i) {
    // Each entry is exactly 20 bytes: a ten-digit offset, then the generation and in-use flag. The
    // offset must land on that object's header.
    const std::string entry = pdf.substr(entries + 20 * i, 20);
    ASSERT_EQ(entry.substr(10), " 00000 n \n") << "entry " << i;
    const size_t offset = std::stoul(entry.substr(0, 10));
    const std::string head = std::to_string(i) + " 0 obj\n";
    ASSERT_EQ(pdf.compare(offset, head.size(), head), 0) << "object " << i;
    const size_t end = pdf.find("endobj\n", offset);
    ASSERT_NE(end, std::string::npos);
    bodies[i] = pdf.substr(offset + head.size(), end - offset - head.size());
  }
  const std::string trailer = pdf.substr(pdf.find("trailer\n", xref));
  EXPECT_NE(trailer.find("/Size 7"), std::string::npos);
  EXPECT_NE(trailer.find("/Root 1 0 R"), std::string::npos);
  EXPECT_NE(bodies[1].find("/Type /Catalog /Pages 2 0 R"), std::string::npos);
  EXPECT_NE(bodies[2].find("/Kids [3 0 R] /Count 1"), std::string::npos);
  EXPECT_NE(bodies[3].find("/XObject << /Im0 5 0 R >>"), std::string::npos);
  // Skips the 15 characters of "/MediaBox [0 0 " to read the page width and height.
  std::istringstream media(bodies[3].substr(bodies[3].find("/MediaBox [0 0 ") + 15));
  media.imbue(std::locale::classic());
  media >> out->mediaWidth >> out->mediaHeight;

  // The content stream: "q w 0 0 h x y cm /Im0 Do Q".
  const std::string& content = bodies[4];
  const size_t length = static_cast<size_t>(NumberAfter(content, "/Length "));
  const size_t begin = content.find("stream\n") + 7;
  // The declared /Length must end exactly where endstream begins.
  ASSERT_EQ(content.compare(begin + length, 10, "endstream\n"), 0);
  std::istringstream matrix(content.substr(begin, length));
  matrix.imbue(std::locale::classic());
  std::string q, zero1, zero2, cm, name, doOp;
  // The matrix's width and height are the placed size, and its last two numbers are the lower-left
  // corner. The operators and zeros are joined and compared as one string.
  matrix >> q >> out->placed.width >> zero1 >> zero2 >> out->placed.height >> out->placed.x >> out->placed.y >> cm >>
      name >> doOp;
  EXPECT_EQ(q + zero1 + zero2 + cm + name + doOp, "q00cm/Im0Do");

  const std::string& image = bodies[5];
  EXPECT_NE(image.find("/Subtype /Image"), std::string::npos);
  EXPECT_NE(image.find("/ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /FlateDecode"), std::string::npos);
  out->imageWidth = static_cast<int>(NumberAfter(image, "/Width "));
  out->imageHeight = static_cast<int>(NumberAfter(image, "/Height "));
  const size_t packed = static_cast<size_t>(NumberAfter(image, "/Length "));
  // Skips the ten characters of ">>\nstream\n"; the compressed samples follow and must end right
  // before "\nendstream\n".
  const size_t data = image.find(">>\nstream\n") + 10;
  ASSERT_EQ(image.compare(data + packed, 11, "\nendstream\n"), 0);
  out->rgb.resize(static_cast<size_t>(out->imageWidth) * out->imageHeight * 3);
  uLongf size = out->rgb.size();
  // Inflates into a buffer sized width * height * 3, then checks that all of it was filled, so
  // short sample data fails.
  ASSERT_EQ(uncompress(out->rgb.data(), &size, reinterpret_cast<const Bytef*>(image.data() + data), packed), Z_OK);
  ASSERT_EQ(size, out->rgb.size());
  out->info = bodies[6];
}

// Asks the shell whether pdftoppm is on the PATH; the tests that render skip when it is not.
bool HavePdftoppm() { return std::system("command -v pdftoppm >/dev/null 2>&1") == 0; }

// The first page rendered at 72 dots per inch (one pixel per point), as P6.
struct Rendered {
  int width = 0;
  int height = 0;
  std::string pixels;
  Rgb At(double x, double yFromTop) const {
    // Coordinates are cut to whole pixels; each pixel is three bytes, with rows counted from the
    // top.
    const size_t at = (static_cast<size_t>(yFromTop) * width + static_cast<size_t>(x)) * 3;
    return Rgb{static_cast<unsigned char>(pixels[at]), static_cast<unsigned char>(pixels[at + 1]),
               static_cast<unsigned char>(pixels[at + 2])};
  }
};

void Render(const std::string& pdfPath, const TempDir& dir, Rendered* out) {
  const std::string prefix = dir.File("page");
  // At 72 dpi one pixel covers one point, so placement numbers read from the PDF index the image
  // directly. -singlefile writes page.ppm without a page number.
  const std::string command = "pdftoppm -r 72 -singlefile '" + pdfPath + "' '" + prefix + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  const std::string ppm = dir.Read("page.ppm");
  std::istringstream in(ppm);
  std::string magic;
  int maxValue = 0;
  in >> magic >> out->width >> out->height >> maxValue;
  ASSERT_EQ(magic, "P6");
  ASSERT_EQ(maxValue, 255);
  // Skips the single whitespace byte that ends the header before the binary pixels.
  in.get();
  out->pixels = ppm.substr(static_cast<size_t>(in.tellg()));
  ASSERT_EQ(out->pixels.size(), static_cast<size_t>(out->width) * out->height * 3);
}

void ExpectColour(const Rgb& actual, const Rgb& expected, const char* where) {
  // Each channel may differ by up to 2 from the expected value.
  EXPECT_NEAR(actual.r, expected.r, 2) << where;
  EXPECT_NEAR(actual.g, expected.g, 2) << where;
  EXPECT_NEAR(actual.b, expected.b, 2) << where;
}

// Four quadrants in four colours, so a flip or a turn shows.
void PaintQuadrants(CxDrawSurface* s) {
  // Integer halves split an 80 by 60 picture at x 40 and y 30. Colours are 0xAARRGGBB with full
  // alpha: red, green, blue and white.
  const int w = s->GetWidth(), h = s->GetHeight();
  s->FillRectColor(CxRect{0, 0, w / 2 - 1, h / 2 - 1}, 0xFFFF0000);
  s->FillRectColor(CxRect{w / 2, 0, w - 1, h / 2 - 1}, 0xFF00FF00);
  s->FillRectColor(CxRect{0, h / 2, w / 2 - 1, h - 1}, 0xFF0000FF);
  s->FillRectColor(CxRect{w / 2, h / 2, w - 1, h - 1}, 0xFFFFFFFF);
}

// A platform printer that notes the cursor each job was printed under.
class CursorWatchingPrinter final : public CxPrinterPort {
public:
  explicit CursorWatchingPrinter(CxPrinterPort* inner) : m_inner(inner) {}
  std::string DefaultPrinter() override { return m_inner->DefaultPrinter(); }
  bool PrintPdf(const std::string& printer, const std::string& pdf, const char* title, bool landscape) override {
    // Records the current cursor id at the moment the job reaches the printer, then passes the
    // call on unchanged.
    cursors.push_back(CxCursorManager::GetCursor());
    return m_inner->PrintPdf(printer, pdf, title, landscape);
  }
  std::vector<int> cursors;

private:
  CxPrinterPort* m_inner;
};

class Printing : public testing::Test {
protected:
  // Platform pointers (no drawn cursors), so any id can be current.
  void SetUp() override {
    // Id 7 is made current so that a cursor change during printing can be told apart.
    CxCursorManager::SetUp(false, 32, 0);
    CxCursorManager::SetCursor(7);
  }
  void TearDown() override {
    ElkSetPrinterPort(nullptr);
    CxCursorManager::ShutDown();
  }
  TempDir dir;
};

}  // namespace

// ---------------------------------------------------------------------------
// Failures

TEST_F(Printing, WithoutAPrinterReportsGetPrinterDCFailed) {
  ErrorRecorder errors(true);
  CxDrawSurface picture;
  ASSERT_EQ(picture.Create(8, 6, 32), 0);
  // No port is set in this test, so the printer lookup is the step that fails.
  EXPECT_EQ(ElkPrintSurface(&picture, true), kErrPrinter);
  ASSERT_EQ(errors.Reports().size(), 1u);
  EXPECT_EQ(errors.Reports()[0].code, 19);
  EXPECT_EQ(errors.Reports()[0].text, "GetPrinterDC() Failed");
  EXPECT_EQ(CxCursorManager::GetCursor(), 7);
}

struct FailureCase {
  const char* name;
  bool printer;        // a default printer exists
  bool folderExists;   // the sink can write its file
  bool picture;        // there is a picture with pixels
  const char* text;
};

class PrintingFailures : public Printing, public testing::WithParamInterface<FailureCase> {};

TEST_P(PrintingFailures, ReportOneError19WithItsText) {
  const FailureCase& c = GetParam();
  // A folder under a missing directory leaves the sink unable to write its file; an empty printer
  // name means there is no default printer.
  NullPrinter sink(c.folderExists ? dir.Path() : dir.File("missing/"), c.printer ? "Sink" : "");
  ElkSetPrinterPort(&sink);
  CxDrawSurface picture;
  if (c.picture) {
    // Without Create the surface has no pixels.
    ASSERT_EQ(picture.Create(8, 6, 16), 0);
  }
  ErrorRecorder errors(true);
  EXPECT_EQ(ElkPrintSurface(&picture, true), kErrPrinter);
  ASSERT_EQ(errors.Reports().size(), 1u);
  EXPECT_EQ(errors.Reports()[0].code, 19);
  EXPECT_EQ(errors.Reports()[0].text, c.text);
  EXPECT_TRUE(sink.Jobs().empty());
  EXPECT_EQ(CxCursorManager::GetCursor(), 7);
}

// The second case shows that a missing printer is reported before a missing picture; each case
// expects exactly one report.
INSTANTIATE_TEST_SUITE_P(
    All, PrintingFailures,
    testing::Values(FailureCase{"no_printer", false, true, true, "GetPrinterDC() Failed"},
                    FailureCase{"no_printer_before_no_picture", false, true, false, "GetPrinterDC() Failed"},
                    FailureCase{"picture_without_pixels", true, true, false, "StartPage() Failed!"},
                    FailureCase{"printer_refuses_the_job", true, false, true, "StartDoc() Failed!"}),
    [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

TEST_F(Printing, NullPictureIsStartPageFailed) {
  NullPrinter sink(dir.Path(), "Sink");
  ElkSetPrinterPort(&sink);
  ErrorRecorder errors(true);
  // A null surface is reported the same way as one without pixels.
  EXPECT_EQ(ElkPrintSurface(nullptr, false), kErrPrinter);
  ASSERT_EQ(errors.Reports().size(), 1u);
  EXPECT_EQ(errors.Reports()[0].text, "StartPage() Failed!");
}

// ---------------------------------------------------------------------------
// The page

TEST_F(Printing, PrintedPictureIsAValidOnePagePdfInLandscape) {
  ErrorRecorder errors;
  NullPrinter sink(dir.Path(), "Sink");
  CursorWatchingPrinter watcher(&sink);
  // The watcher sits between the print code and the sink to see the cursor during the job.
  ElkSetPrinterPort(&watcher);
  CxDrawSurface picture;
  ASSERT_EQ(picture.Create(80, 60, 32), 0);
  PaintQuadrants(&picture);
  ASSERT_EQ(ElkPrintSurface(&picture, true), 0);

  ASSERT_EQ(sink.Jobs().size(), 1u);
  EXPECT_EQ(sink.Jobs()[0].printer, "Sink");
  EXPECT_EQ(sink.Jobs()[0].title, "Printout");
  EXPECT_TRUE(sink.Jobs()[0].landscape);
  // Cursor id 1 is current during the job, not the 7 set in SetUp, and 7 is current again after
  // the call.
  EXPECT_EQ(watcher.cursors, std::vector<int>{1});
  EXPECT_EQ(CxCursorManager::GetCursor(), 7);

  ParsedPdf pdf;
  // The sink numbers its files, so the first job is print-001.pdf.
  ASSERT_NO_FATAL_FAILURE(ParsePdf(dir.Read("print-001.pdf"), &pdf));
  EXPECT_NEAR(pdf.mediaWidth, kA4Long, 0.01);
  // Landscape turns A4, making the long side the media width.
  EXPECT_NEAR(pdf.mediaHeight, kA4Short, 0.01);
  EXPECT_NE(pdf.info.find("/Title (Printout)"), std::string::npos);
  ASSERT_EQ(pdf.imageWidth, 80);
  ASSERT_EQ(pdf.imageHeight, 60);
  // Top row first, as the picture holds it.
  ExpectColour(pdf.Sample(0, 0), {255, 0, 0}, "top left sample");
  ExpectColour(pdf.Sample(79, 0), {0, 255, 0}, "top right sample");
  ExpectColour(pdf.Sample(0, 59), {0, 0, 255}, "bottom left sample");
  ExpectColour(pdf.Sample(79, 59), {255, 255, 255}, "bottom right sample");
  // 4:3 on landscape A4: the height bounds it.
  EXPECT_NEAR(pdf.placed.height, kA4Short - 36, 0.01);
  EXPECT_NEAR(pdf.placed.width, (kA4Short - 36) * 4 / 3, 0.01);

  if (!HavePdftoppm()) GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
  Rendered page;
  ASSERT_NO_FATAL_FAILURE(Render(dir.File("print-001.pdf"), dir, &page));
  // The renderer rounds the page up to whole pixels.
  EXPECT_NEAR(page.width, kA4Long, 1);
  EXPECT_NEAR(page.height, kA4Short, 1);
  const CxPdfPlacement& p = pdf.placed;
  // PDF y grows upward from the page bottom while image rows grow downward, so the picture's top
  // row is the page height minus its upper edge.
  const double top = page.height - (p.y + p.height);  // the picture's top edge, from the page's top
  // Sampling at quarter points lands in the centre of each quadrant, away from its edges.
  ExpectColour(page.At(p.x + p.width / 4, top + p.height / 4), {255, 0, 0}, "top left");
  ExpectColour(page.At(p.x + 3 * p.width / 4, top + p.height / 4), {0, 255, 0}, "top right");
  ExpectColour(page.At(p.x + p.width / 4, top + 3 * p.height / 4), {0, 0, 255}, "bottom left");
  ExpectColour(page.At(p.x + 3 * p.width / 4, top + 3 * p.height / 4), {255, 255, 255}, "bottom right");
  // Outside the picture the paper stays white.
  ExpectColour(page.At(p.x / 2, page.height / 2), {255, 255, 255}, "left margin");
}

struct DepthCase {
  const char* name;
  int bpp;
  int format;
  uint32_t raw;  // the value every pixel holds
  Rgb expected;  // channels widened by shifting left
};

class PrintingDepths : public Printing, public testing::WithParamInterface<DepthCase> {};

TEST_P(PrintingDepths, PrintAs24BitRgb) {
  const DepthCase& c = GetParam();
  ErrorRecorder errors;
  NullPrinter sink(dir.Path(), "Sink");
  ElkSetPrinterPort(&sink);
  CxDrawSurface picture;
  // Creates a 6 by 9 surface in the case's depth and pixel format.
  ASSERT_EQ(picture.Create(6, 9, c.bpp, -1, nullptr, c.format), 0);
  if (c.bpp == 8) {
    uint8_t palette[768] = {};
    // Only palette entry 5 is set, to 10, 200, 30; the palette8 case fills the surface with index
    // 5.
    palette[3 * 5 + 0] = 10, palette[3 * 5 + 1] = 200, palette[3 * 5 + 2] = 30;
    picture.SetPalette(palette, 768);
  }
  const CxRect all{0, 0, 5, 8};
  // Every pixel holds the raw value, so all four corners sampled below must decode to the same
  // colour.
  picture.FillRect(&all, c.raw);
  ASSERT_EQ(ElkPrintSurface(&picture, false), 0);
  ParsedPdf pdf;
  ASSERT_NO_FATAL_FAILURE(ParsePdf(dir.Read("print-001.pdf"), &pdf));
  // Portrait A4 this time, so the short side is the width.
  EXPECT_NEAR(pdf.mediaWidth, kA4Short, 0.01);
  EXPECT_NEAR(pdf.mediaHeight, kA4Long, 0.01);
  ASSERT_EQ(pdf.imageWidth, 6);
  ASSERT_EQ(pdf.imageHeight, 9);
  for (int y : {0, 8}) {
    for (int x : {0, 5}) ExpectColour(pdf.Sample(x, y), c.expected, c.name);
  }
}

INSTANTIATE_TEST_SUITE_P(
    All, PrintingDepths,
    testing::Values(DepthCase{"rgb565_red", 16, kPixel565, 0xF800, {248, 0, 0}},
                    DepthCase{"rgb565_green", 16, kPixel565, 0x07E0, {0, 252, 0}},
                    DepthCase{"rgb555_blue", 16, kPixel555, 0x001F, {0, 0, 248}},
                    DepthCase{"rgb555_mixed", 16, kPixel555, (4u << 10) | (16u << 5) | 31u, {32, 128, 248}},
                    DepthCase{"bgr24", 24, 0, 0x00332211, {0x11, 0x22, 0x33}},
                    DepthCase{"argb32_alpha_ignored", 32, 0, 0x40A0B0C0, {0xA0, 0xB0, 0xC0}},
                    DepthCase{"palette8", 8, 0, 5, {10, 200, 30}}),
    [](const testing::TestParamInfo<DepthCase>& info) { return std::string(info.param.name); });

TEST_F(Printing, SixteenBitPictureRendersInItsColours) {
  if (!HavePdftoppm()) GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
  ErrorRecorder errors;
  NullPrinter sink(dir.Path(), "Sink");
  ElkSetPrinterPort(&sink);
  CxDrawSurface picture;
  ASSERT_EQ(picture.Create(40, 30, 16, -1, nullptr, kPixel565), 0);
  PaintQuadrants(&picture);
  ASSERT_EQ(ElkPrintSurface(&picture, false), 0);
  ParsedPdf pdf;
  ASSERT_NO_FATAL_FAILURE(ParsePdf(dir.Read("print-001.pdf"), &pdf));
  Rendered page;
  ASSERT_NO_FATAL_FAILURE(Render(dir.File("print-001.pdf"), dir, &page));
  EXPECT_NEAR(page.width, kA4Short, 1);
  EXPECT_NEAR(page.height, kA4Long, 1);
  const CxPdfPlacement& p = pdf.placed;
  const double top = page.height - (p.y + p.height);
  ExpectColour(page.At(p.x + p.width / 4, top + p.height / 4), {248, 0, 0}, "top left");
  // White in 565 widens to 248, 252, 248, since the low bits stay zero.
  ExpectColour(page.At(p.x + 3 * p.width / 4, top + 3 * p.height / 4), {248, 252, 248}, "bottom right");
  // Portrait: a wide picture spans the width less half an inch, centred.
  EXPECT_NEAR(p.x, 18, 0.01);
  EXPECT_NEAR(p.width, kA4Short - 36, 0.01);
}

TEST_F(Printing, PaperFromThePrinterReplacesA4) {
  ErrorRecorder errors;
  NullPrinter sink(dir.Path(), "Sink");
  // Letter in points, 612 by 792, with 18-point sides and a 36-point top and bottom.
  CxPrintMedia letter;
  letter.width = 612, letter.height = 792;
  letter.left = 18, letter.bottom = 36, letter.right = 18, letter.top = 36;
  sink.SetMedia(letter);
  ElkSetPrinterPort(&sink);
  CxDrawSurface picture;
  ASSERT_EQ(picture.Create(800, 600, 16, -1, nullptr, kPixel565), 0);
  ASSERT_EQ(ElkPrintSurface(&picture, true), 0);
  ParsedPdf pdf;
  ASSERT_NO_FATAL_FAILURE(ParsePdf(dir.Read("print-001.pdf"), &pdf));
  EXPECT_NEAR(pdf.mediaWidth, 792, 0.01);
  EXPECT_NEAR(pdf.mediaHeight, 612, 0.01);
  // Turned for landscape, the side margins become 36 and the top and bottom 18, leaving an area of
  // 720 by 576. The picture is 720 - 36 = 684 wide and 513 tall, at x = 36 + 18 = 54 and y = 18 +
  // (576 - 513) / 2 = 49.5.
  EXPECT_NEAR(pdf.placed.x, 54, 0.01);
  EXPECT_NEAR(pdf.placed.y, 49.5, 0.01);
  EXPECT_NEAR(pdf.placed.width, 684, 0.01);
  EXPECT_NEAR(pdf.placed.height, 513, 0.01);
}

// ---------------------------------------------------------------------------
// Layout maths

struct PlacementCase {
  const char* name;
  int width, height;
  bool landscape;
  std::optional<CxPrintMedia> media;  // none: A4
  CxPdfPlacement expected;
};

CxPrintMedia LetterWithMargins() {
  CxPrintMedia m;
  m.width = 612, m.height = 792;
  m.left = 18, m.bottom = 36, m.right = 18, m.top = 36;
  return m;
}

class Placement : public testing::TestWithParam<PlacementCase> {};

TEST_P(Placement, FitsWithinHalfAnInchAndCentres) {
  const PlacementCase& c = GetParam();
  // Null media asks for A4.
  const CxPdfPageLayout page = ElkPrintPageLayout(c.media ? &*c.media : nullptr, c.landscape);
  const CxPdfPlacement p = CxPdfWriter::FitPicture(c.width, c.height, page);
  EXPECT_NEAR(p.x, c.expected.x, 0.01);
  EXPECT_NEAR(p.y, c.expected.y, 0.01);
  EXPECT_NEAR(p.width, c.expected.width, 0.01);
  EXPECT_NEAR(p.height, c.expected.height, 0.01);
  // An empty placement has no proportions to check.
  if (p.width > 0) {
    // The picture keeps its proportions and stays inside the bounds.
    EXPECT_NEAR(p.width / p.height, double(c.width) / c.height, 1e-9);
    // Half an inch, 36 points, stays free in each direction of the printable area.
    EXPECT_LE(p.width, page.areaWidth - 36 + 1e-9);
    EXPECT_LE(p.height, page.areaHeight - 36 + 1e-9);
  }
}

// Portrait screen: 559.28 wide and 559.28 * 3/4 = 419.46 tall, at y = (841.89 - 419.46) / 2 =
// 211.22, with x at 18, half the 36-point allowance. The letter cases add the printer's margins:
// the portrait area of 576 by 720 gives 540 by 405 at x = 18 + 18 = 36 and y = 36 + (720 - 405) /
// 2 = 193.5.
INSTANTIATE_TEST_SUITE_P(
    All, Placement,
    testing::Values(
        // A wide picture is fitted to the width...
        PlacementCase{"screen_portrait", 800, 600, false, {}, {18, 211.22, 559.28, 419.46}},
        PlacementCase{"strip_portrait", 1000, 100, false, {}, {18, 392.98, 559.28, 55.93}},
        // ...unless that makes it taller than the page allows.
        PlacementCase{"screen_landscape", 800, 600, true, {}, {48.09, 18, 745.70, 559.28}},
        // A tall or square picture is fitted to the height, shrunk when too wide.
        PlacementCase{"tall_landscape", 600, 800, true, {}, {211.22, 18, 419.46, 559.28}},
        PlacementCase{"tall_portrait", 600, 800, false, {}, {18, 48.09, 559.28, 745.70}},
        PlacementCase{"square_landscape", 500, 500, true, {}, {141.31, 18, 559.28, 559.28}},
        PlacementCase{"square_portrait", 500, 500, false, {}, {18, 141.31, 559.28, 559.28}},
        PlacementCase{"one_pixel_grows", 1, 1, true, {}, {141.31, 18, 559.28, 559.28}},
        // The printer's paper and margins, turned for landscape.
        PlacementCase{"letter_portrait", 800, 600, false, LetterWithMargins(), {36, 193.5, 540, 405}},
        PlacementCase{"letter_landscape", 800, 600, true, LetterWithMargins(), {54, 49.5, 684, 513}},
        // Nothing to place.
        PlacementCase{"empty_picture", 0, 600, true, {}, {0, 0, 0, 0}}),
    [](const testing::TestParamInfo<PlacementCase>& info) { return std::string(info.param.name); });

TEST(PrintPageLayout, MarginsLeavingNoPaperFallBackToA4) {
  // Side margins of 60 + 60 exceed the 100-point width, leaving no printable area.
  CxPrintMedia silly;
  silly.width = 100, silly.height = 100;
  silly.left = 60, silly.right = 60;
  const CxPdfPageLayout page = ElkPrintPageLayout(&silly, false);
  EXPECT_NEAR(page.pageWidth, kA4Short, 0.01);
  // The fallback area is the whole A4 sheet, without the printer's margins.
  EXPECT_NEAR(page.areaHeight, kA4Long, 0.01);
}

TEST(PrintPageLayout, AreaSmallerThanTheMarginsPlacesNothing) {
  CxPdfPageLayout tiny;
  // An area 30 wide cannot hold the 36 points kept free, so nothing is placed.
  tiny.pageWidth = tiny.areaWidth = 30;
  tiny.pageHeight = tiny.areaHeight = 300;
  const CxPdfPlacement p = CxPdfWriter::FitPicture(10, 10, tiny);
  EXPECT_EQ(p.width, 0);
  EXPECT_EQ(p.height, 0);
}

TEST(PdfWriter, TitleIsEscapedOrWrittenAsUtf16) {
  ErrorRecorder errors;
  CxDrawSurface picture;
  ASSERT_EQ(picture.Create(2, 2, 24), 0);
  const CxPdfPageLayout page = CxPdfPageLayout::A4(false);
  const CxPdfPlacement where = CxPdfWriter::FitPicture(2, 2, page);
  CxPdfWriter writer;
  std::string out;
  // Parentheses and the backslash are each escaped with a backslash inside a literal string.
  ASSERT_EQ(writer.Write(&picture, page, where, "a(b)\\c", &out), 0);
  EXPECT_NE(out.find("/Title (a\\(b\\)\\\\c)"), std::string::npos);
  // The same writer and output string are reused. A title beyond ASCII is written as hex UTF-16
  // after the FEFF mark.
  ASSERT_EQ(writer.Write(&picture, page, where, "Caf\xC3\xA9 \xF0\x9F\x98\x80", &out), 0);
  EXPECT_NE(out.find("/Title <FEFF00430061006600E90020D83DDE00>"), std::string::npos) << out.substr(out.find("/Title"), 60);
  ParsedPdf parsed;
  // The hex-encoded title still leaves a file that parses.
  ASSERT_NO_FATAL_FAILURE(ParsePdf(out, &parsed));
}

// ---------------------------------------------------------------------------
// Default printer lookup

TEST_F(Printing, DefaultPrinterNameFitsOrTellsTheLengthNeeded) {
  char buffer[16] = "unchanged";
  // length works both ways: it carries the buffer size in, and the length needed, terminator
  // included, back out.
  int length = sizeof buffer;
  // Without a port there is no default printer, so length becomes 0 and the buffer is left
  // untouched.
  EXPECT_FALSE(ElkGetDefaultPrinter(buffer, &length));
  EXPECT_EQ(length, 0);
  EXPECT_STREQ(buffer, "unchanged");

  NullPrinter sink(dir.Path(), "Office");
  ElkSetPrinterPort(&sink);
  length = 0;
  EXPECT_FALSE(ElkGetDefaultPrinter(nullptr, &length));
  // "Office" is 6 characters, so 7 with the terminator; a null buffer only asks for that size.
  EXPECT_EQ(length, 7);
  length = 6;  // one short of the terminator
  EXPECT_FALSE(ElkGetDefaultPrinter(buffer, &length));
  EXPECT_EQ(length, 7);
  EXPECT_STREQ(buffer, "unchanged");
  length = 7;
  EXPECT_TRUE(ElkGetDefaultPrinter(buffer, &length));
  EXPECT_STREQ(buffer, "Office");
  EXPECT_EQ(length, 7);
  // A null length pointer fails.
  EXPECT_FALSE(ElkGetDefaultPrinter(buffer, nullptr));
}

// CUPS without a server (no printer on this machine, as on CI), reached
// through its module as the game does: no default printer, so printing
// fails the way it does with no printer installed.
TEST_F(Printing, CupsWithoutAServerHasNoDefaultPrinter) {
  const std::string socket = dir.File("no-cupsd.sock");
  // Points the client library at a socket path nothing listens on, and clears the environment
  // variables that could name a default destination.
  setenv("CUPS_SERVER", socket.c_str(), 1);
  unsetenv("LPDEST");
  unsetenv("PRINTER");
  ModulePrinter cups;
  // The module loads on first use, not on construction.
  EXPECT_FALSE(cups.IsLoaded());
  EXPECT_EQ(cups.DefaultPrinter(), "");
  EXPECT_TRUE(cups.IsLoaded());
  // A bad printer name with a minimal PDF is refused.
  EXPECT_FALSE(cups.PrintPdf("NoSuchPrinter", "%PDF-1.4\n", "Printout", true));
  ElkSetPrinterPort(&cups);
  ErrorRecorder errors(true);
  CxDrawSurface picture;
  ASSERT_EQ(picture.Create(4, 4, 32), 0);
  EXPECT_EQ(ElkPrintSurface(&picture, true), kErrPrinter);
  ASSERT_EQ(errors.Reports().size(), 1u);
  EXPECT_EQ(errors.Reports()[0].text, "GetPrinterDC() Failed");
  unsetenv("CUPS_SERVER");
}

// Without its module the printer is simply absent: the log says which
// module is missing and where it was looked for, and printing fails as
// with no printer installed.
TEST_F(Printing, AMissingPrinterModuleMeansNoPrinter) {
  LogCapture log;
  // Searches only the empty temp folder, where the module cannot be found.
  ModulePrinter printer({dir.Path()});
  EXPECT_EQ(printer.DefaultPrinter(), "");
  EXPECT_FALSE(printer.IsLoaded());
  EXPECT_TRUE(log.Contains("Could not load heartline_cups.so: not found in " + dir.Path()));
  EXPECT_FALSE(printer.PrintPdf("Any", "%PDF-1.4\n", "Printout", true));
  ElkSetPrinterPort(&printer);
  ErrorRecorder errors(true);
  CxDrawSurface picture;
  ASSERT_EQ(picture.Create(4, 4, 32), 0);
  EXPECT_EQ(ElkPrintSurface(&picture, true), kErrPrinter);
  ElkSetPrinterPort(nullptr);
  // Said once, not at every use.
  int said = 0;
  // Counts the log lines that name the module, across the lookups in DefaultPrinter, PrintPdf and
  // the print call.
  for (const std::string& line : log.Lines()) said += line.find("heartline_cups.so") != std::string::npos;
  EXPECT_EQ(said, 1);
}

// ---------------------------------------------------------------------------
// Through the application and its script functions

namespace {

class PrintApp : public CxGameApp {
public:
  explicit PrintApp(const CxAppDescriptor& d) : CxGameApp(d) {}
  // Every run starts in the registered PrintRoom.
  void Start() override { GotoRoom("PrintRoom"); }
  void OnFrame() override {
    CxGameApp::OnFrame();
    ++frames;
    if (onFrame) onFrame(*this);
  }
  // Records each error box as "caption: text" instead of showing it, and lets the app continue.
  ErrorBoxChoice ShowErrorBox(const char* caption, const char* text) override {
    errors.push_back(std::string(caption) + ": " + text);
    return kContinue;
  }
  int frames = 0;
  std::function<void(PrintApp&)> onFrame;
  std::vector<std::string> errors;
};

class PrintingApp : public testing::Test {
protected:
  void SetUp() override {
    registration.emplace("PrintRoom",
                         []() -> std::unique_ptr<CxGameWindow> { return std::make_unique<CxGameWindow>(); });
    // Drops every registered image filter, then adds only the engine's own codecs, so loading the
    // TGA below goes through them; TearDown drops them again.
    CxImageFilters::Unregister("*");
    CxImageFilters::RegisterEngineCodecs();
    harness.WriteOptions("[Engine]\nUseDirectDraw=0\n");
  }
  void TearDown() override {
    ElkSetPrinterPort(nullptr);
    CxImageFilters::Unregister("*");
  }

  AppHarness harness;
  std::optional<CxGameRoomRegistrar> registration;
  LogCapture log;
};

}  // namespace

TEST_F(PrintingApp, PrintScreenPrintsTheBackBufferInLandscapeByDefault) {
  TempDir out;
  NullPrinter sink(out.Path(), "Sink");
  ElkSetPrinterPort(&sink);
  PrintApp app(harness.Descriptor());
  app.onFrame = [&](PrintApp& a) {
    if (a.frames != 3) return;
    // On frame 3 the back buffer is painted directly, then printed twice from script, once with
    // the default and once with false.
    PaintQuadrants(a.GetScreen()->GetSurface());
    a.GetScriptEngine()->RunString("PrintScreen() PrintScreen(false)");
    a.RequestQuit();
  };
  app.Main({"prog"});
  EXPECT_TRUE(app.errors.empty()) << app.errors.front();
  ASSERT_EQ(sink.Jobs().size(), 2u);
  EXPECT_TRUE(sink.Jobs()[0].landscape);
  EXPECT_FALSE(sink.Jobs()[1].landscape);
  ParsedPdf pdf;
  ASSERT_NO_FATAL_FAILURE(ParsePdf(out.Read("print-001.pdf"), &pdf));
  EXPECT_EQ(pdf.imageWidth, 800);
  EXPECT_EQ(pdf.imageHeight, 600);
  // On the 800 by 600 screen the quadrants split at 400 and 300, so (200, 150) and (600, 450) are
  // their centres.
  ExpectColour(pdf.Sample(200, 150), {255, 0, 0}, "top left");
  ExpectColour(pdf.Sample(600, 450), {255, 255, 255}, "bottom right");
  EXPECT_NEAR(pdf.mediaWidth, kA4Long, 0.01);
}

TEST_F(PrintingApp, PrintScreenWithoutAPrinterIsError19) {
  PrintApp app(harness.Descriptor());
  app.onFrame = [&](PrintApp& a) {
    // No printer port is set, so PrintScreen on the first frame reports through ShowErrorBox under
    // the caption Printer Error.
    a.GetScriptEngine()->RunString("PrintScreen()");
    a.RequestQuit();
  };
  app.Main({"prog"});
  ASSERT_EQ(app.errors.size(), 1u);
  EXPECT_EQ(app.errors[0], "Printer Error: GetPrinterDC() Failed");
}

TEST_F(PrintingApp, PrintFileLoadsThePictureAndPrintsIt) {
  CxDrawSurface picture;
  ASSERT_EQ(picture.Create(30, 40, 24), 0);
  PaintQuadrants(&picture);
  std::string tga;
  // Encodes a 30 by 40 quadrant picture as TGA into the harness folder that the script path
  // reaches with <InstallPath>.
  ASSERT_EQ(CxTgaCodec::Encode(&picture, 0, &tga), 0);
  harness.dir.Write("tall.tga", tga);
  TempDir out;
  NullPrinter sink(out.Path(), "Sink");
  ElkSetPrinterPort(&sink);
  PrintApp app(harness.Descriptor());
  app.onFrame = [&](PrintApp& a) {
    // The first call prints in portrait; the second names a file that is not there and prints
    // nothing.
    a.GetScriptEngine()->RunString("PrintFile('<InstallPath>tall.tga', false) PrintFile('<InstallPath>none.tga')");
    a.RequestQuit();
  };
  app.Main({"prog"});
  ASSERT_EQ(sink.Jobs().size(), 1u);
  EXPECT_FALSE(sink.Jobs()[0].landscape);
  ASSERT_EQ(app.errors.size(), 2u);  // the loader's own report, then its summary
  EXPECT_NE(app.errors[1].find("CxImageLoader::Load(<InstallPath>none.tga) failed"), std::string::npos) << app.errors[1];
  ParsedPdf pdf;
  ASSERT_NO_FATAL_FAILURE(ParsePdf(out.Read("print-001.pdf"), &pdf));
  ASSERT_EQ(pdf.imageWidth, 30);
  ASSERT_EQ(pdf.imageHeight, 40);
  ExpectColour(pdf.Sample(0, 0), {255, 0, 0}, "top left");
  ExpectColour(pdf.Sample(29, 39), {255, 255, 255}, "bottom right");
  // A tall picture in portrait fills the width less half an inch.
  EXPECT_NEAR(pdf.placed.width, kA4Short - 36, 0.01);
}
