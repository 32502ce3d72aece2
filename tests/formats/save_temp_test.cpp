// The temporary files of a save: what a killed writer leaves is removed by the
// next save into that directory, and nothing else is; saves killed at random
// moments leave nothing but the target once one more save has run. Both with
// the unnamed file first and with named files only.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <dirent.h>
#include <set>
#include <string>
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

// A child that has ended and is not waited for yet: a zombie.
pid_t ended_child_not_waited_for()
{
    pid_t pid = fork();
    if (pid == 0)
        _exit(0);
    siginfo_t info;
    waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT); // ended, still there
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

// Leftovers of ended writers (also one whose id now belongs to another process,
// and a zombie) go; files of running writers, files of unknown state and every
// file not of our exact form stay. Through both savers.
TEST_F(SaveTempTest, NextSaveRemovesOnlyWhatEndedWritersLeft)
{
    for (const Mode &m : MODES)
        for (bool all : {false, true}) {
            save_temp_allow_unnamed(m.unnamed);
            std::string dir = make_temp_dir(), outside = make_temp_dir();
            pid_t live = running_child();
            unsigned long long live_start = save_temp_start_of(live);
            ASSERT_NE(live_start, 0u);
            pid_t dead = ended_child();
            pid_t zombie = ended_child_not_waited_for();

            const std::vector<std::string> gone = {
                temp_name(dead, 12345),
                temp_name(dead, 0, "zzzzzz"),
                temp_name(live, live_start + 1), // the id was reused
                temp_name(zombie, 1),
            };
            const std::vector<std::string> kept = {
                temp_name(getpid(), save_temp_start_of(getpid())),
                temp_name(getpid(), 1, "OTHER1"), // our own id: never judged
                temp_name(live, live_start),
                temp_name(live, 0), // a running id with no start time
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
            want.insert({"target.mp", as_dir, as_link});
            EXPECT_EQ(entries(dir), want) << m.what << (all ? ", file_replace_all" : "");
            for (const std::string &n : kept)
                EXPECT_EQ(read_file(dir + "/" + n), "not to be touched") << n;
            EXPECT_EQ(read_file(outside + "/precious"), "elsewhere");
            EXPECT_EQ(read_file(dir + "/target.mp"), "new");
            stop(live);
            waitpid(zombie, nullptr, 0);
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
