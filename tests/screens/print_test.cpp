// Printing: the paper of the locale, the picture's place on the page, the PDF rendered back with
// pdftoppm (poppler-utils) and compared with the export's composition, the desktop's way to the
// printer with stand-ins for CUPS's lpstat and lp on the PATH (recording their arguments), the
// PDF saved beside the exports when there is no printer or it refuses, and the detail view's
// print choice.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <map>

#include "screens/AppTestSupport.h"
#include "screens/DetailPrintCtr.h"
#include "screens/GalleryExport.h"
#include "screens/PrintJob.h"
#include "screens/PrintSheet.h"
#include "store/AtomicFile.h"

namespace {

namespace fs = std::filesystem;
using apptest::TempDir;
const cb::DateTime kWhen{2025, 2, 1, 9, 5, 3, 250};
constexpr int kW = G_Def::SIZE::PAPER_WIDTH, kH = G_Def::SIZE::PAPER_HEIGHT;

// ---- paper and placement ------------------------------------------------------------------------

TEST(PrintPaperRules, TheLocalesTerritoryChoosesLetterOrA4) {
    struct Case {
        std::map<std::string, std::string> env;
        PrintPaper want;
    } cases[] = {
        {{{"LANG", "en_US.UTF-8"}}, PrintPaper::Letter},
        {{{"LANG", "fr_CA.UTF-8"}}, PrintPaper::Letter},
        {{{"LANG", "es_MX"}}, PrintPaper::Letter},
        {{{"LANG", "en_PH.UTF-8"}}, PrintPaper::Letter},
        {{{"LANG", "es_CL.utf8"}}, PrintPaper::Letter},
        {{{"LANG", "es_CO"}}, PrintPaper::Letter},
        {{{"LANG", "es_VE@euro"}}, PrintPaper::Letter},
        {{{"LANG", "en_GB.UTF-8"}}, PrintPaper::A4},
        {{{"LANG", "ko_KR.UTF-8"}}, PrintPaper::A4},
        {{{"LANG", "de_DE"}}, PrintPaper::A4},
        {{{"LANG", "C.UTF-8"}}, PrintPaper::A4},
        {{}, PrintPaper::A4},
        // LC_PAPER says what paper is, over LANG; LC_ALL over both; an empty one counts as unset.
        {{{"LANG", "en_GB.UTF-8"}, {"LC_PAPER", "en_US.UTF-8"}}, PrintPaper::Letter},
        {{{"LANG", "en_US.UTF-8"}, {"LC_PAPER", "de_DE.UTF-8"}}, PrintPaper::A4},
        {{{"LC_ALL", "en_CA.UTF-8"}, {"LC_PAPER", "de_DE.UTF-8"}}, PrintPaper::Letter},
        {{{"LC_ALL", ""}, {"LC_PAPER", "es_MX.UTF-8"}, {"LANG", "de_DE"}}, PrintPaper::Letter},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const auto& [k, v] : c.env) shown += k + "=" + v + " ";
        const cb::EnvLookup env = [&](const char* name) -> const char* {
            auto it = c.env.find(name);
            return it == c.env.end() ? nullptr : it->second.c_str();
        };
        EXPECT_EQ(PrintSheet::PaperFromLocale(env), c.want) << shown;
    }
    EXPECT_EQ(PrintSheet::ParsePaper("A4"), PrintPaper::A4);
    EXPECT_EQ(PrintSheet::ParsePaper("letter"), PrintPaper::Letter);
    EXPECT_EQ(PrintSheet::ParsePaper("legal"), std::nullopt);
}

TEST(PrintPaperRules, ThePictureIsFittedInsideTheMarginsAndCentred) {
    const PrintSheet::Size a4 = PrintSheet::PageSize(PrintPaper::A4);
    const PrintSheet::Size letter = PrintSheet::PageSize(PrintPaper::Letter);
    EXPECT_NEAR(a4.w, 842, 0.5);
    EXPECT_NEAR(a4.h, 595, 0.5);
    EXPECT_DOUBLE_EQ(letter.w, 792);
    EXPECT_DOUBLE_EQ(letter.h, 612);
    const double margin = 10 * 72 / 25.4;
    struct Case {
        PrintSheet::Size page;
        int w, h;
    } cases[] = {{a4, kW, kH}, {letter, kW, kH}, {a4, 1000, 1000}, {letter, 4000, 500}, {a4, 10, 3000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " on " + std::to_string(c.page.w));
        const PrintSheet::Rect r = PrintSheet::Fit(c.page, c.w, c.h);
        EXPECT_NEAR(r.w / r.h, double(c.w) / c.h, 1e-9) << "the aspect ratio is kept";
        EXPECT_GE(r.x, margin - 1e-9);
        EXPECT_GE(r.y, margin - 1e-9);
        EXPECT_NEAR(r.x * 2 + r.w, c.page.w, 1e-9) << "centred across";
        EXPECT_NEAR(r.y * 2 + r.h, c.page.h, 1e-9) << "centred up and down";
        EXPECT_TRUE(std::abs(r.x - margin) < 1e-9 || std::abs(r.y - margin) < 1e-9) << "as large as fits";
    }
}

// ---- the PDF, rendered back ---------------------------------------------------------------------

// The pixel `x` across and `y` down from the top-left corner (textures keep their bottom row first).
cb::Rgba8 at(const cb::Texture& t, int x, int y) { return t.data()[size_t(t.height() - 1 - y) * t.width() + x]; }

// The PDF's page as pdftoppm draws it at `dpi`.
cb::TexturePtr renderBack(const std::vector<uint8_t>& pdf, int dpi) {
    TempDir dir("colorbook-pdf");
    const std::string file = dir.file("page.pdf");
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(pdf.data()), std::streamsize(pdf.size()));
    const PrintJob::Ran ran =
        PrintJob::RunProgram({"pdftoppm", "-png", "-r", std::to_string(dpi), "-singlefile", file, dir.file("page")});
    EXPECT_TRUE(ran.started) << "pdftoppm (poppler-utils, scripts/install-deps.sh) is needed";
    EXPECT_EQ(ran.status, 0) << ran.output;
    auto out = std::make_shared<cb::Texture>(0, 0);
    EXPECT_TRUE(out->loadPng(apptest::readFile(dir.file("page.png"))));
    return out;
}

std::string pdfPageInfo(const std::vector<uint8_t>& pdf) {
    TempDir dir("colorbook-pdf");
    const std::string file = dir.file("page.pdf");
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(pdf.data()), std::streamsize(pdf.size()));
    return PrintJob::RunProgram({"pdfinfo", file}).output;
}

bool near(cb::Rgba8 a, cb::Rgba8 b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// Four quarters of four colours with a black line through the middle: any flip, turn, stretch or
// shift of the picture shows.
const cb::Texture& quarters() {
    static cb::TexturePtr made;
    if (made) return *made;
    made = std::make_shared<cb::Texture>(kW, kH);
    cb::Texture& t = *made;
    const cb::Rgba8 topLeft{220, 30, 30, 255}, topRight{30, 160, 40, 255}, bottomLeft{30, 60, 210, 255},
        bottomRight{240, 200, 20, 255};
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const bool top = y < kH / 2, left = x < kW / 2;
            t.data()[size_t(kH - 1 - y) * kW + x] =
                top ? (left ? topLeft : topRight) : (left ? bottomLeft : bottomRight);
        }
    return t;
}

TEST(PrintPdf, OneLandscapePageWithThePictureFittedAndCentred) {
    const cb::Texture& picture = quarters();
    for (PrintPaper paper : {PrintPaper::A4, PrintPaper::Letter}) {
        const bool a4 = paper == PrintPaper::A4;
        SCOPED_TRACE(a4 ? "A4" : "Letter");
        const std::vector<uint8_t> pdf = PrintSheet::MakePdf(picture, paper, "Quarters");
        const std::string info = pdfPageInfo(pdf);
        EXPECT_NE(info.find("Pages:           1\n"), std::string::npos) << info;
        EXPECT_NE(
            info.find(a4 ? "Page size:       841.89 x 595.276 pts (A4)" : "Page size:       792 x 612 pts (letter)"),
            std::string::npos)
            << info;
        EXPECT_NE(info.find("Title:           Quarters"), std::string::npos) << info;

        constexpr int kDpi = 100;
        const cb::TexturePtr backPtr = renderBack(pdf, kDpi);
        const cb::Texture& back = *backPtr;
        const double px = kDpi / 72.0;
        const PrintSheet::Size page = PrintSheet::PageSize(paper);
        EXPECT_NEAR(back.width(), page.w * px, 1);
        EXPECT_NEAR(back.height(), page.h * px, 1);
        // What is not white paper: the picture's box.
        int x0 = back.width(), y0 = back.height(), x1 = -1, y1 = -1;
        for (int y = 0; y < back.height(); ++y)
            for (int x = 0; x < back.width(); ++x)
                if (!near(at(back, x, y), {255, 255, 255, 255}, 8)) {
                    x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
                }
        const PrintSheet::Rect want = PrintSheet::Fit(page, kW, kH);
        EXPECT_NEAR(x0, want.x * px, 1.5);
        EXPECT_NEAR(y0, want.y * px, 1.5);
        EXPECT_NEAR(x1 + 1, (want.x + want.w) * px, 1.5);
        EXPECT_NEAR(y1 + 1, (want.y + want.h) * px, 1.5);
        EXPECT_GE(x0, 10 / 25.4 * kDpi - 1) << "a margin of 10 mm at least";
        EXPECT_GE(y0, 10 / 25.4 * kDpi - 1);
        // Each quarter where it belongs, the right way up.
        const int qx = (x1 - x0) / 4, qy = (y1 - y0) / 4;
        EXPECT_TRUE(near(at(back, x0 + qx, y0 + qy), quarters().getPixel32(10, kH - 11), 6));
        EXPECT_TRUE(near(at(back, x1 - qx, y0 + qy), {30, 160, 40, 255}, 6));
        EXPECT_TRUE(near(at(back, x0 + qx, y1 - qy), {30, 60, 210, 255}, 6));
        EXPECT_TRUE(near(at(back, x1 - qx, y1 - qy), {240, 200, 20, 255}, 6));
    }
}

// A colouring of the first sketch under its line art.
struct SketchPictures {
    cb::Texture colouring{kW, kH};
    cb::TexturePtr line;
    SketchPictures() {
        cb::Resources::setRoot(CB_TEST_ASSET_DIR);
        line = cb::Resources::readTexture("sketch/0001/b");
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                colouring.data()[size_t(y) * kW + x] =
                    x < kW / 3 ? cb::Rgba8{250, 120, 160, 255}
                               : (y < kH / 2 ? cb::Rgba8{90, 200, 120, 255} : cb::Rgba8{0, 0, 0, 0});
    }
};

// The colouring prints as the export shows it: the page rendered back equals the export's picture
// shrunk to the printed size, within what resampling changes.
TEST(PrintPdf, TheColouringPrintsAsTheExportAndThePageAsItsLineArtAlone) {
    SketchPictures p;
    ASSERT_EQ(p.line->width(), kW);
    constexpr int kDpi = 150;
    const double px = kDpi / 72.0;
    const PrintSheet::Rect r = PrintSheet::Fit(PrintSheet::PageSize(PrintPaper::A4), kW, kH);
    const int rx = int(std::lround(r.x * px)), ry = int(std::lround(r.y * px));
    cb::Texture expected(int(std::lround(r.w * px)), int(std::lround(r.h * px)));
    for (PrintKind kind : {PrintKind::Colouring, PrintKind::Page}) {
        SCOPED_TRACE(kind == PrintKind::Page ? "page" : "colouring");
        cb::TexturePtr composed = PrintSheet::Compose(kind, p.colouring, *p.line);
        if (kind == PrintKind::Colouring) {
            // The export's own picture, from its file.
            cb::Texture exported(0, 0);
            ASSERT_TRUE(exported.loadPng(composed->encodePng()));
            EXPECT_TRUE(exported.pixels().size() ==
                        GalleryExport::ComposeSketch(p.colouring, *p.line)->pixels().size());
            EXPECT_EQ(0, std::memcmp(exported.data(), GalleryExport::ComposeSketch(p.colouring, *p.line)->data(),
                                     exported.pixels().size_bytes()));
        }
        cb::downscaleInto(*composed, expected);
        const cb::TexturePtr backPtr = renderBack(PrintSheet::MakePdf(*composed, PrintPaper::A4, "t"), kDpi);
        const cb::Texture& back = *backPtr;
        long sum = 0, far = 0, coloured = 0, n = 0;
        for (int y = 2; y < expected.height() - 2; ++y)
            for (int x = 2; x < expected.width() - 2; ++x) {
                const cb::Rgba8 e = at(expected, x, y), g = at(back, rx + x, ry + y);
                const int d = std::max({std::abs(e.r - g.r), std::abs(e.g - g.g), std::abs(e.b - g.b)});
                sum += d;
                far += d > 64;
                coloured += std::max({g.r, g.g, g.b}) - std::min({g.r, g.g, g.b}) > 24;
                ++n;
            }
        // Drawn one pixel off, the mean is above 4 and over 2.5% of the pixels are far off.
        EXPECT_LT(double(sum) / n, 3.0) << "mean difference from the export";
        EXPECT_LT(double(far) / n, 0.02) << "pixels far from the export";
        if (kind == PrintKind::Page)
            EXPECT_EQ(coloured, 0) << "the page to colour is the line art alone";
        else
            EXPECT_GT(coloured, n / 2) << "the colouring is on the page";
    }
}

// ---- the desktop's way to the printer -----------------------------------------------------------

// Stand-ins for lpstat and lp in a folder that is the whole PATH; lp writes each of its arguments
// on a line of its own to lp.argv and keeps a copy of the file it was given.
class PrintJobTest : public ::testing::Test {
public:
    TempDir bin_{"colorbook-bin"}, home_{"colorbook-home"}, exports_{"colorbook-exports"};
    // The printer's temporary folders go under a folder whose name a shell would split.
    TempDir tmpRoot_{"colorbook-tmp"};
    fs::path tmp_;
    std::string oldPath_, oldHome_, oldTmp_;
    const char* fileName_ = "MySketch_2025-02-01 09_05_03 page; rm -rf ~.pdf";

    void SetUp() override {
        auto keep = [](const char* name, std::string& into) {
            if (const char* v = std::getenv(name)) into = v;
        };
        keep("PATH", oldPath_);
        keep("HOME", oldHome_);
        keep("TMPDIR", oldTmp_);
        tmp_ = tmpRoot_.path() / "a b;c";
        fs::create_directories(tmp_);
        setenv("PATH", bin_.str().c_str(), 1);
        setenv("HOME", home_.str().c_str(), 1);
        setenv("TMPDIR", tmp_.c_str(), 1);
        cb::Application::setExportFolder(exports_.str());
        cb::DateTime::setNowForTest(kWhen);  // the PDF's date: the same page, the same bytes
    }
    void TearDown() override {
        setenv("PATH", oldPath_.c_str(), 1);
        setenv("HOME", oldHome_.c_str(), 1);
        if (oldTmp_.empty())
            unsetenv("TMPDIR");
        else
            setenv("TMPDIR", oldTmp_.c_str(), 1);
        cb::Application::setExportFolder("");
        cb::DateTime::setNowForTest(std::nullopt);
    }
    void script(const std::string& name, const std::string& body) {
        const std::string path = bin_.file(name);
        std::ofstream(path) << "#!/bin/sh\n" << body;
        ::chmod(path.c_str(), 0755);
    }
    void lpstatSays(const std::string& text) { script("lpstat", "printf '%s\\n' '" + text + "'\n"); }
    void lpAnswers(int status, const std::string& says = "request id is Office-7 (1 file(s))") {
        script("lp", "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + bin_.file("lp.argv") +
                         "'\n"
                         "for a in \"$@\"; do last=\"$a\"; done\n"
                         "/bin/cp \"$last\" '" +
                         bin_.file("printed.pdf") +
                         "'\n"
                         "printf '%s\\n' '" +
                         says +
                         "'\n"
                         "exit " +
                         std::to_string(status) + "\n");
    }
    std::vector<std::string> lpArgs() {
        std::vector<std::string> out;
        std::ifstream in(bin_.file("lp.argv"));
        for (std::string line; std::getline(in, line);) out.push_back(line);
        return out;
    }
    std::vector<std::string> exported() {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(exports_.path())) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
    bool tmpEmpty() { return fs::is_empty(tmp_); }
    PrintOutcome run() { return PrintJob::Run(quarters(), PrintPaper::A4, fileName_); }
};

TEST_F(PrintJobTest, TheDefaultPrinterGetsThePdfAsOneArgumentWhateverItsName) {
    lpstatSays("system default destination: Office");
    lpAnswers(0);
    const PrintOutcome o = run();
    EXPECT_EQ(o.eKind, PrintOutcome::Kind::Printed) << o.why;
    EXPECT_EQ(o.printer, "Office");
    const std::vector<std::string> args = lpArgs();
    ASSERT_EQ(args.size(), 3u);
    EXPECT_EQ(args[0], "-t");
    EXPECT_EQ(args[1], "MySketch_2025-02-01 09_05_03 page; rm -rf ~");
    EXPECT_EQ(fs::path(args[2]).filename(), fileName_) << "the name with its spaces and ';' is one argument";
    EXPECT_EQ(fs::path(args[2]).parent_path().parent_path(), tmp_);
    // lp was given the whole PDF; its folder is gone after, and nothing went beside the exports.
    const std::vector<uint8_t> printed = apptest::readFile(bin_.file("printed.pdf"));
    EXPECT_EQ(printed, PrintSheet::MakePdf(quarters(), PrintPaper::A4, args[1]));
    EXPECT_TRUE(tmpEmpty());
    EXPECT_TRUE(exported().empty());
}

TEST_F(PrintJobTest, WithoutAPrinterOrWhenItRefusesThePdfIsSavedBesideTheExports) {
    struct Case {
        const char* what;
        std::function<void(PrintJobTest&)> arrange;
        bool printerFailed;
        bool lpRan;
    } cases[] = {
        {"no default printer", [](PrintJobTest& t) { t.lpstatSays("no system default destination"), t.lpAnswers(0); },
         false, false},
        {"no lpstat, no lpoptions", [](PrintJobTest& t) { t.lpAnswers(0); }, false, false},
        {"lp refuses",
         [](PrintJobTest& t) {
             t.lpstatSays("system default destination: Office");
             t.lpAnswers(1, "lp: The printer or class does not exist.");
         },
         true, true},
        {"no lp", [](PrintJobTest& t) { t.lpstatSays("system default destination: Office"); }, true, false},
    };
    const char* names[] = {
        "MySketch_2025-02-01 09_05_03 page; rm -rf ~.pdf", "MySketch_2025-02-01 09_05_03 page; rm -rf ~ (2).pdf",
        "MySketch_2025-02-01 09_05_03 page; rm -rf ~ (3).pdf", "MySketch_2025-02-01 09_05_03 page; rm -rf ~ (4).pdf"};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* s : {"lp", "lpstat", "lp.argv"}) fs::remove(bin_.file(s));
        c.arrange(*this);
        const PrintOutcome o = run();
        EXPECT_EQ(o.eKind, PrintOutcome::Kind::Saved) << o.why;
        EXPECT_EQ(o.printerFailed, c.printerFailed);
        EXPECT_EQ(fs::exists(bin_.file("lp.argv")), c.lpRan);
        // A taken name gives the next free one, as the exports do.
        EXPECT_EQ(o.path, exports_.file(names[n]));
        const std::vector<uint8_t> saved = apptest::readFile(o.path);
        EXPECT_EQ(saved,
                  PrintSheet::MakePdf(quarters(), PrintPaper::A4, "MySketch_2025-02-01 09_05_03 page; rm -rf ~"));
        EXPECT_TRUE(tmpEmpty());
        ++n;
        EXPECT_EQ(exported().size(), size_t(n)) << "nothing else is left in the export folder";
    }
    EXPECT_NE(run().why.find("lp is not installed"), std::string::npos);
}

// Without lpstat, the default of CUPS's lpoptions files (the person's own first) is the printer.
TEST_F(PrintJobTest, LpoptionsNameTheDefaultWhereThereIsNoLpstat) {
    EXPECT_EQ(PrintJob::DefaultInLpoptions("Dest Other\nDefault Kitchen/duplex sides=two-sided-long-edge\n"),
              "Kitchen");
    EXPECT_EQ(PrintJob::DefaultInLpoptions("Dest Kitchen media=a4\n"), std::nullopt);
    fs::create_directories(home_.path() / ".cups");
    std::ofstream(home_.path() / ".cups" / "lpoptions") << "Default Kitchen/duplex sides=two-sided-long-edge\n";
    lpAnswers(0);
    const PrintOutcome o = run();
    EXPECT_EQ(o.eKind, PrintOutcome::Kind::Printed) << o.why;
    EXPECT_EQ(o.printer, "Kitchen");
    EXPECT_EQ(lpArgs().size(), 3u);
}

// A folder that cannot be written: the outcome says so, and nothing is half-written anywhere.
TEST_F(PrintJobTest, AnUnwritableExportFolderFailsCleanly) {
    lpstatSays("no system default destination");
    // A file where the export folder should be.
    const std::string blocked = exports_.file("taken");
    std::ofstream(blocked) << "x";
    cb::Application::setExportFolder(blocked + "/Colorbook");
    PrintOutcome o = run();
    EXPECT_EQ(o.eKind, PrintOutcome::Kind::Failed);
    EXPECT_NE(o.why.find("saving the PDF failed"), std::string::npos) << o.why;
    EXPECT_EQ(exported(), std::vector<std::string>{"taken"});

    // The write failing at its last step leaves no temporary file.
    cb::Application::setExportFolder(exports_.str());
    store::AtomicFile::failNextForTest(store::AtomicFile::Step::Rename, EROFS);
    o = run();
    EXPECT_EQ(o.eKind, PrintOutcome::Kind::Failed);
    EXPECT_EQ(exported(), std::vector<std::string>{"taken"});
}

// ---- the detail view's print choice -------------------------------------------------------------

class PrintChoice : public apptest::AppFixture {
protected:
    TempDir bin_{"colorbook-bin"};
    std::string oldPath_;
    void SetUp() override {
        if (const char* p = std::getenv("PATH")) oldPath_ = p;
        // No printer: a stand-in lpstat says so.
        const std::string lpstat = bin_.file("lpstat");
        std::ofstream(lpstat) << "#!/bin/sh\necho 'no system default destination'\n";
        ::chmod(lpstat.c_str(), 0755);
        setenv("PATH", bin_.str().c_str(), 1);
        AppFixture::SetUp();
    }
    void TearDown() override {
        AppFixture::TearDown();
        setenv("PATH", oldPath_.c_str(), 1);
    }
    DetailPrintCtr& print() { return ctr<DetailPrintCtr>("SelectSketch"); }
    // Frames until the worker's outcome is shown.
    void untilPrinted() {
        for (int i = 0; i < 6000 && print().Busy(); ++i) {
            step();
            if (print().Busy()) usleep(2000);
        }
        ASSERT_FALSE(print().Busy());
    }
};

TEST_F(PrintChoice, ThePrintButtonOffersTheTwoPagesAndSavesThePdfWithoutAPrinter) {
    cb::DateTime::setNowForTest(kWhen);
    startToGrid();
    tap("Slot0");
    tap("DetailPrint");
    ASSERT_TRUE(isActive("SelectPrintBox"));
    EXPECT_TRUE(isActive("PrintPage") && isActive("PrintColouring") && isActive("PrintClose"));
    // The previews are the detail view's own pictures.
    EXPECT_EQ(print().ImgColouringPaper->sprite(), select().ImgSelect_Sketch->sprite());
    EXPECT_EQ(print().ImgPagePreview->sprite(), select().ImgSelect_Line->sprite());
    // Back closes the choice first, then the view; so do the close button and the veil.
    back();
    EXPECT_FALSE(isActive("SelectPrintBox"));
    EXPECT_TRUE(isActive("DetailPrint"));
    EXPECT_EQ(print().ImgPagePreview->sprite(), nullptr) << "the previews let the pictures go";
    for (const char* closer : {"PrintClose", "PrintVeil"}) {
        tap("DetailPrint");
        step(20);
        tap(closer);
        EXPECT_FALSE(isActive("SelectPrintBox")) << closer;
    }

    tap("DetailPrint");
    step(20);
    tap("PrintPage");
    EXPECT_FALSE(isActive("SelectPrintBox"));
    EXPECT_EQ(balloonText(), "Getting the page ready to print…");
    untilPrinted();
    const fs::path folder = (work() / "SaveSketch").lexically_normal();
    EXPECT_EQ(balloonText(), "No printer is set up: the page is saved in the folder " + folder.string() +
                                 " as\nMySketch_2025-02-01 09_05_03 page.pdf");
    EXPECT_TRUE(fs::is_regular_file(folder / "MySketch_2025-02-01 09_05_03 page.pdf"));

    // Going home at once while the colouring is on its way: its message still comes.
    cb::Application::setSystemLanguage(cb::SystemLanguage::Korean);
    tap("DetailPrint");
    step(20);
    tap("PrintColouring");
    tap("DetailHome");
    EXPECT_FALSE(print().Busy());
    EXPECT_EQ(balloonText(), "연결된 프린터가 없어서 " + folder.string() +
                                 " 폴더에 PDF로 저장했어요:\nMySketch_2025-02-01 09_05_03 colouring.pdf");
}

}  // namespace
