#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace varnello {
namespace {

namespace fs = std::filesystem;

const char* const CupsModule = "varnello-cups.so";
const char* const PictureModule = "varnello-pictures.so";
const char* const TerminalModule = "varnello-terminal.so";
// The libraries that only some runs need, each with the module that needs it.
struct Library {
  const char* file;
  const char* module;
};
const Library OptionalLibraries[] = {
    {"libcups.so.2", CupsModule},
    {"libgnutls.so.30", CupsModule},
    {"libcairo.so.2", PictureModule},
    {"libfontconfig.so.1", PictureModule},
    {"libfreetype.so.6", PictureModule},
    {"libncursesw.so.6", TerminalModule},
    {"libtinfo.so.6", TerminalModule},
};

std::string fileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeText(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

struct Ran {
  int status = -1;
  std::string out;
  std::string errors;
  std::set<std::string> loaded;  // the files the dynamic loader mapped, by name
};

// Runs `program ARGS` in `dir` with NAME=VALUE settings added to the
// environment, the dynamic loader telling in files of `dir` what it maps. The
// run has no controlling terminal: the screen finds none to take over.
Ran run(const fs::path& program, const fs::path& dir, const std::vector<std::string>& args,
        const std::vector<std::string>& env = {}) {
  const fs::path outFile = dir / ".stdout";
  const fs::path errFile = dir / ".stderr";
  const fs::path loaderLog = dir / ".loader";
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::setsid() < 0 || ::chdir(dir.c_str()) != 0) ::_exit(120);
    const int in = ::open("/dev/null", O_RDONLY);
    const int out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0 || err < 0) ::_exit(121);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    std::vector<std::string> settings = {"LD_DEBUG=files", "LD_DEBUG_OUTPUT=" + loaderLog.string()};
    settings.insert(settings.end(), env.begin(), env.end());
    for (const std::string& s : settings) ::putenv(const_cast<char*>(s.c_str()));
    std::vector<std::string> words = {program.string()};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    ::execve(argv[0], argv.data(), environ);
    ::_exit(122);
  }
  Ran ran;
  int status = 0;
  if (pid > 0 && ::waitpid(pid, &status, 0) == pid)
    ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  ran.out = fileText(outFile);
  ran.errors = fileText(errFile);
  const std::string log = fileText(loaderLog.string() + "." + std::to_string(pid));
  for (std::size_t at = log.find("file="); at != std::string::npos; at = log.find("file=", at + 1)) {
    const std::size_t end = log.find_first_of(" ;\n", at);
    ran.loaded.insert(fs::path(log.substr(at + 5, end - at - 5)).filename().string());
  }
  return ran;
}

class ModuleLoadingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "modules_XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    work_ = root_ / "work";
    fs::create_directory(work_);
    // A label file of ten 40-character lines, and the printer stream of it.
    std::string label;
    for (const char* line : {"Ann Smith", "12 Mill Lane", "Hove", "", "", "", "", "", "", ""}) {
      std::string text = line;
      text.resize(40, ' ');
      label += text + "\r\n";
    }
    writeText(work_ / "HOME.LBL", label);
    writeText(work_ / "job.prn", "\x1b\x6c\x0a" "Ann Smith\r\n12 Mill Lane\r\n\r\n");
    writeText(work_ / "addresses.csv", "Ann Smith,12 Mill Lane,Hove\r\nBob Jones,3 Hill Road,Lewes\r\n");
  }
  void TearDown() override { fs::remove_all(root_); }

  // A copy of the program at ROOT/bin/varnello whose module directory,
  // ROOT/lib/varnello, holds only `modules` (a name and its bytes).
  fs::path programWith(const std::vector<std::pair<std::string, std::string>>& modules) {
    fs::create_directories(root_ / "bin");
    fs::create_directories(moduleDir());
    const fs::path program = root_ / "bin" / "varnello";
    fs::copy_file(VARNELLO_BINARY, program, fs::copy_options::overwrite_existing);
    for (const auto& [name, bytes] : modules) writeText(moduleDir() / name, bytes);
    return program;
  }
  fs::path moduleDir() const { return root_ / "lib" / "varnello"; }

  fs::path root_;
  fs::path work_;
};

// No server answers here: a CUPS run loads the module and finds nothing.
const std::string NoCupsServer = "CUPS_SERVER=/nonexistent/cups.sock";

TEST_F(ModuleLoadingTest, TheProgramLinksNoneOfTheLibrariesOnlySomeRunsNeed) {
  FILE* pipe = ::popen(("ldd '" + std::string(VARNELLO_BINARY) + "'").c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string libraries;
  char block[4096];
  for (std::size_t n; (n = std::fread(block, 1, sizeof block, pipe)) > 0;) libraries.append(block, n);
  ASSERT_EQ(::pclose(pipe), 0);
  EXPECT_NE(libraries.find("libc.so.6"), std::string::npos) << libraries;
  for (const Library& library : OptionalLibraries)
    EXPECT_EQ(libraries.find(library.file), std::string::npos) << libraries;
}

struct LoadCase {
  const char* name;
  std::vector<std::string> args;
  int status;
  std::vector<const char*> modules;  // the modules the run loads, and no other
  // Looks for the default printer: CUPS is asked only where no lp device is.
  bool defaultPrinter = false;
};

bool hasLpDevice() { return fs::exists("/dev/usb/lp0") || fs::exists("/dev/lp0"); }

const LoadCase LoadCases[] = {
    {"the version", {"--version"}, 0, {}},
    {"the help, which names the printer used without --printer", {"--help"}, 0, {CupsModule}, true},
    {"a print into a file", {"print", "HOME.LBL", "--printer", "out.prn"}, 0, {}},
    {"a print into a socket", {"print", "HOME.LBL", "--printer", "socket://127.0.0.1:9"}, 74, {}},
    {"a preview as text", {"preview", "job.prn", "-o", "out.txt"}, 0, {}},
    {"a PDF preview", {"preview", "job.prn", "-o", "out.pdf"}, 0, {PictureModule}},
    {"a PNG of a print", {"print", "HOME.LBL", "--preview", "out.png"}, 0, {PictureModule}},
    {"a print into a CUPS queue", {"print", "HOME.LBL", "--printer", "cups:labels"}, 74, {CupsModule}},
    {"an IPP printer", {"print", "HOME.LBL", "--printer", "ipp://127.0.0.1:9/ipp/print"}, 74,
     {CupsModule}},
    {"the printer list", {"--list-printers"}, 0, {CupsModule}},
    // Standard output is no terminal here: the picture has no attributes to
    // ask the terminal for.
    {"a print drawn on standard output", {"print", "HOME.LBL", "--preview", "-"}, 0, {}},
    {"a merge", {"print", "--merge", "addresses.csv", "--printer", "out.prn"}, 0, {}},
    // The screen loads its module, and finds no terminal to run in.
    {"the screen", {"--printer", "out.prn"}, 1, {TerminalModule}},
};

class EachRun : public ModuleLoadingTest, public ::testing::WithParamInterface<LoadCase> {};

// A module, and the libraries it needs, are mapped by the runs that use it
// and by no other.
TEST_P(EachRun, MapsOnlyTheModulesItUses) {
  LoadCase c = GetParam();
  if (c.defaultPrinter && hasLpDevice()) c.modules.clear();
  const Ran ran = run(VARNELLO_BINARY, work_, c.args, {NoCupsServer});
  EXPECT_EQ(ran.status, c.status) << ran.errors;
  ASSERT_TRUE(ran.loaded.contains("libc.so.6")) << "the loader's log was not read";
  // A module mapped is one that loaded: every symbol it needs, the program has.
  EXPECT_EQ(ran.errors.find("cannot load"), std::string::npos) << ran.errors;
  for (const char* module : {CupsModule, PictureModule, TerminalModule}) {
    const bool wanted = std::find(c.modules.begin(), c.modules.end(),
                                  std::string_view(module)) != c.modules.end();
    EXPECT_EQ(ran.loaded.contains(module), wanted) << module;
  }
  for (const Library& library : OptionalLibraries) {
    const bool wanted = std::find(c.modules.begin(), c.modules.end(),
                                  std::string_view(library.module)) != c.modules.end();
    EXPECT_EQ(ran.loaded.contains(library.file), wanted) << library.file;
  }
}

std::string caseName(const ::testing::TestParamInfo<LoadCase>& info) {
  std::string out;
  bool upper = true;
  for (const char* p = info.param.name; *p != 0; ++p) {
    if (std::isalnum(static_cast<unsigned char>(*p)) == 0) {
      upper = true;
      continue;
    }
    out += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(*p))) : *p;
    upper = false;
  }
  return out;
}

INSTANTIATE_TEST_SUITE_P(Runs, EachRun, ::testing::ValuesIn(LoadCases), caseName);

struct MissingCase {
  const char* name;
  std::vector<std::string> args;
  int status;
  const char* module;    // the module the message names
  const char* message;   // and what else it says
  const char* noFile;    // a picture that must not be there afterwards
};

const MissingCase MissingCases[] = {
    {"a print into a CUPS queue", {"print", "HOME.LBL", "--printer", "cups:labels"}, 74, CupsModule,
     "Printer is off!", ""},
    {"an IPPS printer", {"print", "HOME.LBL", "--printer", "ipps://127.0.0.1:9/ipp/print"}, 74,
     CupsModule, "Printer is off!", ""},
    {"the printer list", {"--list-printers"}, 0, CupsModule, "", ""},
    {"a PDF preview", {"preview", "job.prn", "-o", "out.pdf"}, 73, PictureModule,
     "cannot draw PDF or PNG pictures", "out.pdf"},
    {"a PNG of a print", {"print", "HOME.LBL", "--preview", "out.png"}, 73, PictureModule,
     "cannot draw PDF or PNG pictures", "out.png"},
    {"the screen", {"--printer", "out.prn"}, 1, TerminalModule, "varnello: cannot load", ""},
};

class WithoutItsModule : public ModuleLoadingTest,
                         public ::testing::WithParamInterface<MissingCase> {
 protected:
  void expectRefusal(const Ran& ran, const std::string& reason) {
    const MissingCase& c = GetParam();
    EXPECT_EQ(ran.status, c.status) << ran.errors;
    EXPECT_NE(ran.errors.find("cannot load " + (moduleDir() / c.module).string() + ": " + reason),
              std::string::npos)
        << ran.errors;
    EXPECT_NE(ran.errors.find(c.message), std::string::npos) << ran.errors;
    if (*c.noFile != 0) {
      EXPECT_FALSE(fs::exists(work_ / c.noFile));
    }
  }
};

// The run says which file it misses and fails as it would for a printer or
// a picture it cannot reach; nothing crashes.
TEST_P(WithoutItsModule, TheRunNamesTheMissingFile) {
  const fs::path program = programWith({});
  expectRefusal(run(program, work_, GetParam().args, {NoCupsServer}), "cannot open shared object file");
}

TEST_P(WithoutItsModule, AFileThatIsNoModuleIsRefusedByName) {
  const fs::path program = programWith({{GetParam().module, std::string(200, '#') + "\n"}});
  expectRefusal(run(program, work_, GetParam().args, {NoCupsServer}), "invalid ELF header");
}

// A shared object that is not the module asked for (the other module in its
// place) is refused for want of the module's entry.
TEST_P(WithoutItsModule, TheOtherModuleInItsPlaceIsRefusedByName) {
  const fs::path built = fs::path(VARNELLO_BINARY).parent_path().parent_path() / "lib" / "varnello";
  const std::string other = GetParam().module == std::string(CupsModule) ? PictureModule : CupsModule;
  const fs::path program = programWith({{GetParam().module, fileText(built / other)}});
  expectRefusal(run(program, work_, GetParam().args, {NoCupsServer}), "undefined symbol: varnello_");
}

// A module of another build of the program (as when the package is upgraded
// under a running program) is refused, not called into.
TEST_P(WithoutItsModule, AModuleOfAnotherBuildIsRefusedByName) {
  const fs::path built = fs::path(VARNELLO_BINARY).parent_path().parent_path() / "lib" / "varnello";
  const std::string ours = std::string("varnello module of ") + VARNELLO_VERSION;
  std::string theirs = ours;
  theirs.back() = theirs.back() == '9' ? '8' : '9';
  std::string bytes = fileText(built / GetParam().module);
  const std::size_t at = bytes.find(ours + '\0');
  ASSERT_NE(at, std::string::npos);
  bytes.replace(at, ours.size(), theirs);
  const fs::path program = programWith({{GetParam().module, bytes}});
  expectRefusal(run(program, work_, GetParam().args, {NoCupsServer}),
                "it is a " + theirs + ", not a " + ours);
}

// Modules come from beside the program file alone: not from the current
// directory, nor from the loader's search path.
TEST_P(WithoutItsModule, NoOtherDirectoryStandsInForTheProgramsOwn) {
  const fs::path program = programWith({});
  const fs::path built = fs::path(VARNELLO_BINARY).parent_path().parent_path() / "lib" / "varnello";
  for (const fs::path& elsewhere : {work_ / "lib" / "varnello", root_ / "lib" / "lib" / "varnello"}) {
    fs::create_directories(elsewhere);
    fs::copy_file(built / GetParam().module, elsewhere / GetParam().module);
  }
  expectRefusal(run(program, work_, GetParam().args,
                    {NoCupsServer, "LD_LIBRARY_PATH=" + built.string()}),
                "cannot open shared object file");
}

std::string missingName(const ::testing::TestParamInfo<MissingCase>& info) {
  return caseName({LoadCase{info.param.name, {}, 0, {}, false}, info.index});
}

INSTANTIATE_TEST_SUITE_P(Runs, WithoutItsModule, ::testing::ValuesIn(MissingCases), missingName);

// What needs no module works all the same.
TEST_F(ModuleLoadingTest, WithoutAnyModuleTheRestOfTheProgramWorks) {
  const fs::path program = programWith({});
  EXPECT_EQ(run(program, work_, {"--version"}).status, 0);
  const Ran text = run(program, work_, {"preview", "job.prn", "-o", "out.txt"});
  EXPECT_EQ(text.status, 0) << text.errors;
  EXPECT_NE(fileText(work_ / "out.txt").find("Ann Smith"), std::string::npos);
  const Ran print = run(program, work_, {"print", "HOME.LBL", "--printer", "out.prn"});
  EXPECT_EQ(print.status, 0) << print.errors;
  EXPECT_NE(fileText(work_ / "out.prn").find("12 Mill Lane"), std::string::npos);
  EXPECT_EQ(print.errors, "");
}

}  // namespace
}  // namespace varnello
