// The temporary files of a save: what a killed writer leaves is removed by the
// next save into that directory (a file whose writer's lock can be taken), and
// nothing else is, also across pid namespaces; saves killed at random
// moments leave nothing but the target once one more save has run. Both with
// the unnamed file first and with named files only.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <set>
#include <string>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "formats/file_io.h"
#include "formats/save_temp.h"
#include "test_support.h"

namespace
{

std::set<std::string> entries(const std::string &dir)
{
    std::set<std::string> names;
    DIR *d = opendir(dir.c_str());
    while (dirent *e = readdir(d))
        if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
            names.insert(e->d_name);
    closedir(d);
    return names;
}

std::string temp_name(long pid, unsigned long long start, const char *suffix = "Ab3xY9")
{
    return ".gridloom-save-" + std::to_string(pid) + "-" + std::to_string(start) + "-" + suffix;
}

// A child that runs until killed (and dies with the test).
pid_t running_child()
{
    pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        for (;;)
            pause();
    }
    return pid;
}

// The id of a process that has ended and been waited for.
pid_t ended_child()
{
    pid_t pid = fork();
    if (pid == 0)
        _exit(0);
    waitpid(pid, nullptr, 0);
    return pid;
}

void stop(pid_t pid)
{
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

struct Mode {
    const char *what;
    bool unnamed;
};
const Mode MODES[] = {{"unnamed file first", true}, {"named files only", false}};

class SaveTempTest : public ::testing::Test
{
  protected:
    void TearDown() override { save_temp_allow_unnamed(true); }
};

} // namespace

TEST(SaveTempName, OnlyTheExactFormIsOurs)
{
    long pid;
    unsigned long long start;
    ASSERT_TRUE(save_temp_parse_name(".gridloom-save-1234-5678-aZ09bY", &pid, &start));
    EXPECT_EQ(pid, 1234);
    EXPECT_EQ(start, 5678u);
    EXPECT_TRUE(save_temp_parse_name(".gridloom-save-7-0-AAAAAA", &pid, &start));
    ASSERT_TRUE(save_temp_parse_name(".gridloom-save-2147483647-18446744073709551615-AAAAAA", &pid,
                                     &start));
    EXPECT_EQ(pid, 2147483647);
    EXPECT_EQ(start, 18446744073709551615ull);
    for (const char *name :
         {".gridloom-save-AbCdEf",            // the form without the writer
          ".gridloom-save-1234-5678-aZ09b",   // five letters
          ".gridloom-save-1234-5678-aZ09bYc", // seven
          ".gridloom-save-1234-5678-aZ0.bY",  // not a letter or digit
          ".gridloom-save-01234-5678-aZ09bY", // a leading zero
          ".gridloom-save-0-5678-aZ09bY",     // no process 0
          ".gridloom-save-1234-05-aZ09bY",
          ".gridloom-save-99999999999-1-aZ09bY", // above any process id
          ".gridloom-save-2147483648-1-aZ09bY",
          ".gridloom-save-1-18446744073709551616-aZ09bY", // above the start's range
          ".gridloom-save-1-99999999999999999999-aZ09bY", ".gridloom-save--5678-aZ09bY",
          ".gridloom-save-1234-aZ09bY", "gridloom-save-1234-5678-aZ09bY",
          "x.gridloom-save-1234-5678-aZ09bY", ".gridloom-save-1234-5678-aZ09bY~"})
        EXPECT_FALSE(save_temp_parse_name(name, &pid, &start)) << name;
}

namespace
{

// A child that holds the writer's lock on a file until killed (and dies with
// the test), as a writer between making its file and renaming it does. With
// own_pids, in a pid namespace of its own (unshare; false when that cannot be
// had), so that the id in the file's name means nothing here.
pid_t lock_holder(const std::string &path, bool own_pids = false)
{
    int ready[2];
    if (pipe(ready) != 0)
        return -1;
    pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        close(ready[0]);
        if (own_pids) {
            // unshare --pid --fork: the next child is pid 1 of a namespace of its own.
            if (unshare(CLONE_NEWPID) != 0)
                _exit(3);
            pid_t inner = fork();
            if (inner != 0) {
                int status = 0;
                waitpid(inner, &status, 0);
                _exit(0);
            }
            prctl(PR_SET_PDEATHSIG, SIGKILL);
        }
        int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
        char ok = fd >= 0 && flock(fd, LOCK_EX) == 0 && (!own_pids || getpid() == 1) ? 'y' : 'n';
        if (write(ready[1], &ok, 1) != 1)
            _exit(1);
        for (;;)
            pause();
    }
    close(ready[1]);
    char ok = 'n';
    bool got = read(ready[0], &ok, 1) == 1;
    close(ready[0]);
    if (!got || ok != 'y') {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        return -1;
    }
    return pid;
}

bool held(const std::string &path)
{
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    bool locked = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) != 0;
    if (fd >= 0)
        close(fd);
    return locked;
}

} // namespace

// Leftovers of writers that no longer hold their lock go, whatever process id
// their names carry (an ended one, a running one, ours with another start);
// files whose lock is held (also by a writer in another pid namespace, whose id
// here may belong to anyone), this process's own, and every file not of our
// exact form or not a regular file, stay.
// Through both savers.
TEST_F(SaveTempTest, NextSaveRemovesOnlyFilesWhoseWriterIsGone)
{
    for (const Mode &m : MODES)
        for (bool all : {false, true}) {
            save_temp_allow_unnamed(m.unnamed);
            std::string dir = make_temp_dir(), outside = make_temp_dir();
            pid_t live = running_child();
            pid_t dead = ended_child();

            const std::vector<std::string> gone = {
                temp_name(dead, 12345),
                temp_name(live, save_temp_start_of(live)), // runs, but holds no lock on it
                temp_name(getpid(), 1),                    // our id, another start: not ours
            };
            const std::vector<std::string> locked = {
                temp_name(live, save_temp_start_of(live), "Locked"),
                temp_name(1, 1, "InNsp1"), // pid 1 of another namespace
            };
            const std::vector<std::string> kept = {
                temp_name(getpid(), save_temp_start_of(getpid())), // this process's own
                ".gridloom-save-AbCdEf",
                temp_name(dead, 1, "abcde"),
                ".gridloom-save-0" + std::to_string(dead) + "-1-abcdef",
                "x" + temp_name(dead, 1),
                temp_name(dead, 1) + ".mp",
            };
            for (const std::string &n : gone)
                write_file(dir + "/" + n, "left by a writer");
            for (const std::string &n : kept)
                write_file(dir + "/" + n, "not to be touched");
            std::vector<pid_t> holders;
            for (size_t i = 0; i < locked.size(); i++) {
                write_file(dir + "/" + locked[i], "being written");
                holders.push_back(lock_holder(dir + "/" + locked[i], i == 1));
                if (holders.back() < 0) // no pid namespace without privilege
                    holders.back() = lock_holder(dir + "/" + locked[i], false);
                ASSERT_GT(holders.back(), 0);
            }
            // Not regular files of ours: a directory and a link under a dead writer's name.
            std::string as_dir = temp_name(dead, 7, "dir000"),
                        as_link = temp_name(dead, 7, "lnk000");
            ASSERT_EQ(mkdir((dir + "/" + as_dir).c_str(), 0755), 0);
            write_file(outside + "/precious", "elsewhere");
            ASSERT_EQ(symlink((outside + "/precious").c_str(), (dir + "/" + as_link).c_str()), 0);

            std::vector<uint8_t> bytes{'n', 'e', 'w'};
            int r = all ? file_replace_all({{dir + "/target.mp", bytes}})
                        : file_replace(dir + "/target.mp", bytes);
            EXPECT_EQ(r, 0) << m.what << all;

            std::set<std::string> want(kept.begin(), kept.end());
            want.insert(locked.begin(), locked.end());
            want.insert({"target.mp", as_dir, as_link});
            EXPECT_EQ(entries(dir), want) << m.what << (all ? ", file_replace_all" : "");
            for (const std::string &n : kept)
                EXPECT_EQ(read_file(dir + "/" + n), "not to be touched") << n;
            EXPECT_EQ(read_file(outside + "/precious"), "elsewhere");
            EXPECT_EQ(read_file(dir + "/target.mp"), "new");
            // Once its writer has ended, the next save removes the file.
            for (pid_t h : holders)
                stop(h);
            for (const std::string &n : locked) // a namespace's own child ends a moment later
                for (int tries = 0; tries < 200 && held(dir + "/" + n); tries++)
                    usleep(10000);
            ASSERT_EQ(file_replace(dir + "/target.mp", bytes), 0);
            for (const std::string &n : locked)
                EXPECT_EQ(entries(dir).count(n), 0u) << n;
            stop(live);
        }
}

// Saves in two pid namespaces into one folder (a container sharing it): every
// save succeeds, none removes the other's file while it is written.
TEST_F(SaveTempTest, WritersInTwoPidNamespacesNeverRemoveEachOthersFile)
{
    if (system("unshare --pid --fork --mount-proc true >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no pid namespace without privilege here";
    for (const Mode &m : MODES) {
        save_temp_allow_unnamed(m.unnamed);
        std::string dir = make_temp_dir();
        const std::vector<uint8_t> big(64 * 1024, 'b');
        int failed[2] = {0, 0};
        int pipes[2][2];
        pid_t writers[2];
        for (int w = 0; w < 2; w++) {
            ASSERT_EQ(pipe(pipes[w]), 0);
            writers[w] = fork();
            if (writers[w] == 0) {
                prctl(PR_SET_PDEATHSIG, SIGKILL);
                // unshare --pid --fork --mount-proc: pid 1 of a namespace of its
                // own, with a /proc of that namespace.
                if (unshare(CLONE_NEWPID | CLONE_NEWNS) != 0)
                    _exit(3);
                if (w == 1)
                    usleep(30000); // another start time, so that the names differ
                pid_t inner = fork();
                if (inner != 0) {
                    waitpid(inner, nullptr, 0);
                    _exit(0);
                }
                prctl(PR_SET_PDEATHSIG, SIGKILL);
                if (mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                    mount("proc", "/proc", "proc", 0, nullptr) != 0)
                    _exit(4);
                // pid 1 in both namespaces: the same id in every name.
                int fails = 0;
                for (int i = 0; i < 150; i++)
                    fails += file_replace(dir + "/out" + std::to_string(w) + ".mp", big) != 0;
                if (write(pipes[w][1], &fails, sizeof fails) != sizeof fails)
                    _exit(1);
                _exit(0);
            }
            close(pipes[w][1]);
        }
        for (int w = 0; w < 2; w++) {
            ASSERT_EQ(read(pipes[w][0], &failed[w], sizeof failed[w]),
                      static_cast<ssize_t>(sizeof failed[w]));
            close(pipes[w][0]);
            waitpid(writers[w], nullptr, 0);
        }
        EXPECT_EQ(failed[0] + failed[1], 0) << m.what;
        EXPECT_EQ(entries(dir), (std::set<std::string>{"out0.mp", "out1.mp"})) << m.what;
    }
}

// A writer killed at a random moment of its saves: after one more save into the
// directory, the target is all there is.
TEST_F(SaveTempTest, KilledSavesLeaveNothingAfterOneMoreSave)
{
    for (const Mode &m : MODES) {
        save_temp_allow_unnamed(m.unnamed);
        std::string dir = make_temp_dir();
        const std::vector<uint8_t> big(256 * 1024, 'b');
        int left = 0;
        for (int i = 0; i < 40; i++) {
            pid_t writer = fork();
            if (writer == 0) {
                prctl(PR_SET_PDEATHSIG, SIGKILL);
                for (;;) {
                    file_replace(dir + "/a.mp", big);
                    file_replace_all({{dir + "/b.tl", big}, {dir + "/a.mp", big}});
                }
            }
            usleep(static_cast<useconds_t>(1000 + (i * 7919) % 20000));
            stop(writer);
            left += static_cast<int>(entries(dir).size()) > 2;
            ASSERT_EQ(file_replace(dir + "/a.mp", big), 0);
            std::set<std::string> names = entries(dir);
            names.erase("b.tl");
            ASSERT_EQ(names, std::set<std::string>{"a.mp"}) << m.what << ", kill " << i;
        }
        // How often a kill left a file behind, for a look (not a condition).
        std::printf("%s: %d of 40 kills left a temporary file\n", m.what, left);
    }
}
