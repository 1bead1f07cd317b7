// What a save and a read do to the files the designer names, through the editor
// itself: a save lands on the file a symbolic link names and leaves the link, keeps
// hard links, mode, owner and extended attributes (an ACL among them), writes in
// place in a folder the user may not write to, under a name too long for a
// temporary and over a file mounted on its name, and never touches a bystander;
// a save that fails leaves the old bytes whole and says so; a FIFO in place of a
// file is reported as a file that can't be opened; the editor goes on to its menu.
#include <fcntl.h>
#include <pwd.h>
#include <grp.h>
#include <limits.h>
#include <sched.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "case_table.h"
#include "definition_layout.h"
#include "editor.h"
#include "replay_harness.h"
#include "screen_checks.h"

enum { NO_NAMESPACE = 126, EXEC_FAILED = 127, PERMISSION_BITS = 07777, RUN_LIMIT_S = 20, SIZE_LIMIT = 1024 };
static const uint32_t Red = 0xFF0000;
static const char OldBytes[] = "old bytes\r\n";
static const char BystanderBytes[] = "bystander\r\n";
static const char SaveFailed[] = "セーブできません";
static const mode_t NewFileMode = 0; // in a case's mode: whatever the umask gives a new file
// A name of 250 bytes, to which a temporary's ending can't be added within the 255 a name may have.
static const std::string LongName = std::string(246, 'n') + ".csv";
// A path of 4,090 bytes, sixteen folders deep, to which a temporary's ending can't
// be added within the 4,096 a path may have with its final zero.
enum { DEEP_FOLDERS = 16 };
static std::string DeepFolder(int depth) {
    std::string path;
    for (int folder = 0; folder < depth; folder++) path += std::string(240, 'd') + "/";
    return path;
}
static const std::string DeepPath = DeepFolder(DEEP_FOLDERS) + std::string(230, 'f') + ".csv";

enum Action { SAVE_AS_TARGET, SAVE_FAILING, START_UP, LOAD_PIPE };
enum User { SELF, NOBODY };
// What the editor's process meets besides its folder: nothing, a 1 KB limit on the
// size of any file it writes (its shots too), or volume.csv mounted over target.csv.
enum Setting { PLAIN, SIZE_LIMITED, VOLUME_MOUNTED };

static uid_t NobodyUid(void) { return getpwnam("nobody")->pw_uid; }
static gid_t NogroupGid(void) { return getgrnam("nogroup")->gr_gid; }

static void GiveToNobody(const std::string& path) { EXPECT_EQ(lchown(path.c_str(), NobodyUid(), NogroupGid()), 0); }

static void PutOld(const std::string& path, mode_t mode) {
    WriteFile(path, OldBytes);
    EXPECT_EQ(chmod(path.c_str(), mode), 0);
}

static void Link(const std::string& place, const char* text, const char* name) {
    EXPECT_EQ(symlink(text, (place + "/" + name).c_str()), 0);
}

static void MakeFolder(const std::string& path) {
    EXPECT_EQ(mkdir(path.c_str(), 0755), 0);
    EXPECT_EQ(chmod(path.c_str(), 0755), 0);
}

static void MakeFifo(const std::string& path) {
    std::filesystem::remove(path);
    EXPECT_EQ(mkfifo(path.c_str(), 0644), 0);
    EXPECT_EQ(chmod(path.c_str(), 0644), 0);
}

// How each case lays out its folder, once the editor's process exists (the
// bystanders are named after it) and before it starts.
static void MakeLink(const std::string& place, pid_t) {
    MakeFolder(place + "/real");
    PutOld(place + "/real/suit.csv", 0644);
    Link(place, "hop.csv", "target.csv");
    Link(place, "real/suit.csv", "hop.csv");
}
static void MakeLinkToMissing(const std::string& place, pid_t) {
    MakeFolder(place + "/made");
    Link(place, "made/new.csv", "target.csv");
}
static void MakeLinkLoop(const std::string& place, pid_t) {
    Link(place, "loop.csv", "target.csv");
    Link(place, "target.csv", "loop.csv");
}
static void MakeHardLink(const std::string& place, pid_t) {
    PutOld(place + "/target.csv", 0644);
    EXPECT_EQ(link((place + "/target.csv").c_str(), (place + "/other.csv").c_str()), 0);
}
static void MakeMode0640(const std::string& place, pid_t) { PutOld(place + "/target.csv", 0640); }
static void MakeNobodysFile(const std::string& place, pid_t) {
    PutOld(place + "/target.csv", 0640);
    GiveToNobody(place + "/target.csv");
}
static void MakeRootsFileInNobodysFolder(const std::string& place, pid_t) {
    PutOld(place + "/target.csv", 0666);
    GiveToNobody(place);
}
static void MakeReadOnlyFolder(const std::string& place, pid_t) {
    PutOld(place + "/target.csv", 0644);
    GiveToNobody(place + "/target.csv");
}
// Under the names a temporary of the editor's process would take first, the old
// way and the new.
static void MakeBystanders(const std::string& place, pid_t editor) {
    PutOld(place + "/target.csv", 0644);
    for (const char* attempt : {"", "00"})
        WriteFile(place + "/target.csv.tmp" + std::to_string(editor) + attempt, BystanderBytes);
}
// An ACL in the form the kernel stores it that lets nobody read and write besides
// what the mode 0664 gives: a file's own (its access ACL), or one that a folder
// gives the files made in it (its default ACL); 0, or -1 with errno.
static const char AccessAcl[] = "system.posix_acl_access", DefaultAcl[] = "system.posix_acl_default";
static int GiveNobodyAcl(const std::string& path, const char* kind) {
    struct AclEntry {
        uint16_t tag, permissions;
        uint32_t id;
    };
    enum { ACL_VERSION = 2, USER_OBJECT = 1, NAMED_USER = 2, GROUP_OBJECT = 4, MASK = 0x10, OTHER = 0x20 };
    const uint32_t none = 0xFFFFFFFF;
    struct {
        uint32_t version;
        AclEntry entries[5];
    } acl = {ACL_VERSION,
             {{USER_OBJECT, 6, none}, {NAMED_USER, 6, NobodyUid()}, {GROUP_OBJECT, 4, none}, {MASK, 6, none},
              {OTHER, 4, none}}};
    return setxattr(path.c_str(), kind, &acl, sizeof acl, 0);
}
static int GiveStudioAttribute(const std::string& path) {
    return setxattr(path.c_str(), "user.studio", "shared", 6, 0);
}

static void MakeAttributedFile(const std::string& place, pid_t) {
    PutOld(place + "/target.csv", 0664);
    EXPECT_EQ(GiveStudioAttribute(place + "/target.csv"), 0);
    EXPECT_EQ(GiveNobodyAcl(place + "/target.csv", AccessAcl), 0);
}
// The file is made before its folder gets the default ACL, so it has none of its own.
static void MakeFileUnderDefaultAcl(const std::string& place, pid_t) {
    MakeFolder(place + "/shared");
    PutOld(place + "/shared/suit.csv", 0644);
    EXPECT_EQ(GiveNobodyAcl(place + "/shared", DefaultAcl), 0);
    Link(place, "shared/suit.csv", "target.csv");
}
static void MakeLinkToLongName(const std::string& place, pid_t) {
    PutOld(place + "/" + LongName, 0644);
    Link(place, LongName.c_str(), "target.csv");
}
static void MakeLinkToDeepPath(const std::string& place, pid_t) {
    for (int depth = 1; depth <= DEEP_FOLDERS; depth++) MakeFolder(place + "/" + DeepFolder(depth));
    PutOld(place + "/" + DeepPath, 0644);
    Link(place, DeepPath.c_str(), "target.csv");
}
static void MakeVolume(const std::string& place, pid_t) {
    PutOld(place + "/target.csv", 0644);
    PutOld(place + "/volume.csv", 0644);
}
static void MakeFifoAtStartUp(const std::string& place, pid_t) { MakeFifo(place + "/DEFAULT.csv"); }
static void MakeFifoForLoad(const std::string& place, pid_t) { MakeFifo(place + "/pipe.csv"); }
static void MakeFifoTexture(const std::string& place, pid_t) {
    WriteFile(place + "/DEFAULT.csv", "【性能設定】\r\n使用テクスチャ名,pipe.bmp,\r\n【設定終了】\r\n");
    MakeFifo(place + "/pipe.bmp");
}

struct Case {
    const char* label;
    void (*make)(const std::string& place, pid_t editor);
    User user;
    bool needsRoot; // to give files to nobody
    Action action;
    std::vector<const char*> holdingNew; // names that read as the saved definition afterwards
    const char* checked;                 // the file whose mode, owner and group are checked
    mode_t mode;
    bool sameFile;     // written in place: the checked file is still the same file
    const char* fifo;  // still a FIFO afterwards
    const char* link;  // still a symbolic link afterwards, with its text
    const char* linkText;
    // every name left in the folder ({pid}: the editor's process; {long}, {deep} and
    // {deep folders}: the long name, the deep path and the folders on its way)
    const char* listing;
    Setting setting = PLAIN;
    bool needsAttributes = false; // a file system that keeps user attributes and ACLs
};

static const Case Cases[] = {
    {"a link to a link to a file in another folder", MakeLink, SELF, false, SAVE_AS_TARGET,
     {"target.csv", "real/suit.csv"}, "real/suit.csv", 0644, false, nullptr, "target.csv", "hop.csv",
     "DEFAULT.bmp DEFAULT.csv hop.csv real/ real/suit.csv target.csv"},
    {"a link to a missing file", MakeLinkToMissing, SELF, false, SAVE_AS_TARGET, {"target.csv", "made/new.csv"},
     "made/new.csv", NewFileMode, false, nullptr, "target.csv", "made/new.csv",
     "DEFAULT.bmp DEFAULT.csv made/ made/new.csv target.csv"},
    {"a loop of links", MakeLinkLoop, SELF, false, SAVE_FAILING, {}, nullptr, 0, false, nullptr, "target.csv",
     "loop.csv", "DEFAULT.bmp DEFAULT.csv loop.csv target.csv"},
    {"a hard link", MakeHardLink, SELF, false, SAVE_AS_TARGET, {"target.csv", "other.csv"}, "target.csv", 0644,
     true, nullptr, nullptr, nullptr, "DEFAULT.bmp DEFAULT.csv other.csv target.csv"},
    {"mode 0640", MakeMode0640, SELF, false, SAVE_AS_TARGET, {"target.csv"}, "target.csv", 0640, false, nullptr,
     nullptr, nullptr, "DEFAULT.bmp DEFAULT.csv target.csv"},
    {"another user's file, saved by root", MakeNobodysFile, SELF, true, SAVE_AS_TARGET, {"target.csv"},
     "target.csv", 0640, false, nullptr, nullptr, nullptr, "DEFAULT.bmp DEFAULT.csv target.csv"},
    {"another user's writable file, saved by nobody", MakeRootsFileInNobodysFolder, NOBODY, true, SAVE_AS_TARGET,
     {"target.csv"}, "target.csv", 0666, true, nullptr, nullptr, nullptr, "DEFAULT.bmp DEFAULT.csv target.csv"},
    {"a writable file in a read-only folder, saved by nobody", MakeReadOnlyFolder, NOBODY, true, SAVE_AS_TARGET,
     {"target.csv"}, "target.csv", 0644, true, nullptr, nullptr, nullptr, "DEFAULT.bmp DEFAULT.csv target.csv"},
    {"bystanders under a temporary's names", MakeBystanders, SELF, false, SAVE_AS_TARGET, {"target.csv"},
     "target.csv", 0644, false, nullptr, nullptr, nullptr,
     "DEFAULT.bmp DEFAULT.csv target.csv target.csv.tmp{pid} target.csv.tmp{pid}00"},
    {"an ACL and a user attribute", MakeAttributedFile, SELF, false, SAVE_AS_TARGET, {"target.csv"}, "target.csv",
     0664, false, nullptr, nullptr, nullptr, "DEFAULT.bmp DEFAULT.csv target.csv", PLAIN, true},
    {"a file without an ACL in a folder with a default ACL", MakeFileUnderDefaultAcl, SELF, false, SAVE_AS_TARGET,
     {"target.csv", "shared/suit.csv"}, "shared/suit.csv", 0644, false, nullptr, "target.csv", "shared/suit.csv",
     "DEFAULT.bmp DEFAULT.csv shared/ shared/suit.csv target.csv", PLAIN, true},
    {"a link to a 250-byte name", MakeLinkToLongName, SELF, false, SAVE_AS_TARGET, {"target.csv", "{long}"},
     "{long}", 0644, true, nullptr, "target.csv", "{long}", "DEFAULT.bmp DEFAULT.csv {long} target.csv"},
    {"a link to a path of 4,090 bytes", MakeLinkToDeepPath, SELF, false, SAVE_AS_TARGET, {"target.csv", "{deep}"},
     "{deep}", 0644, true, nullptr, "target.csv", "{deep}",
     "DEFAULT.bmp DEFAULT.csv {deep folders} {deep} target.csv"},
    {"a file mounted over its name", MakeVolume, SELF, false, SAVE_AS_TARGET, {"volume.csv"}, "volume.csv", 0644,
     true, nullptr, nullptr, nullptr, "DEFAULT.bmp DEFAULT.csv target.csv volume.csv", VOLUME_MOUNTED},
    {"a hard link under a 1 KB size limit", MakeHardLink, SELF, false, SAVE_FAILING, {}, "target.csv", 0644, true,
     nullptr, nullptr, nullptr, "DEFAULT.bmp DEFAULT.csv other.csv target.csv", SIZE_LIMITED},
    {"a FIFO as DEFAULT.csv at start-up", MakeFifoAtStartUp, SELF, false, START_UP, {}, "DEFAULT.csv", 0644, true,
     "DEFAULT.csv", nullptr, nullptr, "DEFAULT.bmp DEFAULT.csv"},
    {"a FIFO named for LOAD", MakeFifoForLoad, SELF, false, LOAD_PIPE, {}, "pipe.csv", 0644, true, "pipe.csv",
     nullptr, nullptr, "DEFAULT.bmp DEFAULT.csv pipe.csv"},
    {"a FIFO as the texture at start-up", MakeFifoTexture, SELF, false, START_UP, {}, "pipe.bmp", 0644, true,
     "pipe.bmp", nullptr, nullptr, "DEFAULT.bmp DEFAULT.csv pipe.bmp"},
};

// The definition every case starts from, as the writer lays it out: a save of it
// gives the same bytes again.
static std::string SavedLayout(const std::string& scratch) {
    std::string home = std::filesystem::current_path();
    EXPECT_EQ(chdir(scratch.c_str()), 0);
    memset(DefinitionTable, 0, sizeof DefinitionTable);
    for (int bone = 0; bone < BONE_COUNT; bone++) DefinitionTable[SECTION_BONES][bone][0] = bone * 3 - 7;
    CopyName(SuitName, "file safety");
    CopyName(TextureName, "DEFAULT.bmp");
    CopyName(DefinitionFileName, "layout.csv");
    EXPECT_EQ(WriteDefinitionFile(), 0);
    std::string layout = ReadFile("layout.csv");
    EXPECT_EQ(chdir(home.c_str()), 0);
    return layout;
}

static std::string ScriptFor(Action action, const std::string& shots) {
    Script script;
    auto waitForAnyKey = [&]() {
        script.At(0, "shot " + shots + "/message.png");
        script.At(200, "keydown 28");
        script.At(50, "keyup 28");
        script.Wait(150);
    };
    if (action == START_UP) waitForAnyKey();
    if (action == SAVE_AS_TARGET || action == SAVE_FAILING) SaveAs(script, "target.csv");
    if (action == SAVE_FAILING) waitForAnyKey();
    if (action == LOAD_PIPE) {
        OpenMenuItem(script, MENU_LOAD);
        Retype(script, "pipe.csv", 13);
        waitForAnyKey();
    }
    script.At(0, "shot " + shots + "/menu.png");
    script.At(100, "keydown 1");
    return script.text;
}

// Every name under the folder, sorted, folders with a final slash; links are not followed.
static std::string Listing(const std::string& place) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(place)) {
        std::string name = entry.path().lexically_relative(place).string();
        names.push_back(entry.symlink_status().type() == std::filesystem::file_type::directory ? name + "/" : name);
    }
    std::sort(names.begin(), names.end());
    std::string listing;
    for (const std::string& name : names) listing += (listing.empty() ? "" : " ") + name;
    return listing;
}

static std::map<std::string, std::string> RegularFileBytes(const std::string& place) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(place))
        if (entry.symlink_status().type() == std::filesystem::file_type::regular)
            files[entry.path().lexically_relative(place).string()] = ReadFile(entry.path());
    return files;
}

// A case's name or listing with the names it stands for put in.
static std::string Expanded(const char* name, pid_t pid) {
    std::string deepFolders;
    for (int depth = 1; depth <= DEEP_FOLDERS; depth++) deepFolders += (depth > 1 ? " " : "") + DeepFolder(depth);
    std::string text = name;
    for (auto [from, to] : {std::pair<std::string, std::string>{"{pid}", std::to_string(pid)},
                            {"{long}", LongName}, {"{deep folders}", deepFolders}, {"{deep}", DeepPath}})
        for (size_t at; (at = text.find(from)) != std::string::npos;) text.replace(at, from.size(), to);
    return text;
}

// Every extended attribute of the file, by name.
static std::map<std::string, std::string> Attributes(const std::string& path) {
    std::map<std::string, std::string> attributes;
    char names[65536], value[65536];
    ssize_t length = llistxattr(path.c_str(), names, sizeof names);
    for (const char* name = names; length > 0 && name < names + length; name += strlen(name) + 1) {
        ssize_t valueLength = lgetxattr(path.c_str(), name, value, sizeof value);
        attributes[name] = valueLength < 0 ? "(unreadable)" : std::string(value, (size_t)valueLength);
    }
    return attributes;
}

// Why the file system of the folder keeps no user attributes or no ACLs; empty when it keeps both.
static std::string AttributesRefused(const std::string& folder) {
    std::string probe = folder + "/probe";
    WriteFile(probe, "");
    EXPECT_EQ(chmod(probe.c_str(), 0664), 0);
    std::string refused;
    if (GiveStudioAttribute(probe) != 0) refused = std::string("no user attributes here: ") + strerror(errno);
    else if (GiveNobodyAcl(probe, AccessAcl) != 0) refused = std::string("no ACLs here: ") + strerror(errno);
    std::filesystem::remove(probe);
    return refused;
}

struct EditorRun {
    int status = -1;
    pid_t editor = -1;
    std::map<std::string, std::string> before; // the regular files as the editor found them
    struct stat checkedBefore = {};
    std::map<std::string, std::string> checkedAttributes;
    bool checkedExisted = false;
};

// The setting of the case, made in the editor's process before it starts; false
// when it can't be made here.
static bool MakeSetting(Setting setting) {
    if (setting == SIZE_LIMITED) {
        struct rlimit limit = {SIZE_LIMIT, SIZE_LIMIT};
        signal(SIGXFSZ, SIG_IGN);
        return setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    if (setting == VOLUME_MOUNTED)
        return unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
               mount("volume.csv", "target.csv", nullptr, MS_BIND, nullptr) == 0;
    return true;
}

// The case runs from inside its place, named "." so that the deep path stays
// within the path limit.
static const std::string Place = ".";

// The editor runs in place from a child that waits until the case has laid out
// its folder; as nobody, through setpriv, from a copy of the runner nobody may run.
static EditorRun RunCase(const Case& c, const std::string& dir, const std::string& runner) {
    const std::string& place = Place;
    int ready[2];
    EXPECT_EQ(pipe(ready), 0);
    fflush(stdout);
    fflush(stderr);
    EditorRun run;
    run.editor = fork();
    if (run.editor == 0) {
        close(ready[1]);
        char byte;
        if (read(ready[0], &byte, 1) != 0) _exit(EXEC_FAILED);
        int output = open((dir + "/output.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (chdir(place.c_str()) != 0 || output < 0 || dup2(output, STDOUT_FILENO) < 0 ||
            dup2(output, STDERR_FILENO) < 0)
            _exit(EXEC_FAILED);
        std::string script = dir + "/script.txt";
        if (!MakeSetting(c.setting)) _exit(NO_NAMESPACE);
        alarm(RUN_LIMIT_S); // an editor stuck in an open is ended, and the case fails
        if (c.user == NOBODY)
            execlp("setpriv", "setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", runner.c_str(),
                   script.c_str(), (char*)nullptr);
        else
            execl(runner.c_str(), runner.c_str(), script.c_str(), (char*)nullptr);
        _exit(EXEC_FAILED);
    }
    close(ready[0]);
    c.make(place, run.editor);
    run.before = RegularFileBytes(place);
    if (c.checked) {
        std::string checked = place + "/" + Expanded(c.checked, run.editor);
        run.checkedExisted = lstat(checked.c_str(), &run.checkedBefore) == 0;
        run.checkedAttributes = Attributes(checked);
    }
    close(ready[1]);
    int status = -1;
    waitpid(run.editor, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// The red of a failure message on its band, x 112 to 319 and y 115 to 124.
static int MessagePixels(const Shot& shot) { return CountColour(shot, 112, 115, 320, 125, Red); }

static void CheckCase(const Case& c, const std::string& dir, const EditorRun& run, const std::string& layout,
                      mode_t newFileMode) {
    const std::string& place = Place;
    EXPECT_EQ(run.status, 0);
    // under the size limit the shots too are refused
    if (c.setting != SIZE_LIMITED) {
        if (c.action == SAVE_FAILING) {
            EXPECT_TRUE(ShowsFailureMessage(LoadedShot(dir, "shots/message.png"), SaveFailed));
        } else if (c.action != SAVE_AS_TARGET) {
            EXPECT_GT(MessagePixels(LoadedShot(dir, "shots/message.png")), 100);
        }
        Shot menu = LoadedShot(dir, "shots/menu.png");
        EXPECT_TRUE(ShowsMenuTitle(menu));
        EXPECT_EQ(MessagePixels(menu), 0);
    }

    std::vector<std::string> holdingNew;
    for (const char* name : c.holdingNew) holdingNew.push_back(Expanded(name, run.editor));
    for (const std::string& name : holdingNew) { EXPECT_TRUE(HasLines(ReadFile(place + "/" + name), FileLines(layout))) << name; }
    for (const auto& [name, bytes] : run.before) {
        if (std::find(holdingNew.begin(), holdingNew.end(), name) == holdingNew.end()) {
            EXPECT_EQ(ReadFile(place + "/" + name), bytes) << name;
        }
    }
    struct stat now;
    if (c.fifo) { EXPECT_TRUE(lstat((place + "/" + c.fifo).c_str(), &now) == 0 && S_ISFIFO(now.st_mode)); }
    if (c.link) {
        char text[PATH_MAX] = {};
        EXPECT_TRUE(lstat((place + "/" + c.link).c_str(), &now) == 0 && S_ISLNK(now.st_mode));
        EXPECT_GT(readlink((place + "/" + c.link).c_str(), text, sizeof text - 1), 0);
        EXPECT_EQ(std::string(text), Expanded(c.linkText, run.editor));
    }
    if (c.checked) {
        std::string checked = place + "/" + Expanded(c.checked, run.editor);
        EXPECT_EQ(lstat(checked.c_str(), &now), 0);
        EXPECT_EQ(now.st_mode & PERMISSION_BITS, c.mode == NewFileMode ? newFileMode : c.mode);
        if (run.checkedExisted) {
            EXPECT_EQ(now.st_uid, run.checkedBefore.st_uid);
            EXPECT_EQ(now.st_gid, run.checkedBefore.st_gid);
            EXPECT_EQ(Attributes(checked), run.checkedAttributes);
        }
        if (c.sameFile) { EXPECT_TRUE(run.checkedExisted && now.st_ino == run.checkedBefore.st_ino); }
    }
    std::string listing = Listing(place), expected = Expanded(c.listing, run.editor);
    EXPECT_EQ(listing, expected);
}

using FileSafety = testing::TestWithParam<Case>;

TEST_P(FileSafety, SavesAndReadsKeepWhatTheFilesAre) {
    const Case& c = GetParam();
    if (c.needsRoot && geteuid() != 0)
        GTEST_SKIP() << "it needs root to give files to nobody and to run the editor as nobody";
    mode_t mask = umask(0);
    umask(mask);
    // Under /tmp, so that nobody can reach the folders and the runner.
    char base[] = "/tmp/file-safety-XXXXXX";
    ASSERT_TRUE(mkdtemp(base) && chmod(base, 0755) == 0);
    std::string runner = std::string(base) + "/as-editor-replay";
    std::filesystem::copy_file(REPLAY_RUNNER, runner);
    EXPECT_EQ(chmod(runner.c_str(), 0755), 0);
    std::string layout = SavedLayout(base);
    EXPECT_GT(layout.size(), SIZE_LIMIT); // so the size limit stops its save
    std::string dir = std::string(base) + "/case";
    MakeFolder(dir);
    MakeFolder(dir + "/place");
    MakeFolder(dir + "/shots");
    if (c.user == NOBODY) GiveToNobody(dir + "/shots");
    WriteFile(dir + "/place/DEFAULT.csv", layout);
    WriteBlankTexture(dir + "/place");
    WriteFile(dir + "/script.txt", ScriptFor(c.action, dir + "/shots"));
    for (const char* name : {"/place/DEFAULT.csv", "/place/DEFAULT.bmp", "/script.txt"})
        EXPECT_EQ(chmod((dir + name).c_str(), 0644), 0);
    std::string refused = c.needsAttributes ? AttributesRefused(dir) : "";
    std::string home = std::filesystem::current_path();
    if (refused.empty() && chdir((dir + "/place").c_str()) == 0) {
        EditorRun run = RunCase(c, dir, runner);
        if (run.status == NO_NAMESPACE) refused = "no private mount namespace here";
        else CheckCase(c, dir, run, layout, 0666 & ~mask);
    }
    EXPECT_EQ(chdir(home.c_str()), 0);
    std::filesystem::remove_all(base);
    if (!refused.empty()) GTEST_SKIP() << refused;
}

INSTANTIATE_TEST_SUITE_P(EveryCase, FileSafety, testing::ValuesIn(Cases));
