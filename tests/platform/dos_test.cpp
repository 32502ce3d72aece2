// Tests of the DOS drive and directory services on real temporary directories:
// drives and their current directories, the name resolver, the directory search
// with its order, attributes and short aliases, and what happens when the file
// system changes underneath.
#include "platform/dos.h"

#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{

// Creates the file or empties an existing one. The stream closes on return, so the bytes can be
// read back at once. A relative path is taken from the process directory, which one test below
// relies on.
void put_file(const std::string &path, const std::string &bytes = "")
{
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << bytes;
}

// A file that cannot be opened reads as an empty string, so comparing with non-empty contents also
// proves that the file is there.
std::string get_file(const std::string &path)
{
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// Asks the system instead of the drive services, so the tests can tell whether the process really
// moved or only the recorded directory did.
std::string process_cwd()
{
    char buf[4096];
    return getcwd(buf, sizeof buf) ? buf : "";
}

std::vector<std::string> names_of(const std::vector<DosEntry> &list)
{
    std::vector<std::string> names;
    for (const DosEntry &e : list)
        names.push_back(e.name);
    return names;
}

// Compares names with their case. The result points into the list and is valid only as long as
// that vector lives unchanged; nullptr means not listed.
const DosEntry *entry_named(const std::vector<DosEntry> &list, const std::string &name)
{
    for (const DosEntry &e : list)
        if (e.name == name)
            return &e;
    return nullptr;
}

// Four drive roots under one temporary directory; C: starts in c/work/maps.
struct DosTest : ::testing::Test {
    // base is the temporary directory and the single letters are the native paths of the drive
    // roots in it. maps is the directory on C: where the drive services start.
    std::string base, a, c, d, e, maps;
    // The drive services move the process itself, so the directory from before the test has to be
    // kept for TearDown.
    std::string saved_cwd;

    void SetUp() override
    {
        saved_cwd = process_cwd();
        // mkdtemp writes the final name into this buffer, so it must be a writable array and not a
        // string literal.
        char tmpl[] = "/tmp/gridloom-dos-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        base = tmpl;
        a = base + "/a";
        c = base + "/c";
        d = base + "/d";
        e = base + "/e";
        maps = c + "/work/maps";
        fs::create_directories(maps);
        fs::create_directories(c + "/work/other");
        fs::create_directories(d + "/docs");
        fs::create_directories(a);
        fs::create_directories(e);
        // Comes last because the roots and the start directory have to exist by now. It also moves
        // the process into maps.
        dos_init_roots(a, c, d, e, maps);
    }
    void TearDown() override
    {
        // Leaves the temporary tree before it is deleted; otherwise the next test would start in a
        // directory that no longer exists. The unused variable takes a result that the compiler
        // may warn about when it is dropped.
        [[maybe_unused]] int r = chdir(saved_cwd.c_str());
        std::error_code ec;
        // With an error_code the removal reports trouble without throwing, so cleaning up cannot
        // fail a test that has passed.
        fs::remove_all(base, ec);
    }
};

TEST_F(DosTest, DrivesStartAtTheirRootsAndKeepTheirOwnDirectories)
{
    // Drives count from 1 for A:, so C: is 3.
    EXPECT_EQ(dos_getdrive(), 3);
    EXPECT_EQ(dos_getcwd_native(), maps);
    EXPECT_EQ(dos_getcwd_display(), "C:\\work\\maps");
    EXPECT_EQ(process_cwd(), maps);

    const struct {
        int drive;
        std::string root;
        const char *display;
    } roots[] = {{1, a, "A:\\"}, {4, d, "D:\\"}, {5, e, "E:\\"}};
    for (const auto &r : roots) {
        dos_setdrive(r.drive);
        EXPECT_EQ(dos_getdrive(), r.drive);
        EXPECT_EQ(dos_getcwd_native(), r.root);
        EXPECT_EQ(dos_getcwd_display(), r.display);
        EXPECT_EQ(process_cwd(), r.root);
    }

    // D: moves into docs; C: is still where it was, and so is D: afterwards.
    dos_setdrive(4);
    ASSERT_EQ(dos_chdir("docs"), 0);
    EXPECT_EQ(process_cwd(), d + "/docs");
    dos_setdrive(3);
    EXPECT_EQ(dos_getcwd_native(), maps);
    EXPECT_EQ(process_cwd(), maps);
    dos_setdrive(4);
    EXPECT_EQ(dos_getcwd_display(), "D:\\docs");

    // Changing another drive's directory leaves the current drive and process alone.
    dos_setdrive(3);
    ASSERT_EQ(dos_chdir("D:\\"), 0);
    // E: is still at its root, where ".." stays put and counts as success.
    ASSERT_EQ(dos_chdir("e:.."), 0);
    EXPECT_EQ(dos_getdrive(), 3);
    EXPECT_EQ(process_cwd(), maps);
    // D: was left in docs and sent to its root while C: was current. Selecting it shows that the
    // change was recorded for D: alone.
    dos_setdrive(4);
    EXPECT_EQ(dos_getcwd_native(), d);
}

TEST_F(DosTest, DriveThatCannotBeEnteredLeavesTheCurrentDrive)
{
    put_file(base + "/plainfile");
    // Three ways for a drive to be unusable: A: has a missing root, D: an empty path, and E: a
    // root that is a plain file.
    dos_init_roots(base + "/missing", c, "", base + "/plainfile", maps);
    // Besides those three, the list tries B:, which has no root, and numbers outside the five
    // drives. dos_setdrive gives no result to check here, so the current drive is asked for
    // afterwards.
    for (int drive : {0, 1, 2, 4, 5, 6, 27, -1}) {
        dos_setdrive(drive);
        EXPECT_EQ(dos_getdrive(), 3) << "drive " << drive;
        EXPECT_EQ(process_cwd(), maps);
    }
    EXPECT_EQ(dos_resolve("D:x.mp"), "");
    EXPECT_EQ(dos_chdir("A:\\"), -1);

    // A root that vanishes after start-up.
    dos_init_roots(a, c, d, e, maps);
    // The root was valid when the drives were set up, so the check has to happen again when the
    // drive is entered.
    fs::remove_all(e);
    dos_setdrive(5);
    EXPECT_EQ(dos_getdrive(), 3);
}

TEST_F(DosTest, ResolverTable)
{
    put_file(maps + "/Level.mp", "L");
    put_file(c + "/work/other/a.mp");
    put_file(c + "/file.txt");
    // The last part of a name may be missing, but the directories before it must exist. So "sub\"
    // resolves to maps/sub although there is no such entry, while "nodir\x.mp" gives an empty
    // string.
    const struct {
        const char *name;
        std::string want; // "" = cannot be reached
    } cases[] = {
        {"x.mp", maps + "/x.mp"}, // need not exist: Save creates it
        {".\\x.mp", maps + "/x.mp"},
        {"..\\other\\a.mp", c + "/work/other/a.mp"},
        {"../other/a.mp", c + "/work/other/a.mp"},
        {"..\\other/a.mp", c + "/work/other/a.mp"},
        {"\\work\\x.mp", c + "/work/x.mp"},
        {"/work/./other/../x.mp", c + "/work/x.mp"},
        {"C:x.mp", maps + "/x.mp"},
        {"c:\\x.mp", c + "/x.mp"},
        {"..\\..\\..\\..\\..\\x.mp", c + "/x.mp"}, // ".." at the root stays there
        {"\\..\\x.mp", c + "/x.mp"},
        {"C:", maps},
        {".", maps},
        {"..", c + "/work"},
        {"D:docs\\a.txt", d + "/docs/a.txt"},
        {"d:..\\..", d},
        {"E:", e},
        {"LEVEL.MP", maps + "/Level.mp"}, // case differs from one real name only
        {"..\\MAPS\\level.mp", maps + "/Level.mp"},
        {"sub\\", maps + "/sub"},
        {"", ""},
        {"B:x.mp", ""},
        {"Z:\\", ""},
        {"nodir\\x.mp", ""},
        {"\\file.txt\\x.mp", ""}, // a file is no directory
    };
    for (const auto &k : cases)
        EXPECT_EQ(dos_resolve(k.name), k.want) << "name: \"" << k.name << "\"";
    // Opens the file through the resolved path, which works on a case-sensitive file system only
    // if the real spelling was returned.
    EXPECT_EQ(get_file(dos_resolve("level.MP")), "L");
}

TEST_F(DosTest, ResolverPrefersTheExactNameAndDoesNotGuessBetweenTwo)
{
    // The two names differ only in case, so this needs a case-sensitive file system. An exact
    // match wins; with none, picking either file could overwrite the wrong one on a save.
    put_file(maps + "/abc", "lower");
    put_file(maps + "/ABC", "upper");
    EXPECT_EQ(dos_resolve("abc"), maps + "/abc");
    EXPECT_EQ(dos_resolve("ABC"), maps + "/ABC");
    EXPECT_EQ(dos_resolve("Abc"), maps + "/Abc"); // neither: a new file as typed
}

TEST_F(DosTest, ChdirThatCannotEnterChangesNothing)
{
    put_file(maps + "/file.mp");
    fs::create_directory(maps + "/sub");
    // The link exists but its target does not, so finding the entry is not enough to enter it.
    ASSERT_EQ(symlink((base + "/nowhere").c_str(), (maps + "/dangling").c_str()), 0);
    // "nodir\..\sub" fails although sub exists: a missing directory is not cancelled by the ".."
    // after it.
    for (const char *name :
         {"", "missing", "file.mp", "dangling", "B:\\", "sub\\file.mp", "nodir\\..\\sub"}) {
        EXPECT_EQ(dos_chdir(name), -1) << name;
        EXPECT_EQ(dos_getcwd_native(), maps);
        EXPECT_EQ(process_cwd(), maps);
    }
    EXPECT_EQ(dos_chdir("SUB"), 0);
    EXPECT_EQ(process_cwd(), maps + "/sub");
    // The process is three levels below the root of C:, so the last two of the five ".." stay at
    // the root.
    EXPECT_EQ(dos_chdir("..\\..\\..\\..\\.."), 0);
    EXPECT_EQ(dos_getcwd_display(), "C:\\");
    EXPECT_EQ(process_cwd(), c);
    EXPECT_EQ(dos_chdir("C:\\work/maps"), 0);
    EXPECT_EQ(process_cwd(), maps);
}

TEST_F(DosTest, VanishedDirectoryFallsBackToTheNearestAncestor)
{
    fs::create_directories(maps + "/deep/er");
    ASSERT_EQ(dos_chdir("deep\\er"), 0);
    // Deletes the directory the process is in, together with its parent, so the nearest one left
    // is maps. The process moves when the next drive service is called, which is why process_cwd
    // is checked after the two queries.
    fs::remove_all(maps + "/deep");
    EXPECT_EQ(dos_getcwd_native(), maps);
    EXPECT_EQ(dos_getcwd_display(), "C:\\work\\maps");
    EXPECT_EQ(process_cwd(), maps);

    // Removed and made again: the process enters the new directory.
    fs::create_directories(maps + "/deep");
    ASSERT_EQ(dos_chdir("deep"), 0);
    // The new directory has the old path but is a different one; the process still sits in the
    // deleted one. A check that the path exists would not notice, and relative names would go
    // nowhere.
    fs::remove_all(maps + "/deep");
    fs::create_directories(maps + "/deep");
    put_file(maps + "/deep/new.mp");
    EXPECT_EQ(names_of(dos_search("*.mp", 0)), std::vector<std::string>{"new.mp"});
    // Must follow the search, since that call is what takes the process into the new directory.
    put_file("plain.mp", "x"); // a relative name opens where the user is
    EXPECT_EQ(get_file(maps + "/deep/plain.mp"), "x");

    // Another drive's directory vanishes; entering that drive falls back too.
    dos_setdrive(4);
    ASSERT_EQ(dos_chdir("docs"), 0);
    dos_setdrive(3);
    // C: is current here, so nothing notices the loss until D: is selected. The drive is still
    // entered, at its root.
    fs::remove_all(d + "/docs");
    dos_setdrive(4);
    EXPECT_EQ(dos_getdrive(), 4);
    EXPECT_EQ(process_cwd(), d);

    // Everything gone up to the root of the current drive: the search is empty.
    dos_setdrive(3);
    ASSERT_EQ(dos_chdir("C:\\work"), 0);
    // With the root gone there is no ancestor left to fall back to. Names still resolve against
    // the root path and the display shows "C:\", but a search finds nothing and reports no error.
    fs::remove_all(c);
    EXPECT_TRUE(dos_search("*.*", 0x16).empty());
    EXPECT_EQ(dos_resolve("x.mp"), c + "/x.mp");
    EXPECT_EQ(dos_getcwd_display(), "C:\\");
}

TEST_F(DosTest, ListingOrderAndAttributes)
{
    put_file(maps + "/b.mp", "bb");
    put_file(maps + "/A.mp", "a");
    put_file(maps + "/c.MP", "ccc");
    put_file(maps + "/README");
    put_file(maps + "/ro.mp", "12345");
    // Without write permission the file gets bit 0x01 on top of 0x20, which gives 0x21 in the
    // table below.
    chmod((maps + "/ro.mp").c_str(), 0444);
    put_file(maps + "/.hidden.mp");
    fs::create_directory(maps + "/sub");
    fs::create_directory(maps + "/Zed");
    fs::create_directory(maps + "/locked");
    chmod((maps + "/locked").c_str(), 0555); // directories never get the read-only bit
    fs::create_directory(maps + "/.hdir");

    // The order ignores case and mixes directories with files: "locked" stands between "c.MP" and
    // "README". Plain byte order would put "README" and "Zed" before "b.mp".
    std::vector<DosEntry> all = dos_search("*.*", DOS_A_SUBDIR);
    EXPECT_EQ(names_of(all), (std::vector<std::string>{"A.mp", "b.mp", "c.MP", "locked", "README",
                                                       "ro.mp", "sub", "Zed"}));
    // Files carry 0x20 and directories 0x10. A directory has size 0 whatever the file system
    // reports for it.
    const struct {
        const char *name;
        int attrib;
        long size;
    } want[] = {{"A.mp", 0x20, 1},   {"b.mp", 0x20, 2},  {"c.MP", 0x20, 3}, {"locked", 0x10, 0},
                {"README", 0x20, 0}, {"ro.mp", 0x21, 5}, {"sub", 0x10, 0},  {"Zed", 0x10, 0}};
    for (const auto &w : want) {
        const DosEntry *got = entry_named(all, w.name);
        ASSERT_NE(got, nullptr) << w.name;
        EXPECT_EQ(got->attrib, w.attrib) << w.name;
        EXPECT_EQ(got->size, w.size) << w.name;
    }

    // With no attribute bits the directories drop out, but the read-only file stays: that bit does
    // not hide a file from a search.
    EXPECT_EQ(names_of(dos_search("*.*", 0)),
              (std::vector<std::string>{"A.mp", "b.mp", "c.MP", "README", "ro.mp"}));
    for (const char *pattern : {"*.mp", "*.MP", "*.Mp"})
        EXPECT_EQ(names_of(dos_search(pattern, 0)),
                  (std::vector<std::string>{"A.mp", "b.mp", "c.MP", "ro.mp"}))
            << pattern;
    // The question mark stands for exactly one character, so ro.mp no longer matches.
    EXPECT_EQ(names_of(dos_search("?.mp", 0)), (std::vector<std::string>{"A.mp", "b.mp", "c.MP"}));
    EXPECT_TRUE(dos_search("*.pl", DOS_A_SUBDIR).empty());

    // The two dot names join the eight entries from before and sort ahead of the letters. Hidden
    // adds 0x02, so the directory has 0x12 and the file 0x22.
    std::vector<DosEntry> hidden = dos_search("*.*", DOS_A_SUBDIR | DOS_A_HIDDEN);
    ASSERT_EQ(hidden.size(), 10u);
    EXPECT_EQ(hidden[0].name, ".hdir");
    EXPECT_EQ(hidden[0].attrib, 0x12);
    EXPECT_EQ(hidden[1].name, ".hidden.mp");
    EXPECT_EQ(hidden[1].attrib, 0x22);
    EXPECT_EQ(names_of(dos_search("*.mp", DOS_A_HIDDEN)).front(), ".hidden.mp");
}

TEST_F(DosTest, PlainNameAndPrefixedSearches)
{
    put_file(maps + "/default.pl", std::string(779, 'p'));
    fs::create_directory(maps + "/dir.pl");
    put_file(c + "/work/other/x.mp", "xx");
    put_file(c + "/top.mp");
    put_file(maps + "/notdir");

    // A name without wildcards is a search too. It ignores case and returns the name as it is on
    // disk, not as typed.
    std::vector<DosEntry> pl = dos_search("DEFAULT.PL", 0);
    ASSERT_EQ(pl.size(), 1u);
    EXPECT_EQ(pl[0].name, "default.pl");
    EXPECT_EQ(pl[0].size, 779);
    EXPECT_TRUE(dos_search("dir.pl", 0).empty()); // a directory is no ordinary file
    EXPECT_EQ(dos_search("dir.pl", DOS_A_SUBDIR).size(), 1u);
    EXPECT_TRUE(dos_search("missing.pl", 0).empty());

    // The path in front of the pattern selects the directory; the entries come back with bare
    // names.
    EXPECT_EQ(names_of(dos_search("..\\other\\*.mp", 0)), std::vector<std::string>{"x.mp"});
    // at() throws on an empty list, so a failed search fails the test instead of reading past the
    // end.
    EXPECT_EQ(dos_search("../other/x.mp", 0).at(0).size, 2);
    EXPECT_EQ(names_of(dos_search("C:\\*.*", DOS_A_SUBDIR)),
              (std::vector<std::string>{"top.mp", "work"}));
    // Without a backslash after the colon the search uses the current directory of C:, which is
    // maps and not the root.
    EXPECT_EQ(names_of(dos_search("c:*.pl", 0)), std::vector<std::string>{"default.pl"});
    // A missing directory, a file used as one, a drive that does not exist and a name with nothing
    // after the last separator all give an empty list.
    for (const char *bad : {"nodir\\*.*", "notdir\\*.*", "B:*.*", "sub\\", ""})
        EXPECT_TRUE(dos_search(bad, 0x16).empty()) << bad;
}

TEST_F(DosTest, LongAndOddNamesGetShortAliasesThatResolveBack)
{
    // An alias takes up to six usable characters in upper case, a tilde and a number, then the
    // extension. Blanks, colons, backslashes, a leading dot and non-ASCII bytes are dropped, so
    // "my level.mp" becomes MYLEVE~1.MP. "a:b.mp" is short enough but needs an alias for its
    // colon.
    const struct {
        std::string real;
        const char *alias;
    } cases[] = {
        {"levelone_long.mp", "LEVELO~1.MP"},
        {"levelone_longer.mp", "LEVELO~2.MP"},
        {"my level.mp", "MYLEVE~1.MP"},
        {"niveau_\xc3\xa9t\xc3\xa9.mp", "NIVEAU~1.MP"},
        {"a:b.mp", "AB~1.MP"},
        {"back\\slash", "BACKSL~1"},
        {".config_long_name", "CONFIG~1"},
    };
    // Each file contains its own real name, so reading it through an alias tells which file was
    // reached.
    for (const auto &k : cases)
        put_file(maps + "/" + k.real, k.real);
    put_file(maps + "/short.mp", "short");
    fs::create_directory(maps + "/Long Directory Name");

    std::vector<DosEntry> list = dos_search("*.*", DOS_A_SUBDIR | DOS_A_HIDDEN);
    // The two extra entries are short.mp, which keeps its name, and the directory with the long
    // name.
    ASSERT_EQ(list.size(), std::size(cases) + 2);
    for (const auto &k : cases) {
        const DosEntry *got = entry_named(list, k.alias);
        ASSERT_NE(got, nullptr) << k.alias;
        EXPECT_EQ(got->size, static_cast<long>(k.real.size()));
        EXPECT_EQ(dos_resolve(k.alias), maps + "/" + k.real);
        std::string lower = k.alias;
        for (char &ch : lower)
            ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        EXPECT_EQ(get_file(dos_resolve(lower)), k.real);
        // An alias also works as a search name. The hidden bit is needed because CONFIG~1 stands
        // for a dot file.
        ASSERT_EQ(dos_search(k.alias, DOS_A_HIDDEN).size(), 1u) << k.alias;
    }
    EXPECT_EQ(entry_named(list, "CONFIG~1")->attrib, 0x22); // hidden by its real name
    EXPECT_NE(entry_named(list, "short.mp"), nullptr);
    // Sorting goes by the alias and not by the real name. The pattern is matched with the names
    // shown here.
    EXPECT_EQ(names_of(dos_search("*.mp", 0)),
              (std::vector<std::string>{"AB~1.MP", "LEVELO~1.MP", "LEVELO~2.MP", "MYLEVE~1.MP",
                                        "NIVEAU~1.MP", "short.mp"}));
    // Two searches must hand out the same numbers; otherwise an alias picked from one list could
    // open another file later.
    EXPECT_EQ(names_of(dos_search("*.mp", 0)), names_of(dos_search("*.mp", 0)));

    // A directory under its alias, shown by it in the path too.
    ASSERT_NE(entry_named(list, "LONGDI~1"), nullptr);
    ASSERT_EQ(dos_chdir("longdi~1"), 0);
    EXPECT_EQ(process_cwd(), maps + "/Long Directory Name");
    // The displayed path is a name the user can type. After a move to the root it has to lead back
    // to the same directory, so long parts appear in it as aliases.
    std::string shown = dos_getcwd_display();
    EXPECT_EQ(shown, "C:\\work\\maps\\LONGDI~1");
    ASSERT_EQ(dos_chdir("\\"), 0);
    EXPECT_EQ(dos_chdir(shown), 0);
    EXPECT_EQ(process_cwd(), maps + "/Long Directory Name");
}

TEST_F(DosTest, AliasSkipsANumberThatARealNameTakes)
{
    // This name already fits the short form and is shown unchanged. Number 1 is therefore taken,
    // and the two long names get 2 and 3.
    put_file(maps + "/LEVELO~1.MP", "real");
    put_file(maps + "/levelone_long.mp", "one");
    put_file(maps + "/levelone_longer.mp", "two");
    std::vector<std::string> names = names_of(dos_search("*.mp", 0));
    EXPECT_EQ(names, (std::vector<std::string>{"LEVELO~1.MP", "LEVELO~2.MP", "LEVELO~3.MP"}));
    EXPECT_EQ(get_file(dos_resolve("LEVELO~1.MP")), "real");
    EXPECT_EQ(get_file(dos_resolve("LEVELO~2.MP")), "one");
    EXPECT_EQ(get_file(dos_resolve("LEVELO~3.MP")), "two");
}

TEST_F(DosTest, EveryFileOfALargeDirectoryIsListedAndReachable)
{
    std::set<std::string> real;
    for (int i = 0; i < 500; i++) {
        char name[64];
        // Half of the names are short and half share a long beginning, so 250 files compete for
        // aliases that start alike.
        std::snprintf(name, sizeof name, i % 2 ? "f%03d.mp" : "a rather long name %03d.mp", i);
        put_file(maps + "/" + name, name);
        real.insert(maps + "/" + name);
    }
    std::vector<DosEntry> list = dos_search("*.mp", 0);
    ASSERT_EQ(list.size(), 500u);
    std::set<std::string> listed, reached;
    for (const DosEntry &e : list) {
        // Eight characters, a dot and three more make 12. The range below admits printable ASCII
        // without the blank.
        EXPECT_LE(e.name.size(), 12u);
        for (unsigned char ch : e.name)
            EXPECT_TRUE(ch >= 33 && ch <= 126) << e.name;
        std::string upper = e.name;
        for (char &ch : upper)
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        listed.insert(upper);
        std::string path = dos_resolve(e.name);
        // Cutting off the directory and its slash leaves the real file name, which is also the
        // file's content.
        EXPECT_EQ(get_file(path), path.substr(maps.size() + 1));
        reached.insert(path);
    }
    // The names were put in upper case first, so two aliases that differ only in case would count
    // as one. The next check shows that no file is out of reach.
    EXPECT_EQ(listed.size(), 500u); // unique, whatever the case
    EXPECT_EQ(reached, real);
}

TEST_F(DosTest, SpecialFilesAndLinks)
{
    put_file(maps + "/target.mp", "1234");
    // Opening a pipe for reading waits for a writer, so a listing that opened its entries could
    // hang here.
    ASSERT_EQ(mkfifo((maps + "/pipe.mp").c_str(), 0644), 0);
    int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::string sock_path = maps + "/sock.mp";
    // sun_path is a short fixed array. A path that does not fit would be cut off and the socket
    // made under another name.
    ASSERT_LT(sock_path.size(), sizeof addr.sun_path);
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", sock_path.c_str());
    ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
    ASSERT_EQ(symlink("target.mp", (maps + "/link.mp").c_str()), 0);
    ASSERT_EQ(symlink("nowhere.mp", (maps + "/dangling.mp").c_str()), 0);
    ASSERT_EQ(symlink("../other", (maps + "/linkdir").c_str()), 0);

    std::vector<DosEntry> list = dos_search("*.*", DOS_A_SUBDIR);
    // Closing the socket does not remove its entry from the directory; TearDown does that.
    close(sock);
    // Links are judged by their targets: link.mp has the 4 bytes of target.mp and linkdir counts
    // as a directory. The pipe, the socket and the link to nothing are left out.
    EXPECT_EQ(names_of(list), (std::vector<std::string>{"link.mp", "linkdir", "target.mp"}));
    EXPECT_EQ(entry_named(list, "link.mp")->size, 4);
    EXPECT_EQ(entry_named(list, "linkdir")->attrib, 0x10);
    EXPECT_EQ(dos_chdir("linkdir"), 0);
    EXPECT_EQ(dos_getcwd_display(), "C:\\work\\maps\\linkdir");
    EXPECT_EQ(dos_chdir(".."), 0); // back the way the user came, not through the link
    EXPECT_EQ(process_cwd(), maps);
}

// Permission bits do not stop root, so this one runs only for other users.
TEST_F(DosTest, DirectoryWithoutPermissionsGivesNothingAndCannotBeEntered)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads every directory";
    fs::create_directories(maps + "/closed/inner");
    put_file(maps + "/closed/x.mp");
    chmod((maps + "/closed").c_str(), 0);
    // An unreadable directory gives an empty list, the same as a missing one.
    EXPECT_TRUE(dos_search("closed\\*.*", 0x16).empty());
    EXPECT_EQ(dos_chdir("closed"), -1);
    EXPECT_EQ(process_cwd(), maps);
    // The entry itself is found by reading maps, which is still open, so it is listed although it
    // cannot be entered.
    EXPECT_EQ(dos_search("closed", DOS_A_SUBDIR).at(0).attrib, 0x10);
    // Gives the permissions back, since TearDown could not empty the directory without them.
    chmod((maps + "/closed").c_str(), 0755);
}

} // namespace

// A directory whose stamp is old enough is listed from memory until it changes;
// every change to its entries is seen at the next listing, also within the same
// second, and also when the modification time is put back.
TEST_F(DosTest, UnchangedDirectoryIsListedFromMemory)
{
    // Puts the access and modification times 60 seconds back. The status change time cannot be set
    // this way and moves to now with each call, so it still differs after the change that restores
    // the modification time.
    auto age = [&] {
        timespec old[2] = {{std::time(nullptr) - 60, 0}, {std::time(nullptr) - 60, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, maps.c_str(), old, 0), 0);
    };
    put_file(maps + "/b.mp");
    put_file(maps + "/averylongname.mp");
    fs::create_directories(maps + "/sub");
    // Has to follow the last new entry, because creating one sets the directory's modification
    // time to now.
    age();
    std::vector<std::string> first = names_of(dos_search("*.*", DOS_A_SUBDIR));
    // Taken after the first search, which may read the disk. From here on the count must stand
    // still while patterns, an alias and a name in other case are looked up.
    unsigned long reads = dos_directory_reads();
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(names_of(dos_search("*.*", DOS_A_SUBDIR)), first);
        EXPECT_EQ(names_of(dos_search("*.mp", 0)),
                  (std::vector<std::string>{"AVERYL~1.MP", "b.mp"}));
        EXPECT_EQ(dos_resolve("averyl~1.mp"), maps + "/averylongname.mp"); // the alias too
        EXPECT_EQ(dos_resolve("B.MP"), maps + "/b.mp");                    // and a case twin
    }
    EXPECT_EQ(dos_directory_reads(), reads) << "listed again from the disk";

    // The changes build on one another: b.mp is gone from the second one on, and the third turns
    // c.mp into d.mp.
    struct {
        const char *what;
        std::function<void()> change;
        std::vector<std::string> files; // "*.mp" afterwards
    } changes[] = {
        {"added", [&] { put_file(maps + "/c.mp"); }, {"AVERYL~1.MP", "b.mp", "c.mp"}},
        {"removed", [&] { fs::remove(maps + "/b.mp"); }, {"AVERYL~1.MP", "c.mp"}},
        {"renamed", [&] { fs::rename(maps + "/c.mp", maps + "/d.mp"); }, {"AVERYL~1.MP", "d.mp"}},
        {"added with the time put back",
         [&] {
             put_file(maps + "/e.mp");
             age();
         },
         {"AVERYL~1.MP", "d.mp", "e.mp"}},
    };
    for (const auto &c : changes) {
        c.change();
        EXPECT_EQ(names_of(dos_search("*.mp", 0)), c.files) << c.what;
        // Ages the directory and lists it again, so that the next change meets a listing held in
        // memory. Without this the directory would count as recently changed and be read anyway,
        // and the test would prove nothing.
        age();
        dos_search("*.mp", 0); // a fresh listing to change from
    }
}

// A directory changed within the last moments may change again without a new
// stamp: it is read from the disk every time until its stamp is old enough.
TEST_F(DosTest, RecentlyChangedDirectoryIsReadEveryTime)
{
    put_file(maps + "/a.mp");
    // A stamp ahead of the clock stays "within the last moments" however slowly
    // this test runs.
    timespec ahead[2] = {{std::time(nullptr) + 60, 0}, {std::time(nullptr) + 60, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, maps.c_str(), ahead, 0), 0);
    dos_search("*.mp", 0);
    // The first search is left out of the count; the two after it must add one read each.
    unsigned long reads = dos_directory_reads();
    dos_search("*.mp", 0);
    dos_search("*.mp", 0);
    EXPECT_EQ(dos_directory_reads(), reads + 2);
}
