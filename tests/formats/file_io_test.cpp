// Whole-file reading (regular files only, size caps) and the safe replace that
// every writer uses: a failed save leaves the old file and no stray file behind.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "formats/file_io.h"
#include "test_support.h"

namespace
{

std::vector<uint8_t> bytes_of(const std::string &s)
{
    return std::vector<uint8_t>(s.begin(), s.end());
}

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
    EXPECT_EQ(file_read_bytes(dir + "/f", 4, false, out), FILE_READ_OK);
    EXPECT_EQ(out, bytes_of("0123"));
    EXPECT_EQ(file_read_bytes(dir + "/f", 4, true, out), FILE_READ_TOO_BIG);
    EXPECT_EQ(file_read_bytes(dir + "/f", 10, true, out), FILE_READ_OK);
    EXPECT_EQ(out, bytes_of("0123456789"));
}

TEST(FileReplace, ReplacesKeepingPermissionsAndLinks)
{
    std::string dir = make_temp_dir();
    write_file(dir + "/real", "old contents");
    chmod((dir + "/real").c_str(), 0640);
    ASSERT_EQ(symlink("real", (dir + "/link").c_str()), 0);

    EXPECT_EQ(file_replace(dir + "/link", bytes_of("new")), 0);
    EXPECT_EQ(read_file(dir + "/real"), "new");
    struct stat st;
    ASSERT_EQ(lstat((dir + "/link").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(stat((dir + "/real").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(entries_in(dir), 2);

    EXPECT_EQ(file_replace(dir + "/fresh", bytes_of("")), 0);
    EXPECT_EQ(read_file(dir + "/fresh"), "");
}

TEST(FileReplace, FailureLeavesEverythingAsItWas)
{
    std::string dir = make_temp_dir();
    write_file(dir + "/ro", "keep me");
    chmod((dir + "/ro").c_str(), 0444);
    mkdir((dir + "/sub").c_str(), 0755);
    write_file(dir + "/sub/inner", "x");

    for (const char *name : {"/no/such/dir/f", "/sub", "/ro", "/sub/inner/f"})
        EXPECT_NE(file_replace(dir + name, bytes_of("new")), 0) << name;
    EXPECT_EQ(read_file(dir + "/ro"), "keep me");
    EXPECT_EQ(read_file(dir + "/sub/inner"), "x");
    EXPECT_EQ(entries_in(dir), 2);
    EXPECT_EQ(entries_in(dir + "/sub"), 1);
}
