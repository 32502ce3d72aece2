// The state folder under every condition a user's machine may put it in: read
// only, a file where a folder should be, full, a link, another user's, folders
// that others may read. In each, a save over a user's file is byte-exact, the
// recovery copy is written or not, state_health learns of every failure, nothing
// is written outside the state folder (never into the folder worked in), and
// whatever the state folder holds is the user's alone (folders 0700, files 0600).
// Run as an ordinary user: as root, the cases run under the uid of "nobody"
// (seteuid), so that permissions count; the cases that need root to be set up
// (another user's folder, a small file system) are skipped without it.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <pwd.h>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "formats/file_io.h"
#include "formats/replaced_store.h"
#include "formats/state_dir.h"
#include "formats/state_health.h"
#include "model/recovery_files.h"
#include "test_support.h"

namespace
{

// Every file and folder under path with its mode (links as links).
void walk(const std::string &path, std::vector<std::pair<std::string, mode_t>> &out)
{
    struct stat st;
    if (lstat(path.c_str(), &st) != 0)
        return;
    out.emplace_back(path, st.st_mode);
    if (S_ISDIR(st.st_mode))
        for (const std::string &n : state_list(path))
            walk(path + "/" + n, out);
}

std::vector<std::string> tree(const std::string &path)
{
    std::vector<std::pair<std::string, mode_t>> all;
    walk(path, all);
    std::vector<std::string> names;
    for (const auto &e : all)
        names.push_back(e.first.substr(path.size()));
    return names;
}

struct Case {
    const char *what;
    // Prepares <base>/state (XDG_STATE_HOME) with the folder's condition; runs as
    // the tested user, with as_root for steps only root may take. False: skip.
    std::function<bool(const std::string &base, const std::function<bool(std::function<bool()>)> &)>
        prepare;
    const char *why; // the reason told, or nullptr: the state folder works
};

int fill(const std::string &path)
{
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char> block(4096, 'x');
    while (write(fd, block.data(), block.size()) > 0) {
    }
    close(fd);
    return 0;
}

const Case CASES[] = {
    {"read-only state folder",
     [](const std::string &b, auto &) { return mkdir((b + "/state/gridloom").c_str(), 0500) == 0; },
     "state folder not writable"},
    {"a file where replaced/ and recovery/ should be",
     [](const std::string &b, auto &) {
         mkdir((b + "/state/gridloom").c_str(), 0700);
         write_file(b + "/state/gridloom/replaced", "a file");
         write_file(b + "/state/gridloom/recovery", "a file");
         return true;
     },
     "state folder not usable"},
    {"the state folder a link",
     [](const std::string &b, auto &) {
         return symlink((b + "/elsewhere").c_str(), (b + "/state/gridloom").c_str()) == 0;
     },
     "state folder is a link"},
    {"replaced/ and recovery/ links",
     [](const std::string &b, auto &) {
         mkdir((b + "/state/gridloom").c_str(), 0700);
         return symlink((b + "/elsewhere").c_str(), (b + "/state/gridloom/replaced").c_str()) ==
                    0 &&
                symlink((b + "/elsewhere").c_str(), (b + "/state/gridloom/recovery").c_str()) == 0;
     },
     "state folder is a link"},
    {"another user's state folder",
     [](const std::string &b, auto &as_root) {
         mkdir((b + "/state/gridloom").c_str(), 0777);
         return as_root([&] { return chown((b + "/state/gridloom").c_str(), 0, 0) == 0; });
     },
     "state folder owned by another user"},
    {"a full state folder",
     [](const std::string &b, auto &as_root) {
         std::string opts = "size=128k,mode=0700,uid=" + std::to_string(geteuid());
         bool mounted = as_root([&] {
             return unshare(CLONE_NEWNS) == 0 &&
                    mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                    mount("tmpfs", (b + "/state").c_str(), "tmpfs", 0, opts.c_str()) == 0;
         });
         return mounted && fill(b + "/state/filler") == 0;
     },
     "state folder full"},
    {"folders and files others may read",
     [](const std::string &b, auto &) {
         std::string g = b + "/state/gridloom";
         bool ok = mkdir(g.c_str(), 0755) == 0 && mkdir((g + "/recovery").c_str(), 0755) == 0 &&
                   mkdir((g + "/replaced").c_str(), 0777) == 0;
         write_file(g + "/recovery/lock", "");
         chmod((g + "/recovery/lock").c_str(), 0644);
         write_file(g + "/recovery/map-1.rec", "an older editor's part");
         chmod((g + "/recovery/map-1.rec").c_str(), 0664);
         chmod((g + "/replaced").c_str(), 0777);
         return ok;
     },
     nullptr},
};

class StateFolderTest : public ::testing::Test
{
  protected:
    std::string old_state;
    uid_t user = geteuid();
    void SetUp() override
    {
        old_state = std::getenv("XDG_STATE_HOME") ? std::getenv("XDG_STATE_HOME") : "";
        if (geteuid() == 0)
            if (passwd *pw = getpwnam("nobody"))
                user = pw->pw_uid;
        state_health_reset();
    }
    void TearDown() override
    {
        if (geteuid() != getuid()) {
            ASSERT_EQ(seteuid(getuid()), 0);
        }
        setenv("XDG_STATE_HOME", old_state.c_str(), 1);
        state_health_reset();
    }
};

TEST_F(StateFolderTest, EveryConditionSavesByteExactAndTellsWhatFailed)
{
    const bool root = geteuid() == 0;
    for (const Case &c : CASES) {
        SCOPED_TRACE(c.what);
        char tmpl[] = "/tmp/gridloom-state-test-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        std::string base = tmpl;
        if (root) {
            ASSERT_EQ(chown(base.c_str(), user, user), 0);
        }
        if (root) {
            ASSERT_EQ(seteuid(user), 0);
        }
        auto as_root = [&](std::function<bool()> step) {
            if (!root)
                return false;
            EXPECT_EQ(seteuid(0), 0);
            bool ok = step();
            EXPECT_EQ(seteuid(user), 0);
            return ok;
        };
        for (const char *d : {"/state", "/work", "/elsewhere"})
            ASSERT_EQ(mkdir((base + d).c_str(), 0700), 0);
        setenv("XDG_STATE_HOME", (base + "/state").c_str(), 1);
        if (!c.prepare(base, as_root)) {
            std::printf("skipped (needs root): %s\n", c.what);
            if (root) {
                ASSERT_EQ(seteuid(0), 0);
            }
            umount2((base + "/state").c_str(), MNT_DETACH);
            state_remove_tree(base);
            continue;
        }
        std::vector<std::string> state_before = tree(base + "/state");
        state_health_reset();

        // Two saves (the second replaces the first: a version is due) and a
        // recovery copy.
        std::string path = base + "/work/level.mp";
        std::string first(20000, 'a'), second(30000, 'b');
        auto save = [&](const std::string &bytes) {
            return file_replace(path, reinterpret_cast<const uint8_t *>(bytes.data()),
                                bytes.size());
        };
        ASSERT_EQ(save(first), 0);
        ASSERT_EQ(save(second), 0);
        EXPECT_EQ(read_file(path), second);
        // The copy's folder as the editor finds it: <state folder>/recovery only.
        std::string rec_root = state_dir() + "/recovery";
        RecoverySlot slot;
        if (state_make_dirs(rec_root) && recovery_claim(rec_root, slot)) {
            RecoveryParts parts;
            for (int p = 0; p < RECOVERY_PARTS; p++) {
                parts.bytes[p] = std::vector<uint8_t>(100 + p, uint8_t(p));
                parts.hash[p] = uint64_t(p + 1);
            }
            RecoveryManifest m;
            recovery_write(slot.dir, parts, m);
            recovery_release(slot);
        }

        std::string why;
        bool told = state_health_warning_due(&why);
        if (c.why) {
            EXPECT_TRUE(told);
            EXPECT_EQ(why, c.why);
            // Nothing new in the state folder (a full one may hold new empty folders).
            if (std::string(c.why) != "state folder full") {
                EXPECT_EQ(tree(base + "/state"), state_before);
            }
        } else {
            EXPECT_FALSE(told) << why;
            std::vector<ReplacedVersion> v = replaced_versions(path);
            ASSERT_EQ(v.size(), 1u);
            EXPECT_EQ(read_file(v[0].path), first);
            EXPECT_FALSE(slot.dir.empty());
            EXPECT_EQ(read_file(slot.dir + "/lock"), "");
        }
        // Never into the folder worked in, never through a link to elsewhere.
        EXPECT_EQ(state_list(base + "/work"), std::vector<std::string>{"level.mp"});
        EXPECT_TRUE(state_list(base + "/elsewhere").empty());
        // Whatever the editor made or opened in the state folder is the user's alone.
        std::vector<std::pair<std::string, mode_t>> all;
        walk(base + "/state/gridloom", all);
        for (const auto &e : all) {
            if (c.why)
                break; // refused as it stands
            if (S_ISDIR(e.second)) {
                EXPECT_EQ(e.second & 07777, 0700u) << e.first;
            } else
                EXPECT_EQ(e.second & 07777, 0600u) << e.first;
        }
        if (root) {
            ASSERT_EQ(seteuid(0), 0);
        }
        umount2((base + "/state").c_str(), MNT_DETACH);
        chmod((base + "/state/gridloom").c_str(), 0700);
        state_remove_tree(base);
    }
}

// A full state folder: the oldest versions of the file make room for the new
// one, never the newest; with no room at all, the save is still whole.
TEST_F(StateFolderTest, AFullStoreDropsTheOldestVersionsFirst)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "a small file system needs root to be mounted";
    char tmpl[] = "/tmp/gridloom-state-test-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    std::string base = tmpl;
    ASSERT_EQ(mkdir((base + "/state").c_str(), 0700), 0);
    ASSERT_EQ(mkdir((base + "/work").c_str(), 0700), 0);
    if (unshare(CLONE_NEWNS) != 0 ||
        mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tmpfs", (base + "/state").c_str(), "tmpfs", 0, "size=256k,mode=0700") != 0)
        GTEST_SKIP() << "no mount namespace here";
    setenv("XDG_STATE_HOME", (base + "/state").c_str(), 1);
    std::string path = base + "/work/big.tl";
    std::vector<std::string> saved;
    for (int i = 0; i < 12; i++) {
        saved.push_back(std::string(60000, char('a' + i)));
        ASSERT_EQ(file_replace(path, reinterpret_cast<const uint8_t *>(saved.back().data()),
                               saved.back().size()),
                  0);
        EXPECT_EQ(read_file(path), saved.back());
    }
    // Room for three or so: the newest are kept, in order, with no gap.
    std::vector<ReplacedVersion> v = replaced_versions(path);
    ASSERT_GE(v.size(), 2u);
    ASSERT_LT(v.size(), 5u);
    for (size_t k = 0; k < v.size(); k++)
        EXPECT_EQ(read_file(v[k].path), saved[saved.size() - 2 - k]) << k;
    std::string why;
    EXPECT_FALSE(state_health_warning_due(&why)) << why;
    umount2((base + "/state").c_str(), MNT_DETACH);
    state_remove_tree(base);
}

} // namespace
