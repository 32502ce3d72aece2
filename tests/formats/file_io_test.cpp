// Whole-file reading (regular files only, size caps) and the safe replace that
// every writer uses: a failed save leaves the old file and no stray file behind.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "formats/file_io.h"
#include "test_support.h"

namespace
{

// The byte count follows the string's length, so "" gives an empty vector, which the tests use to
// write a file of no bytes.
std::vector<uint8_t> bytes_of(const std::string &s)
{
    return std::vector<uint8_t>(s.begin(), s.end());
}

// Counts names at one level only: a subdirectory counts as one and what it holds is not added.
// Hidden names count too, so a temporary file left by a save raises the number whatever it is
// called. The directory must exist and be readable.
int entries_in(const std::string &dir)
{
    int n = 0;
    DIR *d = opendir(dir.c_str());
    while (dirent *e = readdir(d))
        if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
            n++;
    closedir(d);
    return n;
}

} // namespace

TEST(FileRead, RefusesWhatIsNotARegularFile)
{
    std::string dir = make_temp_dir();
    ASSERT_EQ(mkfifo((dir + "/fifo").c_str(), 0644), 0); // no writer: a blocking open would hang
    mkdir((dir + "/sub").c_str(), 0755);
    std::vector<uint8_t> out;
    // The last case passes an empty path. Joined like the others it would name the temporary
    // directory itself and only repeat the directory case.
    for (const char *name : {"/fifo", "/sub", "/missing", ""})
        EXPECT_EQ(file_read_bytes(name[0] ? dir + name : "", 100, false, out),
                  FILE_READ_CANNOT_OPEN)
            << name;
}

TEST(FileRead, CapCutsOrRefuses)
{
    std::string dir = make_temp_dir();
    write_file(dir + "/f", "0123456789");
    std::vector<uint8_t> out;
    // With the flag false the cap cuts: 10 bytes at cap 4 give the first 4 and still count as a
    // success. With it true the same file is refused.
    EXPECT_EQ(file_read_bytes(dir + "/f", 4, false, out), FILE_READ_OK);
    EXPECT_EQ(out, bytes_of("0123"));
    EXPECT_EQ(file_read_bytes(dir + "/f", 4, true, out), FILE_READ_TOO_BIG);
    // The cap is inclusive: 10 bytes at cap 10 are not too big.
    EXPECT_EQ(file_read_bytes(dir + "/f", 10, true, out), FILE_READ_OK);
    EXPECT_EQ(out, bytes_of("0123456789"));
}

TEST(FileReplace, ReplacesKeepingPermissionsAndLinks)
{
    std::string dir = make_temp_dir();
    write_file(dir + "/real", "old contents");
    chmod((dir + "/real").c_str(), 0640);
    // The target is relative, so it is looked up from the link's own directory and not from where
    // the test runs.
    ASSERT_EQ(symlink("real", (dir + "/link").c_str()), 0);

    EXPECT_EQ(file_replace(dir + "/link", bytes_of("new")), 0);
    EXPECT_EQ(read_file(dir + "/real"), "new");
    struct stat st;
    // lstat looks at the link itself and would show a regular file had the save renamed its new
    // file over the link. The stat below follows the link to see the permissions of the file that
    // was written.
    ASSERT_EQ(lstat((dir + "/link").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(stat((dir + "/real").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // Only real and link; a third entry would be a leftover temporary file.
    EXPECT_EQ(entries_in(dir), 2);

    // No bytes is a valid save: the file is created with length 0.
    EXPECT_EQ(file_replace(dir + "/fresh", bytes_of("")), 0);
    EXPECT_EQ(read_file(dir + "/fresh"), "");
}

TEST(FileReplace, FailureLeavesEverythingAsItWas)
{
    std::string dir = make_temp_dir();
    write_file(dir + "/ro", "keep me");
    // A rename needs write permission on the directory only, so it could replace this file in
    // spite of its mode. The refusal expected below has to come from the save looking at the
    // file's own permissions.
    chmod((dir + "/ro").c_str(), 0444);
    mkdir((dir + "/sub").c_str(), 0755);
    write_file(dir + "/sub/inner", "x");

    // In turn: the parent directory is missing, the target is a directory, the target is
    // read-only, and the parent is a regular file.
    for (const char *name : {"/no/such/dir/f", "/sub", "/ro", "/sub/inner/f"})
        EXPECT_NE(file_replace(dir + name, bytes_of("new")), 0) << name;
    EXPECT_EQ(read_file(dir + "/ro"), "keep me");
    EXPECT_EQ(read_file(dir + "/sub/inner"), "x");
    EXPECT_EQ(entries_in(dir), 2);
    EXPECT_EQ(entries_in(dir + "/sub"), 1);
}

// Saving through a symbolic link writes at the end of the chain and keeps every
// link; a chain that ends nowhere the save can write fails and keeps them too.
TEST(FileReplace, SavesThroughLinks)
{
    struct {
        const char *what;
        std::vector<std::pair<const char *, const char *>> links; // name, target
        const char *written;                                      // "" when the save fails
    } cases[] = {
        {"link to a file", {{"l", "real"}}, "real"},
        {"dangling link", {{"l", "missing"}}, "missing"},
        {"dangling link into a directory", {{"l", "sub/new"}}, "sub/new"},
        {"chain across directories", {{"l", "sub/l2"}, {"sub/l2", "../real"}}, "real"},
        {"loop", {{"l", "l2"}, {"l2", "l"}}, ""},
        {"link to itself", {{"l", "l"}}, ""},
        {"link to a directory", {{"l", "sub"}}, ""},
        {"link to a read-only file", {{"l", "ro"}}, ""},
        {"dangling link into a missing directory", {{"l", "none/x"}}, ""},
        {"dangling link to a name no DOS file has", {{"l", "a b"}}, ""},
    };
    for (const auto &c : cases) {
        // Each case gets its own directory, since all of them use the name l and the entry counts
        // must start afresh.
        std::string dir = make_temp_dir();
        write_file(dir + "/real", "old");
        write_file(dir + "/ro", "old");
        chmod((dir + "/ro").c_str(), 0444);
        mkdir((dir + "/sub").c_str(), 0755);
        // symlink does not look at its target, so loops and dangling links can be made in the
        // order listed.
        for (const auto &l : c.links)
            ASSERT_EQ(symlink(l.second, (dir + "/" + l.first).c_str()), 0) << c.what;
        // Both directories are counted because a temporary file could be left in either. For the
        // chain across directories the sum is 5: real, ro, sub and l, plus l2 inside sub.
        int before = entries_in(dir) + entries_in(dir + "/sub");

        int r = file_replace(dir + "/l", bytes_of("new"));
        EXPECT_EQ(r == 0, c.written[0] != '\0') << c.what;
        if (c.written[0]) {
            EXPECT_EQ(read_file(dir + "/" + c.written), "new") << c.what;
        }
        for (const auto &l : c.links) {
            // readlink writes no terminator, so one byte of the zeroed buffer is held back. It
            // returns the target's length, 7 for "sub/new", or -1 if a save had turned the link
            // into a regular file.
            char buf[64] = {};
            EXPECT_EQ(readlink((dir + "/" + l.first).c_str(), buf, sizeof buf - 1),
                      static_cast<ssize_t>(std::strlen(l.second)))
                << c.what << ": " << l.first << " is still the link";
        }
        EXPECT_EQ(read_file(dir + "/ro"), "old") << c.what;
        // Only these two targets did not exist before. The other successful cases overwrite real,
        // so the count must stay the same.
        bool created = std::string(c.written) == "missing" || std::string(c.written) == "sub/new";
        EXPECT_EQ(entries_in(dir) + entries_in(dir + "/sub"), before + (created ? 1 : 0))
            << c.what << ": nothing left behind";
    }
}

TEST(FileReplace, ChainDeeperThanTheSystemFollowsFails)
{
    std::string dir = make_temp_dir();
    write_file(dir + "/real", "old");
    std::string next = "real";
    // l0 points to real and each later link to the one before it, so opening l40 passes through 41
    // links and l39 through 40, the most Linux follows in one path.
    for (int i = 0; i < 41; i++) {
        std::string name = "l" + std::to_string(i);
        ASSERT_EQ(symlink(next.c_str(), (dir + "/" + name).c_str()), 0);
        next = name;
    }
    EXPECT_NE(file_replace(dir + "/" + next, bytes_of("new")), 0);
    EXPECT_EQ(file_replace(dir + "/l39", bytes_of("new")), 0); // 40 links: still followed
    EXPECT_EQ(read_file(dir + "/real"), "new");
}

// Names no DOS file could have are never created; one that exists already (the
// lists reach it by its short alias) can still be replaced.
TEST(FileReplace, NamesNoDosFileHasAreNotCreated)
{
    std::string dir = make_temp_dir();
    for (const char *name : {"No Files", "a*.mp", "what?.tl", " ", "x.p l"}) {
        // The check and the save must agree: a name the check turns down is also one the save will
        // not create.
        EXPECT_FALSE(file_name_creatable(dir + "/" + name)) << name;
        EXPECT_NE(file_replace(dir + "/" + name, bytes_of("x")), 0) << name;
    }
    EXPECT_EQ(entries_in(dir), 0);
    // A space in the directory part does not matter, nor does it matter that this directory does
    // not exist.
    EXPECT_TRUE(file_name_creatable(dir + "/my maps/LEVEL.MP")); // only the name counts
    write_file(dir + "/old name.mp", "old");
    EXPECT_EQ(file_replace(dir + "/old name.mp", bytes_of("new")), 0);
    EXPECT_EQ(read_file(dir + "/old name.mp"), "new");
}

TEST(FileReplaceAll, AllOrNoneOfSeveralFiles)
{
    std::string dir = make_temp_dir();
    write_file(dir + "/a", "old a");
    write_file(dir + "/c", "old c");
    chmod((dir + "/c").c_str(), 0444); // read-only: never replaced
    std::string failed;
    // The file that cannot be replaced comes last, so saving one file after another would already
    // have changed a and created b by the time it failed.
    std::vector<FileOut> files{{dir + "/a", bytes_of("new a")},
                               {dir + "/b", bytes_of("new b")},
                               {dir + "/c", bytes_of("new c")}};
    EXPECT_NE(file_replace_all(files, &failed), 0);
    EXPECT_EQ(failed, dir + "/c");
    EXPECT_EQ(read_file(dir + "/a"), "old a");
    EXPECT_EQ(entries_in(dir), 2); // no b, no temporary files

    // Drops c, the cause of the failure. The next name has a space, which file_replace would not
    // create but file_replace_all accepts.
    files.pop_back();
    files.push_back({dir + "/with space", bytes_of("new d")}); // any name from a shell
    EXPECT_EQ(file_replace_all(files), 0);
    EXPECT_EQ(read_file(dir + "/a"), "new a");
    EXPECT_EQ(read_file(dir + "/b"), "new b");
    EXPECT_EQ(read_file(dir + "/with space"), "new d");
    // a, b, "with space" and the read-only c, which is still there.
    EXPECT_EQ(entries_in(dir), 4);
}

namespace
{

// Runs a shell command as "nobody" (setpriv), for what another user does.
bool as_nobody(const std::string &command)
{
    if (geteuid() != 0)
        return false;
    std::string line = "setpriv --reuid=nobody --regid=nogroup --clear-groups sh -c '" + command +
                       "' >/dev/null 2>&1";
    return std::system(line.c_str()) == 0;
}

} // namespace

// The kernel's rule for protected links, in our own resolver: in a sticky folder
// that everyone may write, another user's link is not followed (the save fails,
// its target and every folder stay as they were, nothing is kept), unless that
// user owns the folder; the saver's own link, and any link elsewhere, still work.
TEST(FileReplace, AnotherUsersLinkInASharedStickyFolderIsNotFollowed)
{
    if (!as_nobody("true"))
        GTEST_SKIP() << "needs root and setpriv to make another user's link";
    std::string old_state = std::getenv("XDG_STATE_HOME") ? std::getenv("XDG_STATE_HOME") : "";
    std::string state = make_temp_dir();
    setenv("XDG_STATE_HOME", state.c_str(), 1);
    std::string mine = make_temp_dir();
    char tmpl[] = "/tmp/gridloom-sticky-test-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    std::string shared = tmpl; // as /tmp: ours, sticky, everyone may write
    ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
    std::string theirs = shared + "/theirs"; // a sticky folder of nobody's
    ASSERT_TRUE(as_nobody("mkdir " + theirs + " && chmod 1777 " + theirs));
    std::string open_dir = shared + "/open"; // everyone may write, not sticky
    ASSERT_EQ(mkdir(open_dir.c_str(), 0777), 0);
    ASSERT_EQ(chmod(open_dir.c_str(), 0777), 0);
    chmod(mine.c_str(), 0755); // nobody's links must reach our files

    struct Row {
        const char *what;
        std::string link;
        bool by_nobody;
        bool followed;
    };
    const Row rows[] = {
        {"another user's link in a shared sticky folder", shared + "/level.mp", true, false},
        {"our own link there", shared + "/own.mp", false, true},
        {"the folder owner's link in its sticky folder", theirs + "/level.mp", true, true},
        {"another user's link in a folder that is not sticky", open_dir + "/level.mp", true, true},
    };
    int n = 0;
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        std::string target = mine + "/notes" + std::to_string(n++) + ".txt";
        write_file(target, "my own text");
        if (r.by_nobody) {
            ASSERT_TRUE(as_nobody("ln -s " + target + " " + r.link));
        } else {
            ASSERT_EQ(symlink(target.c_str(), r.link.c_str()), 0);
        }
        std::string dir = r.link.substr(0, r.link.rfind('/'));
        int before = entries_in(dir);
        int r1 = file_replace(r.link, bytes_of("V100MAPDATA..."));
        int r2 = file_replace_all({{r.link, bytes_of("V100MAPDATA...")}});
        struct stat st;
        ASSERT_EQ(lstat(r.link.c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode)); // the link stays a link either way
        if (r.followed) {
            EXPECT_EQ(r1, 0);
            EXPECT_EQ(r2, 0);
            EXPECT_EQ(read_file(target), "V100MAPDATA...");
        } else {
            EXPECT_NE(r1, 0);
            EXPECT_NE(r2, 0);
            EXPECT_EQ(read_file(target), "my own text");
            EXPECT_EQ(entries_in(dir), before);
            EXPECT_EQ(entries_in(mine), n);
            // Nothing kept: the state folder holds nothing at all.
            EXPECT_EQ(entries_in(state), 0);
        }
    }
    // The files nobody made are removed as the folder's owner (root) may.
    std::system(("rm -rf " + shared).c_str());
    setenv("XDG_STATE_HOME", old_state.c_str(), 1);
}
