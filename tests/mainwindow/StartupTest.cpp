// The program's start-up and shut-down in this process, offscreen.
#include "app/Application.h"
#include "app/LevelPipeline.h"
#include "app/MainForm.h"
#include "app/OutputEngine.h"
#include "app/PatchLoader.h"
#include "app/PlayState.h"
#include "app/StartupState.h"
#include "app/BinaryStream.h"
#include "app/ShowModel.h"
#include "fixtures/SetupFile.h"
#include "live/TProgramForm.h"
#include "visualiser/TVisuf.h"
#include "ui_MainForm.h"
#include "ui_ProgramForm.h"
#include "ui_Visuf.h"

#include "platform/Files.h"
#include "platform/Messages.h"
#include "platform/MsgBox.h"
#include "platform/Settings.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include "common/ProgramFolder.h"
#include "common/SmallDisk.h"
#include "common/TestFiles.h"

namespace fs = std::filesystem;

namespace {
std::vector<std::string> trace;
void Record(const char *step) { trace.emplace_back(step); }

using testfiles::Read;

int IndexOf(const std::string &step)
{
    for (std::size_t i = 0; i < trace.size(); ++i)
        if (trace[i] == step)
            return static_cast<int>(i);
    return -1;
}

class StartupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = testfiles::FreshFolder("brtv-start");
        log = testfiles::UseProgramFolder(root);
        ShowModified = 0;
        EngineBusy = 0;
        trace.clear();
        LifecycleTrace = Record;
    }
    void TearDown() override
    {
        if (MainForm)
            DestroyProgramWindows();
        LifecycleTrace = nullptr;
        FileWriter() = platform::WriteFileAtomically;
        unsetenv("BRTV_BOX_LOG");
        platform::ResetAnswers();
        platform::SetProgramFolder("");
        fs::remove_all(root);
    }
    // Without `exact`, "Yes" goes first: there is no interface library in the program
    // folder, so the demo-mode question comes before the start dialog.
    bool Start(std::vector<std::string> answers = {"1"}, bool exact = false, std::vector<std::string> args = {})
    {
        if (!exact)
            answers.insert(answers.begin(), "Yes");
        platform::QueueAnswers(answers);
        args.insert(args.begin(), "brantoval");
        std::vector<char *> argv;
        for (std::string &a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        return CreateProgramWindows(static_cast<int>(args.size()), argv.data());
    }
    fs::path root;
    std::string log;
};
} // namespace

TEST_F(StartupTest, WindowsAreCreatedInOrderAfterFormCreate)
{
    ASSERT_TRUE(Start());
    const char *order[] = {"FormCreate", "LoadHotKeys", "TAudSynch", "TPhisMast", "TProgramForm", "TSequencesList", "TMusicPlayer",
                           "TMultiSeq", "TCueListF", "TMasterGroups", "TDebugForm"};
    int last = -1;
    for (const char *step : order) {
        int i = IndexOf(step);
        EXPECT_GT(i, last) << step;
        last = i;
    }
    EXPECT_TRUE(OutputTimerRunning());
    EXPECT_EQ(ApplicationTitle(), QStringLiteral("Brantoval-1024"));
    EXPECT_NE(MessageWindow, 0u);
    StartupActionsPending = 1;
    MainForm->FormActivate();
    EXPECT_EQ(StartupActionsPending, 0);

    // The first start makes the stage-plan bitmap and the settings keys.
    fs::path plan = root / "bin" / "PlanImg.bmp";
    ASSERT_TRUE(fs::exists(plan));
    EXPECT_EQ(fs::file_size(plan), 720054u);
    QImage img(QString::fromStdString(plan.string()));
    EXPECT_EQ(img.size(), QSize(480, 500));
    platform::Settings reg;
    EXPECT_TRUE(reg.ValueExists(MainWindowKey, "Size"));
    EXPECT_EQ(reg.ReadInteger(MainWindowKey, "Size"), 0);
    EXPECT_EQ(reg.ReadInteger(MainWindowKey, "TemplatePosition"), MainForm->MasterPanelWidth());
    for (int i = 1; i <= 5; ++i)
        EXPECT_TRUE(reg.ValueExists(HistoryKey, "File" + std::to_string(i)));
    EXPECT_FALSE(MainForm->ui->File1->isVisible());

    DestroyProgramWindows();
    EXPECT_FALSE(OutputTimerRunning());
    EXPECT_EQ(trace.back(), "TimerStopped");
}

TEST_F(StartupTest, StartModeSelectsAndPlaysTheSequenceOnce)
{
    ASSERT_TRUE(Start());
    ASSERT_GE(SequenceCount, 1);   // a new show has its first sequence
    StartMode = 0;
    StartIndex = 0;
    AutoPlay = 1;
    StartupActionsPending = 1;
    MainForm->FormActivate();
    EXPECT_EQ(CurSequence, 0);
    EXPECT_EQ(Playing.load(), 1);
    EXPECT_EQ(StartupActionsPending, 0);
    // Only the first activation applies it.
    MainForm->StopClick();
    MainForm->FormActivate();
    EXPECT_EQ(Playing.load(), 0);
    ResetStartMode();
}

TEST_F(StartupTest, CorruptPlanBitmapIsLeftAloneAndStartGoesOn)
{
    { std::ofstream(root / "bin" / "planimg.BMP") << "not a bitmap"; }
    ASSERT_TRUE(Start());
    EXPECT_EQ(MainForm->PlanBitmap().size(), QSize(480, 500));
    EXPECT_EQ(Read(root / "bin" / "planimg.BMP"), "not a bitmap");
    EXPECT_FALSE(fs::exists(root / "bin" / "PlanImg.bmp"));
}

TEST_F(StartupTest, RecentFilesAndLayoutComeBackFromTheSettings)
{
    {
        platform::Settings reg;
        reg.WriteInteger(MainWindowKey, "Size", 0);
        reg.WriteInteger(MainWindowKey, "TemplatePosition", 300);
        reg.WriteInteger(MainWindowKey, "Transport", 1);
        reg.WriteString(HistoryKey, "File2", "/shows/b.d1k");
        reg.Flush();
    }
    ASSERT_TRUE(Start());
    EXPECT_FALSE(MainForm->ui->File1->isVisible());
    EXPECT_TRUE(MainForm->ui->File2->isVisible());
    EXPECT_EQ(MainForm->ui->File2->text(), QStringLiteral("/shows/b.d1k"));
    EXPECT_FALSE(MainForm->ui->File3->isVisible());
    EXPECT_EQ(MainForm->MasterPanelWidth(), 300);
    EXPECT_TRUE(MainForm->TransportOnBottom());
    // Widths that read 0 were filled in from the window.
    platform::Settings reg;
    EXPECT_EQ(reg.ReadInteger(MainWindowKey, "SlidersPosition"), MainForm->SliderPanelWidth());

    MainForm->SetSliderPanelWidth(222);
    MainForm->SetTransportOnBottom(false);
    ASSERT_TRUE(MainForm->FormClose());
    EXPECT_EQ(reg.ReadInteger(MainWindowKey, "SlidersPosition"), 222);
    EXPECT_EQ(reg.ReadInteger(MainWindowKey, "Transport"), 0);
    EXPECT_EQ(reg.ReadInteger(MainWindowKey, "TemplatePosition"), 300);
}

TEST_F(StartupTest, CancelKeepsTheProgramAndNoRunsTheStepsInOrder)
{
    // An unreadable configuration file is reported and start-up goes on.
    { std::ofstream(root / "bin" / "brantoval.CFG") << "old configuration"; }
    FileWriter() = [](const std::string &, const std::function<bool(const std::string &)> &) { return false; };
    ASSERT_TRUE(Start({"OK", "Yes", "1"}, true));
    EXPECT_NE(Read(log).find("Brantoval-1024|Error reading configuration file|OK"), std::string::npos);
    MainForm->show();
    ShowModified = 1;

    platform::QueueAnswers({"Cancel"});
    EXPECT_FALSE(MainForm->close());
    EXPECT_TRUE(MainForm->isVisible());
    EXPECT_EQ(EngineBusy.load(), 0);
    EXPECT_EQ(ShowModified, 1);

    trace.clear();
    platform::QueueAnswers({"No"});
    EXPECT_TRUE(MainForm->close());
    const char *order[] = {"FormClose", "ToolWindowsClosed", "PlayStopped", "InterfaceClosed",
                           "ConfigurationWritten", "LayoutWritten"};
    int last = -1;
    for (const char *step : order) {
        int i = IndexOf(step);
        EXPECT_GT(i, last) << step;
        last = i;
    }
    // The unreadable file was kept aside before the failing write, which said so.
    EXPECT_EQ(Read(root / "bin" / "brantoval.cfg.bad"), "old configuration");
    EXPECT_FALSE(fs::exists(root / "bin" / "brantoval.CFG"));
    for (const auto &e : fs::directory_iterator(root / "bin"))
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
    std::string boxes = Read(log);
    EXPECT_NE(boxes.find("Brantoval-1024|The Show was modified. Save file ?|Cancel"), std::string::npos);
    EXPECT_NE(boxes.find("Setup|Error writing configuration file|OK"), std::string::npos);

    DestroyProgramWindows();
    EXPECT_EQ(trace.back(), "TimerStopped");
    EXPECT_LT(IndexOf("LayoutWritten"), IndexOf("FormDestroy"));
}

TEST_F(StartupTest, GarbageConfigurationIsKeptAsBadAndReplacedAtShutDown)
{
    const std::string garbage("\x02not a configuration\xff\0\x01", 24);
    const fs::path cfg = root / "bin" / "brantoval.cfg", bad = root / "bin" / "brantoval.cfg.bad";
    { std::ofstream(cfg, std::ios::binary) << garbage; }
    { std::ofstream(bad) << "an older unreadable file"; }
    ASSERT_TRUE(Start({"OK", "Yes", "1"}, true));
    EXPECT_NE(Read(log).find("Brantoval-1024|Error reading configuration file|OK"), std::string::npos);
    EXPECT_EQ(Read(cfg), garbage);   // nothing touched while the program runs
    ShowModified = 0;
    EXPECT_TRUE(MainForm->close());
    DestroyProgramWindows();

    EXPECT_EQ(Read(bad), garbage);
    const std::string written = Read(cfg);
    ASSERT_GT(written.size(), 22u) << written;
    MemoryStream s(std::vector<std::uint8_t>(written.begin(), written.end()));
    EXPECT_EQ(LoadSetup(s, LoadSetupConfig), 0);
    // The message said nothing else, and only once.
    const std::string boxes = Read(log);
    EXPECT_EQ(boxes.find("configuration"), boxes.rfind("configuration"));
}

// Fixtures whose profiles are damaged (random bytes, empty, 100 MB, a pipe, a folder) are
// dropped at start-up; the configuration file as read is first copied whole to the next
// free "brantoval.cfg.dropped-N", which the message names, so the write at shut-down
// loses nothing. No profile holds the start up.
TEST_F(StartupTest, DroppedFixturesLeaveTheConfigurationThatWasReadInANumberedCopy)
{
    const fs::path bin = root / "bin", devices = bin / "Devices", cfg = bin / "brantoval.cfg";
    fs::create_directories(devices / "folder.dsp");
    { std::ofstream(devices / "noise.dsp", std::ios::binary) << std::string(4096, '\xA5'); }
    { std::ofstream(devices / "empty.dsp"), std::ofstream(devices / "huge.dsp"); }
    fs::resize_file(devices / "huge.dsp", 100u << 20);
    ASSERT_EQ(mkfifo((devices / "pipe.dsp").c_str(), 0600), 0);
    const std::string profiles[] = {"noise.dsp", "empty.dsp", "huge.dsp", "pipe.dsp", "folder.dsp"};
    ClearFixtures();
    for (int i = 0; i < 5; ++i) {
        FixtureRecord &f = Fixtures[static_cast<std::size_t>(AddFixture())];
        f.start = static_cast<std::int16_t>(i * 8);
        f.channelCount = 4;
        f.profileFileName = &profiles[i];
        f.userHeader = "Head " + std::to_string(i);
    }
    {
        FileStream out(cfg.string(), FileStream::CreateWrite);
        SaveSetup(out, SetupConfigFile);
    }
    ClearFixtures();
    const std::string read = Read(cfg);
    fs::copy_file(cfg, bin / "saved.cfg");

    for (const char *copy : {"brantoval.cfg.dropped-1", "brantoval.cfg.dropped-2"}) {
        SCOPED_TRACE(copy);
        std::ofstream(log, std::ios::trunc).close();
        ASSERT_TRUE(Start());
        EXPECT_EQ(FixtureCount, 0);
        EXPECT_EQ(Read(bin / copy), read);
        const std::string boxes = Read(log);
        EXPECT_NE(boxes.find("Brantoval-1024|= FILES NOT FOUND - Ignored!!! =\r\nnoise.dsp - \"Head 0\"\r\n"
                             "empty.dsp - \"Head 1\"\r\nhuge.dsp - \"Head 2\"\r\npipe.dsp - \"Head 3\"\r\n"
                             "folder.dsp - \"Head 4\"\r\nThe configuration file as read is kept as " +
                             std::string(copy) + "\r\n|OK\n"),
                  std::string::npos)
            << boxes;
        std::string notDsp;   // every file but the folder, then the list
        for (int i = 0; i < 4; ++i)
            notDsp += "Brantoval-1024|Not DSP Format !!!|OK\n";
        EXPECT_NE(boxes.find(notDsp + "Brantoval-1024|= FILES"), std::string::npos);
        ShowModified = 0;
        EXPECT_TRUE(MainForm->close());
        DestroyProgramWindows();
        EXPECT_EQ(Read(bin / "brantoval.cfg.dropped-1"), read) << "never written over";
        // The operator puts the patch back before the next start.
        fs::copy_file(bin / "saved.cfg", cfg, fs::copy_options::overwrite_existing);
    }
    EXPECT_FALSE(fs::exists(bin / "brantoval.cfg.dropped-3"));
}

// The program folder on a full disk: the configuration whose fixture is dropped cannot be
// copied at start-up. Shut-down then leaves the file as read and says why; once space
// comes back the copy is made from the bytes read before the file is replaced.
TEST_F(StartupTest, DroppedFixturesAreNeverWrittenOverWithoutTheirCopy)
{
    testfiles::SmallDisk disk(root / "bin");
    if (!disk.Mounted())
        GTEST_SKIP() << disk.Why();
    const fs::path bin = root / "bin", cfg = bin / "brantoval.cfg";
    const std::string gone = "gone.dsp";
    ClearFixtures();
    FixtureRecord &f = Fixtures[static_cast<std::size_t>(AddFixture())];
    f.start = 16;
    f.channelCount = 4;
    f.profileFileName = &gone;
    f.userHeader = "Lost Head";
    {
        FileStream out(cfg.string(), FileStream::CreateWrite);
        SaveSetup(out, SetupConfigFile);
    }
    ClearFixtures();
    const std::string read = Read(cfg);
    disk.Fill();

    const std::string refused = "Setup|Error writing configuration file\r\nThe fixtures dropped at start-up stay in "
                                "the old file " + cfg.string() + ", which is not replaced while no copy of it can be "
                                "kept (No space left on device).|OK";
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        std::ofstream(log, std::ios::trunc).close();
        ASSERT_TRUE(Start());
        EXPECT_EQ(FixtureCount, 0);
        EXPECT_NE(Read(log).find("gone.dsp - \"Lost Head\"\r\nThe configuration file could not be kept aside"),
                  std::string::npos) << Read(log);
        if (round == 1)
            disk.Free();   // space comes back while the program runs
        ShowModified = 0;
        EXPECT_TRUE(MainForm->close());
        DestroyProgramWindows();
        if (round == 0) {
            EXPECT_NE(Read(log).find(refused), std::string::npos) << Read(log);
            // The first start's stage-plan bitmap could not be made either, and said so.
            EXPECT_NE(Read(log).find("Brantoval-1024|Error writing " + (bin / "PlanImg.bmp").string() +
                                     "\r\nNo space left on device|OK"),
                      std::string::npos);
            EXPECT_EQ(Read(cfg), read) << "not replaced";
            EXPECT_FALSE(fs::exists(bin / "brantoval.cfg.dropped-1"));
        }
    }
    EXPECT_EQ(Read(log).find(refused), std::string::npos) << Read(log);
    EXPECT_EQ(Read(bin / "brantoval.cfg.dropped-1"), read) << "copied before the file was replaced";
    const std::string written = Read(cfg);
    ASSERT_GE(written.size(), 22u);
    EXPECT_EQ(written[20], 0) << "the new file holds no fixture";
    EXPECT_FALSE(fs::exists(bin / "brantoval.cfg.dropped-2"));
}

TEST_F(StartupTest, ExitFromTheStartDialogEndsTheProgram)
{
    EXPECT_FALSE(Start({"0"}));
    EXPECT_TRUE(TerminateRequested);
    EXPECT_EQ(IndexOf("TAudSynch"), -1);
}

// The first start writes the stage-plan bitmap whole through the atomic file writer; a
// later start keeps the file there, even one it cannot read, byte for byte.
TEST_F(StartupTest, StagePlanBitmapIsWrittenWholeAndNeverReplaced)
{
    std::vector<std::string> written;
    FileWriter() = [&written](const std::string &path, const std::function<bool(const std::string &)> &body) {
        written.push_back(path);
        return platform::WriteFileAtomically(path, body);
    };
    const fs::path plan = root / "bin" / "PlanImg.bmp";
    ASSERT_TRUE(Start());
    EXPECT_EQ(std::count(written.begin(), written.end(), plan.string()), 1);
    EXPECT_EQ(QImage(QString::fromStdString(plan.string())).size(), QSize(480, 500));
    DestroyProgramWindows();

    { std::ofstream(plan, std::ios::binary) << "BM cut short"; }
    written.clear();
    ASSERT_TRUE(Start());
    EXPECT_EQ(Read(plan), "BM cut short");
    EXPECT_EQ(std::count(written.begin(), written.end(), plan.string()), 0);
}

namespace {
// What stands where a reader expects a file.
enum class Trap { Pipe, Folder, Loop, Huge, Zero };
const char *TrapName(Trap t)
{
    return t == Trap::Pipe ? "named pipe" : t == Trap::Folder ? "folder" : t == Trap::Loop ? "symlink loop"
           : t == Trap::Huge ? "1.5 GB file" : "symlink to /dev/zero";
}

void Lay(const fs::path &p, Trap t)
{
    fs::create_directories(p.parent_path());
    fs::remove_all(p);
    switch (t) {
    case Trap::Pipe: ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); break;
    case Trap::Folder: fs::create_directory(p); break;
    case Trap::Loop: fs::create_symlink(p.filename(), p); break;
    case Trap::Huge:   // larger than any file the program reads; it takes no room on disk
        std::ofstream(p).close();
        fs::resize_file(p, std::uintmax_t(3) << 29);
        break;
    case Trap::Zero: fs::create_symlink("/dev/zero", p); break;
    }
}

// What a case may add to resident memory: a few MB, more where the address sanitizer
// holds freed memory back (a show that cannot be opened still rebuilds the panels).
#if defined(__SANITIZE_ADDRESS__)
constexpr std::size_t GrowthAllowed = 32u << 20;
#else
constexpr std::size_t GrowthAllowed = 4u << 20;
#endif

std::size_t Resident()
{
    long pages = 0, resident = 0;
    if (std::FILE *f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return static_cast<std::size_t>(resident) * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

// Watches one case: its peak resident memory, and a reader that waits or reads without
// end. A reader held in open() on the pipe is let go after 10 s (the pipe is opened for
// writing and closed, so it reads an empty file); one that runs away with memory or time
// ends the test process with the case's name, so the test ends whatever the reader does.
class CaseWatch {
public:
    CaseWatch(std::string name, const fs::path &pipe) : name_(std::move(name)), base_(Resident())
    {
        peak_ = base_;
        if (!pipe.empty())
            release_.emplace(pipe.string(), std::chrono::seconds(10));
        thread_ = std::thread([this] { Run(); });
    }
    ~CaseWatch() { Stop(); }
    void Stop()
    {
        if (!thread_.joinable())
            return;
        seconds_ = Elapsed();
        done_ = true;
        thread_.join();
        release_.reset();
    }
    double Seconds() const { return seconds_; }
    std::size_t Growth() const { return peak_.load() - base_; }

private:
    double Elapsed() const { return std::chrono::duration<double>(std::chrono::steady_clock::now() - began_).count(); }
    void Run()
    {
        while (!done_) {
            const std::size_t now = Resident();
            if (now > peak_)
                peak_ = now;
            if (now > base_ + (512u << 20) || Elapsed() > 60) {
                std::fprintf(stderr, "%s: the reader ran away (%.1f s, %zu MB more)\n", name_.c_str(), Elapsed(),
                             (now - std::min(now, base_)) >> 20);
                std::_Exit(3);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    std::string name_;
    std::optional<testfiles::PipeReleaser> release_;
    std::size_t base_;
    std::atomic<std::size_t> peak_{0};
    std::atomic<bool> done_{false};
    std::chrono::steady_clock::time_point began_ = std::chrono::steady_clock::now();
    double seconds_ = 0;
    std::thread thread_;
};

// The boxes logged after `from`, the file dialogs left out.
std::string BoxesSince(const std::string &log, std::size_t from)
{
    std::istringstream lines(Read(log).substr(from));
    std::string line, boxes;
    while (std::getline(lines, line))
        if (line.find("|(file dialog)|") == std::string::npos)
            boxes += line + "\n";
    return boxes;
}
} // namespace

// Every reader of a file whose path comes from outside, driven the way the operator
// reaches it (the settings, configuration, profile, key file and stage plan at start-up,
// a show named on the command line or in the recent list, and each window's Load/Open/
// Import with its file dialog answered), with a named pipe, a folder, a symlink loop and
// a symlink to /dev/zero in the file's place, or a file larger than any the program reads:
// each returns within 2 s (a start within 2 s more than two plain starts) with its own
// message, before the start dialog where one follows, and resident memory stays put.
TEST_F(StartupTest, EveryReaderRefusesWhatIsNoFileAtOnce)
{
    const fs::path bin = root / "bin";
    // A first start for the memory a start takes anyway.
    std::size_t startGrowth = 0;
    double startSeconds = 0;
    {
        CaseWatch watch("first start", {});
        ASSERT_TRUE(Start());
        watch.Stop();
        startGrowth = watch.Growth();
        startSeconds = watch.Seconds();
    }
    DestroyProgramWindows();

    enum class Entry { Start, CommandLine, Recent, Window };
    struct Reader {
        const char *name;
        Entry entry;
        fs::path file;
        // The box that must be logged ("{}" stands for the path); empty: no box at all.
        std::string box;
        std::function<void(const std::string &)> act;   // Window readers
    };
    auto trigger = [](QAction *a) { return [a](const std::string &) { a->trigger(); }; };
    const std::vector<Reader> readers = {
        {"settings", Entry::Start, {}, "", nullptr},
        {"configuration", Entry::Start, bin / "brantoval.cfg", "Brantoval-1024|Error reading configuration file|OK", nullptr},
        {"profile", Entry::Start, bin / "Devices" / "trap.dsp", "Brantoval-1024|Not DSP Format !!!|OK", nullptr},
        {"key file", Entry::Start, bin / "Brantoval.key", "", nullptr},
        {"stage plan", Entry::Start, bin / "PlanImg.bmp", "", nullptr},
        {"show on the command line", Entry::CommandLine, root / "trap.d1k", "{}|Can't open SHOW file|OK", nullptr},
        {"recent show", Entry::Recent, root / "recent.d1k", "{}|Can't open SHOW file|OK", nullptr},
        {"Load SHOW", Entry::Window, root / "open.d1k", "{}|Can't open SHOW file|OK", nullptr},
        {"Load Sequence", Entry::Window, root / "trap.sqn", "Brantoval-1024|Error reading file|OK", nullptr},
        {"Load Scene", Entry::Window, root / "trap.scn", "Brantoval-1024|Error reading file|OK", nullptr},
        {"play list", Entry::Window, root / "trap.pgl", "HLVR|Program List Data Error|OK", nullptr},
        {"Change Plan Image", Entry::Window, root / "plan.bmp", "", nullptr},
        {"3D object", Entry::Window, root / "trap.cr3", "Brantoval-1024|No 3D object read from {}|OK", nullptr},
        {"3D library", Entry::Window, root / "trap.3dx", "Brantoval-1024|No 3D object read from {}|OK", nullptr},
        {"3DS import", Entry::Window, root / "trap.3ds", "Brantoval-1024|Can't open {}|OK", nullptr},
    };
    auto act = [&](const Reader &r) -> std::function<void(const std::string &)> {
        const std::string name = r.name;
        if (name == "Load SHOW")
            return trigger(MainForm->ui->LoadShow);
        if (name == "Load Sequence")
            return trigger(MainForm->ui->LoadSeq);
        if (name == "Load Scene")
            return trigger(MainForm->ui->LoadScene);
        if (name == "play list")
            return [](const std::string &) { ProgramForm->ui->Open->click(); };
        if (name == "Change Plan Image")
            return trigger(MainForm->findChild<QAction *>(QStringLiteral("EditPlan1")));
        if (name == "3DS import")
            return [](const std::string &) { Visuf->ui->Imp3d->click(); };
        return [](const std::string &) { Visuf->ui->Load3Dobj->click(); };
    };

    int count = 0;
    for (Trap trap : {Trap::Pipe, Trap::Folder, Trap::Loop, Trap::Huge, Trap::Zero}) {
        // The readers that run in a window share one start.
        bool started = false;
        for (const Reader &r : readers) {
            const std::string name = std::string(r.name) + " as a " + TrapName(trap);
            SCOPED_TRACE(name);
            fs::path file = r.file;
            if (r.entry == Entry::Start && file.empty()) {
                // A settings folder of its own, read afresh at this start.
                const fs::path cfg = root / ("cfg-" + std::to_string(++count));
                setenv("XDG_CONFIG_HOME", cfg.c_str(), 1);
                file = cfg / "Brantoval" / "settings.ini";
            }
            if (r.entry == Entry::Recent) {
                platform::Settings reg;
                reg.WriteString(HistoryKey, "File1", file.string());
                reg.Flush();
            }
            if (r.entry != Entry::Window && started) {
                DestroyProgramWindows();
                started = false;
            }
            if (r.entry == Entry::Window && !started) {
                ASSERT_TRUE(Start());
                started = true;
            }
            if (std::string(r.name).compare(0, 2, "3D") == 0 && !Visuf) {
                // The visualiser with its "3D objects" panel (Load SHOW closed it).
                MainForm->ui->Emulator->trigger();
                QApplication::processEvents();
                ASSERT_NE(Visuf, nullptr);
                Visuf->ui->Objects3D->trigger();
            }
            Lay(file, trap);
            std::string box = r.box;
            if (const auto at = box.find("{}"); at != std::string::npos)
                box.replace(at, 2, file.string());
            const QImage planBefore = MainForm ? MainForm->PlanBitmap() : QImage();
            const std::size_t logged = Read(log).size();
            CaseWatch watch(name, trap == Trap::Pipe ? file : fs::path());
            bool ran = true;
            switch (r.entry) {
            case Entry::Start: ran = Start(); break;
            case Entry::CommandLine: ran = Start({"1"}, false, {file.string()}); break;
            // A reader that passed the name by would take the next "1" for a file name.
            case Entry::Recent: ran = Start({"6", "1", "1"}); break;
            case Entry::Window:
                platform::QueueAnswers({file.string()});
                act(r)(file.string());
                break;
            }
            watch.Stop();
            while (platform::NextScriptedAnswer()) {
            }
            EXPECT_TRUE(ran) << "the program started";
            EXPECT_LT(watch.Seconds(), (r.entry == Entry::Window ? 0 : 2 * startSeconds) + 2);
            EXPECT_LT(watch.Growth(), (r.entry == Entry::Window ? 0 : startGrowth) + GrowthAllowed);
            const std::string boxes = BoxesSince(log, logged);
            if (r.entry == Entry::Window) {
                // Exactly the reader's box, or none.
                EXPECT_EQ(boxes, box.empty() ? std::string() : box + "\n");
            } else if (!box.empty() && !(r.entry == Entry::Start && trap == Trap::Folder && r.file.extension() == ".dsp")) {
                // A folder is no profile: the catalogue passes it by.
                const auto at = boxes.find(box);
                EXPECT_NE(at, std::string::npos) << boxes;
                if (r.entry != Entry::Start) {   // the start dialog that makes a new show
                    EXPECT_LT(at, boxes.find("|(dialog)|1\n")) << "told before the start dialog: " << boxes;
                }
            }
            struct stat st;
            if (r.name == std::string("settings")) {
                // Moved aside as it was; the next write makes a new file.
                EXPECT_EQ(::lstat((file.string() + ".bad").c_str(), &st), 0);
                EXPECT_NE(::lstat(file.c_str(), &st), 0);
                setenv("XDG_CONFIG_HOME", (root / "cfg").c_str(), 1);
                fs::remove_all(file.string() + ".bad");
            } else {
                // Every other reader leaves what it was given alone.
                EXPECT_EQ(::lstat(file.c_str(), &st), 0);
                fs::remove_all(file);
            }
            if (MainForm && (r.name == std::string("stage plan") || r.name == std::string("Change Plan Image"))) {
                EXPECT_EQ(MainForm->PlanBitmap().size(), r.entry == Entry::Start ? QSize(480, 500) : planBefore.size());
            }
            if (r.entry != Entry::Window) {
                DestroyProgramWindows();
                fs::remove(bin / "brantoval.cfg.bad");
            }
        }
        if (started)
            DestroyProgramWindows();
    }
}
