// gridloom --versions and --restore: the list newest first, a version put back
// through the safe save (the file it replaces kept as a version itself), and a
// clear error with status 1 or 2 for what cannot be done.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/args.h"
#include "app/versions.h"
#include "formats/file_io.h"
#include "formats/replaced_store.h"
#include "test_support.h"

namespace
{

class VersionsTest : public ::testing::Test
{
  protected:
    std::string old_state, user, path;
    void SetUp() override
    {
        old_state = std::getenv("XDG_STATE_HOME");
        setenv("XDG_STATE_HOME", make_temp_dir().c_str(), 1);
        user = make_temp_dir();
        path = user + "/level.mp";
    }
    void TearDown() override { setenv("XDG_STATE_HOME", old_state.c_str(), 1); }

    void save(const std::string &bytes)
    {
        ASSERT_EQ(file_replace(path, reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size()),
                  0);
    }
    // Runs the command; out and err get what it printed.
    int run(const std::vector<std::string> &args, std::string *out = nullptr,
            std::string *err = nullptr)
    {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        int status = versions_command(args);
        std::string o = testing::internal::GetCapturedStdout();
        std::string e = testing::internal::GetCapturedStderr();
        if (out)
            *out = o;
        if (err)
            *err = e;
        return status;
    }
    std::vector<std::string> contents()
    {
        std::vector<std::string> c;
        for (const ReplacedVersion &v : replaced_versions(path))
            c.push_back(read_file(v.path));
        return c;
    }
};

TEST_F(VersionsTest, ListsNewestFirstAndRestoresTheNewestOrN)
{
    for (const char *v : {"one", "two!", "three", "four"})
        save(v);
    std::string out;
    ASSERT_EQ(run({"--versions", path}, &out), 0);
    // Number, date and time, size; the newest first.
    std::vector<std::string> lines;
    for (size_t at = 0; at < out.size();) {
        size_t nl = out.find('\n', at);
        lines.push_back(out.substr(at, nl - at));
        at = nl + 1;
    }
    ASSERT_EQ(lines.size(), 4u) << out;
    EXPECT_EQ(lines[0], "Kept versions of " + path + ", newest first:");
    EXPECT_EQ(lines[1].substr(0, 5), "  1  ");
    EXPECT_EQ(lines[1].substr(lines[1].size() - 7), "5 bytes") << lines[1]; // "three"
    EXPECT_EQ(lines[2].substr(lines[2].size() - 7), "4 bytes") << lines[2]; // "two!"
    EXPECT_EQ(lines[3].substr(0, 5), "  3  ");
    EXPECT_EQ(lines[1].size(), std::string("  1  2027-01-04 14:37:28  5 bytes").size());

    // The newest back: "four" becomes a version itself.
    ASSERT_EQ(run({"--restore", path}, &out), 0);
    EXPECT_EQ(read_file(path), "three");
    EXPECT_NE(out.find("Put version 1 of " + path), std::string::npos) << out;
    EXPECT_NE(out.find("now version 1"), std::string::npos) << out;
    EXPECT_EQ(contents(), (std::vector<std::string>{"four", "three", "two!", "one"}));
    // Version 4, the oldest ("one").
    ASSERT_EQ(run({"--restore", path, "4"}, &out), 0);
    EXPECT_EQ(read_file(path), "one");
    EXPECT_EQ(contents(), (std::vector<std::string>{"three", "four", "three", "two!", "one"}));
    // Through args_parse, as the command line gives it.
    const char *argv[] = {"gridloom", "--restore", path.c_str(), "2", nullptr};
    testing::internal::CaptureStdout();
    EXPECT_EQ(args_parse(4, argv), 0);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(read_file(path), "four");
}

TEST_F(VersionsTest, BadNumbersAndUnknownFilesAreClearErrors)
{
    save("a");
    save("b");
    struct Row {
        std::vector<std::string> args;
        int status;
        const char *says;
    };
    const Row rows[] = {
        {{"--restore", path, "0"}, 2, "is not a version number"},
        {{"--restore", path, "x1"}, 2, "is not a version number"},
        {{"--restore", path, "-1"}, 2, "is not a version number"},
        {{"--restore", path, "2"}, 1, "no version 2 (1 kept"},
        {{"--restore", path, "1", "extra"}, 2, "too many arguments"},
        {{"--versions"}, 2, "--versions needs a FILE"},
        {{"--restore"}, 2, "--restore needs a FILE"},
        {{"--versions", user + "/unknown.mp"}, 1, "no kept versions of this file"},
        {{"--restore", user + "/unknown.mp"}, 1, "no kept versions of this file"},
        {{"--versions", user + "/no/such/dir.mp"}, 1, "no kept versions of this file"},
    };
    for (const Row &r : rows) {
        std::string out, err;
        EXPECT_EQ(run(r.args, &out, &err), r.status) << r.says;
        EXPECT_NE(err.find(r.says), std::string::npos) << err;
        EXPECT_TRUE(out.empty()) << out;
        EXPECT_EQ(read_file(path), "b"); // nothing changed
    }
    EXPECT_EQ(contents(), std::vector<std::string>{"a"});
}

// --help names the state folder where it really is.
TEST_F(VersionsTest, HelpNamesTheStateFolderWhereItIs)
{
    setenv("XDG_STATE_HOME", "/srv/ann/state", 1);
    const char *argv[] = {"gridloom", "--help", nullptr};
    testing::internal::CaptureStdout();
    EXPECT_EQ(args_parse(2, argv), 0);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("--versions FILE"), std::string::npos) << out;
    EXPECT_NE(out.find("--restore FILE [N]"), std::string::npos) << out;
    EXPECT_NE(out.find("\n/srv/ann/state/gridloom/ (recovery/, replaced/)"), std::string::npos)
        << out;
}

} // namespace
