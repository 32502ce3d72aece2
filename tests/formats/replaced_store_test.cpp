// The replaced-file store: a save over a file keeps the old bytes in the state
// folder, the last 10 versions per path, nothing for a failed save, nothing for
// the editor's own state files, and nothing in the user's folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "formats/file_io.h"
#include "formats/map_file.h"
#include "formats/replaced_store.h"
#include "formats/state_dir.h"
#include "model/files.h"
#include "model/state.h"
#include "test_support.h"

namespace
{

// Every test gets its own state folder and a folder of "user" files.
class ReplacedStoreTest : public ::testing::Test
{
  protected:
    std::string old_state, state, user;
    void SetUp() override
    {
        old_state = std::getenv("XDG_STATE_HOME");
        state = make_temp_dir();
        user = make_temp_dir();
        setenv("XDG_STATE_HOME", state.c_str(), 1);
    }
    void TearDown() override { setenv("XDG_STATE_HOME", old_state.c_str(), 1); }

    std::string folder(const std::string &name) { return replaced_folder(user + "/" + name); }
    static int save(const std::string &path, const std::string &bytes)
    {
        return file_replace(path, reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
    }
};

TEST_F(ReplacedStoreTest, SaveOverAFileKeepsItsOldBytesByDateAndTime)
{
    std::string path = user + "/level.mp";
    ASSERT_EQ(save(path, "first"), 0);
    // A new file replaced nothing: no versions.
    EXPECT_TRUE(state_list(folder("level.mp")).empty());
    ASSERT_EQ(save(path, "second"), 0);
    EXPECT_EQ(read_file(path), "second");
    std::vector<std::string> kept = state_list(folder("level.mp"));
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(read_file(folder("level.mp") + "/" + kept[0]), "first");
    // YYYYmmdd-HHMMSS-NNN and the original extension, so "*.mp" lists it.
    EXPECT_EQ(kept[0].size(), 22u) << kept[0];
    EXPECT_EQ(kept[0].substr(19), ".mp");
    EXPECT_EQ(folder("level.mp"), state + "/gridloom/replaced" + user + "/level.mp");
    // Nothing new in the user's folder.
    EXPECT_EQ(state_list(user), std::vector<std::string>{"level.mp"});
}

TEST_F(ReplacedStoreTest, TheEleventhSaveDropsTheOldestVersion)
{
    std::string path = user + "/t.tl";
    for (int i = 0; i <= REPLACED_KEEP + 1; i++)
        ASSERT_EQ(save(path, "v" + std::to_string(i)), 0);
    // Twelve saves: eleven replaced versions, the ten newest kept (v1 .. v10).
    std::vector<std::string> kept = state_list(folder("t.tl"));
    ASSERT_EQ(kept.size(), size_t(REPLACED_KEEP));
    for (int i = 0; i < REPLACED_KEEP; i++)
        EXPECT_EQ(read_file(folder("t.tl") + "/" + kept[i]), "v" + std::to_string(i + 1))
            << kept[i];
    EXPECT_EQ(read_file(path), "v11");
}

TEST_F(ReplacedStoreTest, AFailedSaveKeepsNothingNewAndChangesNothing)
{
    std::string path = user + "/ro.pl";
    ASSERT_EQ(save(path, "old"), 0);
    ASSERT_EQ(save(path, "older is kept"), 0);
    size_t before = state_list(folder("ro.pl")).size();
    chmod(path.c_str(), 0444); // read-only: the save is refused
    EXPECT_NE(save(path, "new"), 0);
    EXPECT_EQ(read_file(path), "older is kept");
    EXPECT_EQ(state_list(folder("ro.pl")).size(), before);
    chmod(path.c_str(), 0644);

    // All or nothing for gridloom-convert: a second output that cannot be made
    // keeps no version of the first, which stays as it was.
    std::string a = user + "/a.tmx";
    ASSERT_EQ(save(a, "a0"), 0);
    std::vector<FileOut> outs = {{a, {'a', '1'}}, {user + "/missing/dir/b.png", {'b'}}};
    EXPECT_NE(file_replace_all(outs), 0);
    EXPECT_EQ(read_file(a), "a0");
    EXPECT_TRUE(state_list(folder("a.tmx")).empty());
    outs[1].native_path = user + "/b.png";
    ASSERT_EQ(save(outs[1].native_path, "b0"), 0);
    EXPECT_EQ(file_replace_all(outs), 0);
    ASSERT_EQ(state_list(folder("a.tmx")).size(), 1u);
    EXPECT_EQ(read_file(folder("a.tmx") + "/" + state_list(folder("a.tmx"))[0]), "a0");
    ASSERT_EQ(state_list(folder("b.png")).size(), 1u);
}

TEST_F(ReplacedStoreTest, TheEditorsOwnFilesAndAMissingHomeKeepNothing)
{
    // The recovery copy's own writes, and any file inside the state folder.
    std::string own = state + "/gridloom/recovery/state";
    ASSERT_TRUE(state_make_dirs(state + "/gridloom/recovery"));
    for (int i = 0; i < 2; i++) {
        ASSERT_EQ(file_replace_own(own, reinterpret_cast<const uint8_t *>("x"), 1), 0);
        ASSERT_EQ(save(own, "y"), 0);
    }
    EXPECT_EQ(state_list(state + "/gridloom"), std::vector<std::string>{"recovery"});

    // No state folder at all: saves still work and keep nothing anywhere.
    std::string old_home = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("XDG_STATE_HOME", "relative/is/ignored", 1);
    unsetenv("HOME");
    EXPECT_EQ(state_dir(), "");
    std::string path = user + "/nohome.mp";
    EXPECT_EQ(save(path, "1"), 0);
    EXPECT_EQ(save(path, "2"), 0);
    EXPECT_EQ(read_file(path), "2");
    EXPECT_EQ(state_list(user), std::vector<std::string>{"nohome.mp"});
    // HOME alone gives ~/.local/state.
    setenv("HOME", user.c_str(), 1);
    EXPECT_EQ(state_dir(), user + "/.local/state/gridloom");
    setenv("HOME", old_home.c_str(), 1);
}

TEST_F(ReplacedStoreTest, AKeptMapIsAnOrdinaryFileTheEditorLoads)
{
    start_editor_in_temp_dir();
    std::string path = user + "/m.mp";
    mapsize_x = 7;
    mapsize_y = 9;
    mapinfo[3][4].plane[0] = 5;
    ASSERT_EQ(map_write_file(path), 0);
    mapinfo[3][4].plane[0] = 6;
    ASSERT_EQ(map_write_file(path), 0);
    std::vector<std::string> kept = state_list(folder("m.mp"));
    ASSERT_EQ(kept.size(), 1u);
    clear_all_cells();
    ASSERT_EQ(map_read_file(folder("m.mp") + "/" + kept[0]), MAP_OK);
    EXPECT_EQ(mapsize_x, 7);
    EXPECT_EQ(mapinfo[3][4].plane[0], 5);
}

// Versions are ordered by their number, not by the time in their names: after
// the clock went back (a change of daylight saving time, a clock set right),
// the newest version is still the one kept, and the oldest by number goes.
TEST_F(ReplacedStoreTest, TheNumberNotTheTimeOrdersVersions)
{
    std::string path = user + "/dst.mp";
    ASSERT_EQ(save(path, "current"), 0);
    ASSERT_TRUE(state_make_dirs(folder("dst.mp")));
    // Ten versions kept in an hour the clock has since gone back over.
    for (int i = 1; i <= REPLACED_KEEP; i++) {
        char name[64];
        std::snprintf(name, sizeof name, "/20991031-0259%02d-%03d.mp", 60 - i, i);
        write_file(folder("dst.mp") + name, "old " + std::to_string(i));
    }
    ASSERT_EQ(save(path, "newer"), 0);
    std::vector<ReplacedVersion> v = replaced_versions(path);
    ASSERT_EQ(v.size(), size_t(REPLACED_KEEP));
    EXPECT_EQ(read_file(v[0].path), "current"); // the newest, though its time is earlier
    EXPECT_EQ(v[0].number, unsigned(REPLACED_KEEP + 1));
    EXPECT_EQ(read_file(v.back().path), "old 2"); // "old 1" was the oldest
    for (size_t k = 1; k < v.size(); k++)
        EXPECT_EQ(read_file(v[k].path), "old " + std::to_string(REPLACED_KEEP + 1 - k));
}

// A file whose versions' folder would be too long a path to open keeps no
// version and makes no folder at all.
TEST_F(ReplacedStoreTest, ALongPathMakesNoEmptyFolders)
{
    ASSERT_EQ(chdir(user.c_str()), 0);
    std::string dir = user;
    while (dir.size() + 250 < PATH_MAX - 40) {
        std::string part(200, char('a' + dir.size() % 26));
        ASSERT_EQ(mkdir(part.c_str(), 0700), 0);
        ASSERT_EQ(chdir(part.c_str()), 0);
        dir += "/" + part;
    }
    std::string part(PATH_MAX - 60 - dir.size(), 'z');
    ASSERT_EQ(mkdir(part.c_str(), 0700), 0);
    dir += "/" + part;
    ASSERT_LT(dir.size() + 10, size_t(PATH_MAX));
    ASSERT_EQ(save(dir + "/long.mp", "1"), 0);
    ASSERT_EQ(save(dir + "/long.mp", "2"), 0);
    EXPECT_EQ(read_file(dir + "/long.mp"), "2");
    ASSERT_EQ(chdir("/"), 0);
    EXPECT_TRUE(state_list(state).empty());
}

// A save killed at random moments while the old version is copied: every file
// under replaced/ is whole, equal to some version saved before, byte for byte.
TEST_F(ReplacedStoreTest, KilledWhileKeepingLeavesOnlyWholeVersions)
{
    std::string path = user + "/killed.tl";
    std::vector<std::string> versions;
    for (int i = 0; i < 8; i++)
        versions.push_back(std::string(size_t(1) << 20, char('a' + i)) + std::to_string(i));
    ASSERT_EQ(save(path, versions[0]), 0);
    for (int k = 0; k < 60; k++) {
        pid_t writer = fork();
        if (writer == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            for (int i = 1;; i = i % 7 + 1)
                save(path, versions[size_t(i)]);
        }
        usleep(static_cast<useconds_t>(2000 + (k * 7919) % 30000));
        kill(writer, SIGKILL);
        waitpid(writer, nullptr, 0);
    }
    std::string top = state + "/gridloom/replaced";
    std::vector<std::string> stack{top};
    int seen = 0;
    while (!stack.empty()) {
        std::string d = stack.back();
        stack.pop_back();
        for (const std::string &n : state_list(d)) {
            std::string p = d + "/" + n;
            struct stat st;
            ASSERT_EQ(lstat(p.c_str(), &st), 0);
            if (S_ISDIR(st.st_mode)) {
                stack.push_back(p);
                continue;
            }
            if (n.compare(0, 15, ".gridloom-save-") == 0)
                continue; // a killed writer's temporary, swept by the next save
            std::string bytes = read_file(p);
            seen++;
            EXPECT_NE(std::find(versions.begin(), versions.end(), bytes), versions.end())
                << p << " holds " << bytes.size() << " bytes of no saved version";
        }
    }
    EXPECT_GT(seen, 0);
    EXPECT_NE(std::find(versions.begin(), versions.end(), read_file(path)), versions.end());
}

} // namespace
