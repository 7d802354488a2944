/*
 * Drives the DICOM open path end to end through the loader factory, with scripted answers in place
 * of the user. Each open installs a scripted prompter for the scan question, a dialog runner for
 * the review dialog and a log owner that records every busy-box text, then calls LoadModelFile and
 * keeps the log's lines. The fixture writes a small three-image series, and each test checks what
 * the user was asked, what the dialog showed and what volume came out. Other cases build their own
 * files: cut short, removed, unnumbered, not DICOM, or real toolkit samples. Two more cases make
 * steps throw.
 */
#include <algorithm>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DicomTestImages.h"
#include "data/AppSettings.h"
#include "data/DialogRunner.h"
#include "data/DicomLoader.h"
#include "data/LoaderFactory.h"
#include "data/MessageLog.h"
#include "data/Volume.h"
#include "platform/Prompter.h"
#include "support/RecordingLogOwner.h"
#include "support/ScriptedDialogRunner.h"
#include "support/ScriptedPrompter.h"
#include "support/TempDir.h"

namespace {
// The scan question is compared verbatim, so any change to the prompt's wording must be made here
// too.
const char* kQuestion = "Do you wish to scan for matching DICOM files in the same folder?\n\n"
                        "If you click No, only the selected file will be loaded";

// Scripted review dialog that also looks at the preview while it is shown.
class CPreviewRunner : public CScriptedDialogRunner {
public:
    // Records the preview's size, or "none" when there is no preview image, at the moment the
    // dialog runs, then answers as the scripted base does.
    bool RunDcmDialog(CDcmDialogValues& values) override
    {
        const DicomImage* p = values.m_pPreviewImage;
        previews.push_back(p ? std::to_string(p->getWidth()) + "x" + std::to_string(p->getHeight()) : "none");
        return CScriptedDialogRunner::RunDcmDialog(values);
    }
    std::vector<std::string> previews;
};

// One factory call with the scan answer and review answer given; the log
// owner records the busy box.
struct Opened {
    // Null when the open failed.
    std::unique_ptr<CModelSeries> series;
    CScriptedPrompter prompter;
    CPreviewRunner dialogs;
    CRecordingLogOwner owner;
    std::vector<std::string> lines; // of the message log

    // Uses the struct's own recording owner; the default constructor exists so that Open can be
    // given another owner instead.
    Opened(const std::string& path, const std::string& ext, bool yes, std::vector<CScriptedDialogRunner::DcmAnswer> review)
    {
        Open(path, ext, yes, std::move(review), owner);
    }
    Opened() = default;
    // The order matters: answers and runner go in before the load, and the log's lines are copied
    // out before the log is deleted, so they outlive it. The runner is cleared again so later
    // opens do not reach this object.
    void Open(const std::string& path, const std::string& ext, bool yes,
              std::vector<CScriptedDialogRunner::DcmAnswer> review, ILogOwner& logOwner)
    {
        // The single scripted answer is the reply to the scan question.
        prompter.answers = {yes ? IDYES : IDNO};
        dialogs.dcmAnswers = std::move(review);
        CPrompterScope scope(&prompter);
        SetDialogRunner(&dialogs);
        CMessageLog* log = CMessageLog::GetInstance(&logOwner);
        series = LoadModelFile(path, ext);
        lines = log->m_lines;
        delete log;
        SetDialogRunner(nullptr);
    }
    // Null unless the open gave exactly one model and that model is a CDicomVolume.
    CDicomVolume* Volume() const
    {
        return series && series->size() == 1 ? dynamic_cast<CDicomVolume*>((*series)[0].get()) : nullptr;
    }
    // True only if some busy-box text equals `text` exactly.
    bool Shown(const std::string& text) const
    {
        for (const std::string& t : owner.ShownTexts())
            if (t == text)
                return true;
        return false;
    }
};

// Three 12-column by 16-row images with 12 stored bits, instances 1 to 3, with pixel bases 100,
// 200 and 300. `path` is the middle file, so a folder scan has to find files named on both sides
// of it.
class DicomBranchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int i = 1; i <= 3; ++i) {
            ImageSpec s;
            s.instance = i;
            s.rows = 16;
            s.columns = 12;
            s.stored = 12;
            s.base = 100 * i;
            s.slope = 1;
            s.pixelSpacing = "0.5\\0.7";
            s.thickness = "2";
            WriteImage(dir.File(FormatName(i)), s);
        }
        path = dir.File(FormatName(2));
    }
    // A Yes answer is stored in the settings singleton, as the first test checks, so it is reset
    // to keep later tests from inheriting it.
    void TearDown() override { CAppSettings::GetInstance()->m_bScanDicomFolder = false; }
    TempDir dir;
    std::string path;
};
} // namespace

TEST_F(DicomBranchTest, ScanAnswerChoosesFolderOrFile)
{
    struct Case {
        bool yes;
        int slices;
    };
    // Yes scans the folder and finds all 3 files; No loads only the selected one.
    for (Case c : {Case{true, 3}, Case{false, 1}}) {
        SCOPED_TRACE(c.yes ? "Yes" : "No");
        Opened o(path, "dcm", c.yes, {});
        ASSERT_EQ(o.prompter.asked.size(), 1u);
        EXPECT_EQ(o.prompter.asked[0].text, kQuestion);
        EXPECT_EQ(o.prompter.asked[0].style, unsigned(MB_YESNO | MB_ICONQUESTION));
        EXPECT_EQ(CAppSettings::GetInstance()->m_bScanDicomFolder, c.yes);
        EXPECT_EQ(o.Shown("Scanning for DICOM images ..."), c.yes);

        ASSERT_EQ(o.dialogs.dcmShown.size(), 1u);
        const CDcmDialogValues& shown = o.dialogs.dcmShown[0];
        EXPECT_EQ(shown.m_strMessage, "Found " + std::to_string(c.slices) +
                                          " files at 12 x 16 with 12 bits per voxel\n\nEnter changes below:");
        EXPECT_EQ(shown.m_nNewX, 12);
        EXPECT_EQ(shown.m_nNewY, 16);
        // The second value of "0.5\\0.7" becomes the X scale (0.7) and the first becomes the Y
        // scale (0.5).
        EXPECT_FLOAT_EQ(shown.m_fScaleX, 0.7f);
        EXPECT_FLOAT_EQ(shown.m_fScaleY, 0.5f);
        EXPECT_FLOAT_EQ(shown.m_fScaleZ, 2.0f);
        // The preview is 128x128 even though the image is 12 by 16.
        EXPECT_EQ(o.dialogs.previews, std::vector<std::string>{"128x128"});

        // Closed without OK: loaded with the probed values; 12 bits load as 16.
        CDicomVolume* v = o.Volume();
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->m_nDimX, 12);
        EXPECT_EQ(v->m_nDimY, 16);
        EXPECT_EQ(v->m_nDimZ, c.slices);
        EXPECT_EQ(v->m_nBits, 16);
        EXPECT_FLOAT_EQ(v->m_fScaleX, 0.7f);
        EXPECT_TRUE(o.Shown("Loading data ... please wait"));
    }
}

TEST_F(DicomBranchTest, ReviewedValuesAreAppliedOnOk)
{
    // Halving both sizes doubles the voxel spacing. X goes from 12 to 6, so 0.7 * 12 / 6 = 1.4,
    // and Y goes from 16 to 8, so 0.5 * 16 / 8 = 1.0. The Z scale of 3.0 is kept as given.
    CScriptedDialogRunner::DcmAnswer ok{true, true, {}};
    ok.values.m_nNewX = 6;
    ok.values.m_nNewY = 8;
    ok.values.m_fScaleX = 0.7f;
    ok.values.m_fScaleY = 0.5f;
    ok.values.m_fScaleZ = 3.0f;
    ok.values.m_nWindowLevel = 150;
    ok.values.m_nWindowWidth = 90;
    Opened o(path, "dcm", true, {ok});
    CDicomVolume* v = o.Volume();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->m_nDimX, 6);
    EXPECT_EQ(v->m_nDimY, 8);
    EXPECT_EQ(v->m_nBits, 16) << "the dialog passes the depth of the 8-or-16 rule";
    EXPECT_FLOAT_EQ(v->m_fScaleX, 1.4f);
    EXPECT_FLOAT_EQ(v->m_fScaleY, 1.0f);
    EXPECT_FLOAT_EQ(v->m_fScaleZ, 3.0f);
}

TEST_F(DicomBranchTest, UnreadableSlicesAreToldOnceAfterTheLoad)
{
    // Files cut short inside their pixels still join the series by their
    // headers; their slices stay black, and the user hears of it once.
    struct Case {
        std::vector<int> cut;
        std::string message;
    };
    // With one unreadable slice the message is singular and names the file; with more it is plural
    // and names only the first.
    const Case cases[] = {
        {{}, ""},
        {{3}, "1 slice could not be read and is left black!\n\nUnreadable file: im3.dcm"},
        {{1, 3}, "2 slices could not be read and are left black!\n\nFirst unreadable file: im1.dcm"},
    };
    // Every cut file is trimmed to the uncut size of im1 minus 100 bytes, which falls inside the
    // pixels.
    const std::string whole = TempDir::Read(dir.File(FormatName(1)));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // Each case gets a fresh folder, so files cut in one case never reach the next.
        TempDir folder;
        for (int i = 1; i <= 3; ++i) {
            std::filesystem::copy_file(dir.File(FormatName(i)), folder.File(FormatName(i)));
            if (std::find(c.cut.begin(), c.cut.end(), i) != c.cut.end())
                folder.Write(FormatName(i), TempDir::Read(folder.File(FormatName(i))).substr(0, whole.size() - 100));
        }
        Opened o(folder.File(FormatName(2)), "dcm", true, {});
        CDicomVolume* v = o.Volume();
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->m_nDimZ, 3);
        std::vector<std::string> expectedLines;
        // One log line is expected per cut file, in the order of the case's list.
        for (int i : c.cut)
            expectedLines.push_back("Slice " + std::to_string(i) + " of 3 could not be read: " + FormatName(i));
        EXPECT_EQ(o.lines, expectedLines);
        // With nothing cut, the scan question is the only thing the user is asked.
        if (c.message.empty()) {
            EXPECT_EQ(o.prompter.asked.size(), 1u) << "only the scan question";
            continue;
        }
        ASSERT_EQ(o.prompter.asked.size(), 2u);
        EXPECT_EQ(o.prompter.asked[1].text, c.message);
        EXPECT_EQ(o.prompter.asked[1].style, unsigned(MB_OK | MB_ICONEXCLAMATION));
    }
}

TEST_F(DicomBranchTest, SlicesNoFileFillsAreToldAndKeepTheirPlaceInZ)
{
    // A 1 mm series, instances 20 to 59 (or 1 to 60) located 1 mm apart.
    // Members removed, cut to 200 bytes (the scan cannot read them) or
    // without an Instance Number leave their slices black: z stays 1 mm, and
    // the same message and log lines as for files cut inside their pixels
    // tell which slices no file fills. The review counts the files found.
    struct Case {
        const char* what;
        int first, last;
        std::vector<int> removed, headerCut, unnumbered, pixelsCut; // by instance number
        int files;
        std::vector<std::string> lines;
        std::string message;
    };
    // A slice number is instance minus first plus 1. Instance 30 of 20..59 is slice 11 of 40, 45
    // is slice 26 and 25 is slice 6. The file counts are what remains on disk: 39 with one
    // removed, 38 with two removed. The pixel-cut im25 still counts as found.
    const Case cases[] = {
        {"one removed", 20, 59, {30}, {}, {}, {}, 39,
         {"Slice 11 of 40 could not be read: no file has instance number 30"},
         "1 slice could not be read and is left black!\n\nSlice without a file: 11 of 40"},
        {"one cut to 200 bytes", 20, 59, {}, {30}, {}, {}, 39,
         {"Slice 11 of 40 could not be read: no file has instance number 30"},
         "1 slice could not be read and is left black!\n\nSlice without a file: 11 of 40"},
        {"one without an instance number", 1, 60, {}, {}, {11}, {}, 59,
         {"Slice 11 of 60 could not be read: no file has instance number 11"},
         "1 slice could not be read and is left black!\n\nSlice without a file: 11 of 60"},
        {"two removed and one unreadable", 20, 59, {30, 45}, {}, {}, {25}, 38,
         {"Slice 6 of 40 could not be read: im25.dcm",
          "Slice 11 of 40 could not be read: no file has instance number 30",
          "Slice 26 of 40 could not be read: no file has instance number 45"},
         "3 slices could not be read and are left black!\n\nUnreadable file: im25.dcm\n"
         "First slice without a file: 11 of 40"},
    };
    // True when `i` is in `list`.
    const auto in = [](const std::vector<int>& list, int i) {
        return std::find(list.begin(), list.end(), i) != list.end();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir folder;
        for (int i = c.first; i <= c.last; ++i) {
            if (in(c.removed, i))
                continue;
            ImageSpec s;
            // An unnumbered member is written without the Instance Number.
            s.instance = in(c.unnumbered, i) ? std::nullopt : std::optional<int>(i);
            // Locations 1 mm apart against a 1.25 mm thickness. The expected Z scale of 1.0 shows
            // the spacing comes from the locations.
            s.location = std::to_string(i) + ".0";
            s.thickness = "1.25";
            s.base = 100 + i;
            const std::string name = FormatName(i);
            WriteImage(folder.File(name), s);
            const std::string bytes = TempDir::Read(folder.File(name));
            // 200 bytes keeps too little for the scan to read the file, while dropping the last 50
            // bytes damages only the pixels.
            if (in(c.headerCut, i))
                folder.Write(name, bytes.substr(0, 200));
            if (in(c.pixelsCut, i))
                folder.Write(name, bytes.substr(0, bytes.size() - 50));
        }
        const int slices = c.last - c.first + 1;
        // Opens the first instance's file, which stays whole and numbered in every case.
        Opened o(folder.File(FormatName(c.first)), "dcm", true, {});
        ASSERT_EQ(o.dialogs.dcmShown.size(), 1u);
        // The image settings left unset here give 8 by 8 at 16 bits, as this message expects.
        const std::string found = "Found " + std::to_string(c.files) + " files at 8 x 8 with 16 bits per voxel";
        EXPECT_EQ(o.dialogs.dcmShown[0].m_strMessage, found + "\n\nEnter changes below:");
        EXPECT_FLOAT_EQ(o.dialogs.dcmShown[0].m_fScaleZ, 1.0f);
        CDicomVolume* v = o.Volume();
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->m_nDimZ, slices);
        EXPECT_FLOAT_EQ(v->m_fScaleZ, 1.0f);
        EXPECT_EQ(o.lines, c.lines);
        ASSERT_EQ(o.prompter.asked.size(), 2u) << "the scan question, then one message";
        EXPECT_EQ(o.prompter.asked[1].text, c.message);
        EXPECT_EQ(o.prompter.asked[1].style, unsigned(MB_OK | MB_ICONEXCLAMATION));
    }
}

TEST_F(DicomBranchTest, WhatIsNotDicomEndsWithoutDialog)
{
    // A raw file whose dialog is cancelled never comes here: the open ends
    // at the cancel.
    dir.Write("plain.jpg", std::string(400, 'x'));
    struct Case {
        std::string file, ext;
    };
    // Text renamed as a JPEG, the same file with no extension, and a file that does not exist.
    const Case cases[] = {
        {dir.File("plain.jpg"), "jpg"},
        {dir.File("plain.jpg"), ""},
        {dir.File("missing.dcm"), "dcm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file + " ." + c.ext);
        Opened o(c.file, c.ext, true, {});
        EXPECT_EQ(o.series, nullptr);
        // The scan question is still asked once before the file turns out not to be DICOM.
        ASSERT_EQ(o.prompter.asked.size(), 1u);
        EXPECT_EQ(o.prompter.asked[0].text, kQuestion);
        EXPECT_TRUE(o.dialogs.dcmShown.empty());
        ASSERT_FALSE(o.owner.statuses.empty());
        // The busy box's last status is a show, not a hide.
        EXPECT_TRUE(o.owner.statuses.back().show) << "the busy box stays for the view to close";
    }
}

// Two 8-bit images. Opening with No loads only b1.dcm, and it stays 8 bits at 1 byte per voxel
// both when the review is closed and when OK is given.
TEST_F(DicomBranchTest, EightBitSeriesLoadsAsEightBit)
{
    for (int i = 1; i <= 2; ++i) {
        ImageSpec s;
        s.instance = i;
        s.bits = 8;
        s.base = 10 * i;
        s.slope = 1;
        WriteImage(dir.File("b" + std::to_string(i) + ".dcm"), s);
    }
    CScriptedDialogRunner::DcmAnswer ok{true, false, {}};
    for (bool reviewed : {false, true}) {
        SCOPED_TRACE(reviewed ? "OK" : "closed");
        Opened o(dir.File("b1.dcm"), "dcm", false,
                 reviewed ? std::vector<CScriptedDialogRunner::DcmAnswer>{ok}
                          : std::vector<CScriptedDialogRunner::DcmAnswer>{});
        CDicomVolume* v = o.Volume();
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->m_nBits, 8);
        EXPECT_EQ(v->m_nBytesPerVoxel, 1);
    }
}

namespace {
// Throws once the busy box is asked to show `at`.
class CThrowingLogOwner : public CRecordingLogOwner {
public:
    // `at` must equal the busy-box text exactly for the throw to happen.
    explicit CThrowingLogOwner(std::string at) : m_at(std::move(at)) {}
    // The status is recorded first, and `thrown` set, before throwing, so the test can tell the
    // step was reached. A null text never matches.
    void ShowStatus(const char* text, bool show) override
    {
        CRecordingLogOwner::ShowStatus(text, show);
        if (show && text && m_at == text) {
            thrown = true;
            throw std::runtime_error("busy box failed");
        }
    }
    bool thrown = false;

private:
    std::string m_at;
};

class CThrowingDialogRunner : public CScriptedDialogRunner {
public:
    // Makes the review dialog itself fail, apart from any busy-box step.
    bool RunDcmDialog(CDcmDialogValues&) override { throw std::bad_alloc(); }
};
} // namespace

TEST_F(DicomBranchTest, ThrowAnywhereInTheBranchIsAFailedOpen)
{
    // Each step of the branch in turn fails by throwing: the open ends with
    // no series, and nothing escapes to the caller. Only a failed disk cache
    // still gives the volume, kept in memory.
    struct Step {
        const char* text;
        bool loads;
    };
    // The steps in the order the branch shows them. "im2.dcm" and "slice 2 of 3" come from the
    // fixture's middle file and its three-file series.
    const Step steps[] = {
        {"Scanning for DICOM images ...", false},
        {"Finding study, series & acquisition ...", false},
        {"Analysing im2.dcm ...", false},
        {"Loading data ... please wait", false},
        {"Loading slice 2 of 3 ...", false},
        {"Building histogram ...", false},
        {"Extracting planar views ...", false},
        {"Building disk cache ...", true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.text);
        CThrowingLogOwner thrower(step.text);
        // Default-constructed so that Open can be given the throwing owner.
        Opened o;
        EXPECT_NO_THROW(o.Open(path, "dcm", true, {}, thrower));
        EXPECT_TRUE(thrower.thrown) << "the step was not reached";
        EXPECT_EQ(o.series != nullptr, step.loads);
    }

    // The same promise holds when the dialog throws: no exception reaches the caller and no series
    // comes back.
    CThrowingDialogRunner dialogs;
    CScriptedPrompter prompter;
    prompter.answers = {IDYES};
    CPrompterScope scope(&prompter);
    SetDialogRunner(&dialogs);
    std::unique_ptr<CModelSeries> series;
    EXPECT_NO_THROW(series = LoadModelFile(path, "dcm"));
    SetDialogRunner(nullptr);
    EXPECT_EQ(series, nullptr);
}

TEST_F(DicomBranchTest, EveryToolkitTestFileOpensOrIsRefused)
{
    // The factory's whole path (probe, preview, review, load) on every real
    // test file, each one alone; then once per folder with the folder
    // scanned and the automatic window, which reads every file of the folder.
    const std::string root = "/usr/lib/python3/dist-packages/pydicom/data/test_files/";
    std::vector<std::string> paths;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root))
        if (e.is_regular_file())
            paths.push_back(e.path().string());
    std::sort(paths.begin(), paths.end());
    // Fewer than 100 files means the sample folder is missing or incomplete.
    ASSERT_GT(paths.size(), 100u);

    // The paths are sorted and emplace never overwrites, so each folder keeps its first file in
    // sorted order that loads.
    std::map<std::string, std::string> firstLoaded; // folder -> a file that loads
    int loaded = 0;
    for (const std::string& p : paths) {
        SCOPED_TRACE(p);
        // No to the scan, and the review closed without OK, so each file loads by itself.
        Opened o(p, "dcm", false, {});
        if (!o.series)
            continue; // the view shows "Unknown file format!"
        CDicomVolume* v = o.Volume();
        ASSERT_NE(v, nullptr);
        // A lone file gives exactly one slice.
        EXPECT_EQ(v->m_nDimZ, 1);
        EXPECT_GT(v->m_nDimX, 0);
        EXPECT_GT(v->m_nDimY, 0);
        EXPECT_EQ(o.dialogs.previews.size(), 1u);
        // The folder key ends in '/', as the CT5N lookup below expects.
        firstLoaded.emplace(CDicomLoader::GetFolder(p), p);
        ++loaded;
    }
    EXPECT_GT(loaded, 40);
    EXPECT_TRUE(firstLoaded.count(root + "dicomdirtests/98892001/CT5N/"));

    // OK with the automatic window on, which reads every file of the folder.
    CScriptedDialogRunner::DcmAnswer automatic{true, true, {}};
    automatic.values.m_bAuto = 1;
    for (const auto& [folder, p] : firstLoaded) {
        SCOPED_TRACE(p + " with its folder");
        // Yes scans the whole folder this time, so the series can have more than one slice.
        Opened o(p, "dcm", true, {automatic});
        CDicomVolume* v = o.Volume();
        ASSERT_NE(v, nullptr);
        EXPECT_GE(v->m_nDimZ, 1);
    }
}
