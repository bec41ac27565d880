// The user and system profiles: values kept as written across reads, the
// name lists, removal, the text file a person can read, and vlsys profile.
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "gktest.h"
#include "prf_store.h"

namespace {

// A path that cannot be translated is reported as a test failure, but the function still returns
// and the test goes on.
std::string host_of(const char* os2) {
    std::string h;
    EXPECT_EQ(os2emu::host_path(os2, h), 0u);
    return h;
}

// Binary mode keeps line ends exactly as they are in the file. A file that cannot be opened gives
// an empty string.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Returns the value without its terminator, which the platform's count includes: "2" gives a count
// of 2 and an empty value 1. A count of 0 becomes "(0)", so that nothing copied differs from an
// empty value.
std::string query(HINI ini, const char* app, const char* key, const char* def = "(none)", ULONG size = 256) {
    std::string buf(size, '\x7f');
    ULONG n = PrfQueryProfileString(ini, app, key, def, buf.data(), size);
    return n ? std::string(buf.data(), n - 1) : "(0)";
}

TEST(Profile, ValuesComeBackAsWritten) {
    gktest::init();
    // This value holds characters that the file format itself uses, line ends and a trailing
    // space. The four characters \x41 are plain text here and must not come back as the letter A.
    const std::string odd = "a=b [x] \\x41 \\ C:\\DIR\ttab\r\nline ";
    struct Case {
        const char* app;
        std::string key, value;
    } cases[] = {
        {"Plain", "Key", "Value"},
        {"Plain", "Empty", ""},
        {"Odd=[App]", "*star;=key", odd},
        {"Plain", ";semi", "\\x5C"},
    };
    // The writes are all done before the first read, so a later write that damaged an earlier key
    // would show up below.
    for (const Case& k : cases) ASSERT_TRUE(PrfWriteProfileString(HINI_USERPROFILE, k.app, k.key.c_str(), k.value.c_str()));
    for (const Case& k : cases) {
        EXPECT_EQ(query(HINI_USERPROFILE, k.app, k.key.c_str()), k.value) << k.app << " " << k.key;
        // An empty value therefore has size 1, which tells it from a key that is not there.
        ULONG size = 0;
        EXPECT_TRUE(PrfQueryProfileSize(HINI_USERPROFILE, k.app, k.key.c_str(), &size));
        EXPECT_EQ(size, k.value.size() + 1) << "text values count their terminator";
    }
    // The file on the boot drive is text a person can read.
    std::string text = slurp(host_of("C:\\OS2\\OS2.INI"));
    // Key was written first and must directly follow its heading; sorting by name would have put
    // Empty before it.
    EXPECT_NE(text.find("[Plain]\nKey=Value\n"), std::string::npos) << text;

    // Zero bytes in the middle and the value 255 must survive, and raw data gets no terminator:
    // six bytes go in and six come back.
    unsigned char raw[] = {0, 1, 2, 'x', 0, 255};
    ASSERT_TRUE(PrfWriteProfileData(HINI_USERPROFILE, "Plain", "Raw", raw, sizeof raw));
    unsigned char back[16] = {};
    // The length works both ways: it gives the buffer's size on entry and the size of the data on
    // return. When the call fails for lack of room, it keeps the value passed in.
    ULONG len = sizeof back;
    EXPECT_TRUE(PrfQueryProfileData(HINI_USERPROFILE, "Plain", "Raw", back, &len));
    ASSERT_EQ(len, sizeof raw);
    EXPECT_EQ(std::string((char*)back, len), std::string((char*)raw, sizeof raw));
    len = 3;
    EXPECT_FALSE(PrfQueryProfileData(HINI_USERPROFILE, "Plain", "Raw", back, &len)) << "too small a buffer";
    EXPECT_EQ(len, 3u);

    // A value written by hand in the file is read on the next call.
    std::ofstream(host_of("C:\\OS2\\OS2.INI"), std::ios::app) << "[Hand]\nNumber=42\n";
    // The temporary stream above is closed at the end of its own statement, so the new lines are
    // in the file before this read.
    EXPECT_EQ(PrfQueryProfileInt(HINI_USERPROFILE, "Hand", "Number", 7), 42);
    EXPECT_EQ(PrfQueryProfileInt(HINI_USERPROFILE, "Hand", "Missing", 7), 7);
    // A null key removes the whole application, which leaves the user profile without these
    // entries for the tests that follow.
    PrfWriteProfileString(HINI_USERPROFILE, "Plain", nullptr, nullptr);
    PrfWriteProfileString(HINI_USERPROFILE, "Odd=[App]", nullptr, nullptr);
    PrfWriteProfileString(HINI_USERPROFILE, "Hand", nullptr, nullptr);
}

TEST(Profile, DefaultsTruncationListsAndRemoval) {
    gktest::init();
    ASSERT_TRUE(PrfWriteProfileString(HINI_USERPROFILE, "ListApp", "One", "1111111111"));
    ASSERT_TRUE(PrfWriteProfileString(HINI_USERPROFILE, "ListApp", "Two", "2"));
    EXPECT_EQ(query(HINI_USERPROFILE, "ListApp", "Three", "dflt"), "dflt");
    // With no default either, the count is 0, which the helper turns into "(0)".
    EXPECT_EQ(query(HINI_USERPROFILE, "ListApp", "Three", nullptr), "(0)");
    // A buffer of five holds four characters and the terminator, so the ten ones are cut to
    // "1111".
    EXPECT_EQ(query(HINI_USERPROFILE, "ListApp", "One", "", 5), "1111") << "cut to the buffer, terminated";
    // A null key asks for the names, each with its own terminator and one more after the last.
    // That makes nine bytes, and the helper takes off the final one; the explicit 8 keeps the
    // zeros inside the expected string.
    EXPECT_EQ(query(HINI_USERPROFILE, "ListApp", nullptr, "", 64), std::string("One\0Two\0", 8)) << "the key list";
    char one[1] = {'x'};
    // One byte has room for the terminator alone, and that is what the count of 1 stands for.
    EXPECT_EQ(PrfQueryProfileString(HINI_USERPROFILE, "ListApp", "One", "", one, 1), 1u);
    EXPECT_EQ(one[0], 0);

    // A null value removes this one key and leaves its neighbour; the null key further down
    // removes the application with what is left in it.
    ASSERT_TRUE(PrfWriteProfileString(HINI_USERPROFILE, "ListApp", "One", nullptr));
    EXPECT_EQ(query(HINI_USERPROFILE, "ListApp", "One"), "(none)");
    EXPECT_EQ(query(HINI_USERPROFILE, "ListApp", "Two"), "2");
    ASSERT_TRUE(PrfWriteProfileString(HINI_USERPROFILE, "ListApp", nullptr, nullptr));
    EXPECT_EQ(query(HINI_USERPROFILE, "ListApp", "Two"), "(none)");
    EXPECT_FALSE(PrfWriteProfileString(HINI_USERPROFILE, nullptr, "K", "V"));
    EXPECT_FALSE(PrfWriteProfileString(HINI(12345), "A", "K", "V")) << "an unknown handle";

    // HINI_PROFILE reads the user profile first, then the system one.
    ASSERT_TRUE(PrfWriteProfileString(HINI_SYSTEMPROFILE, "Both", "Key", "system"));
    EXPECT_EQ(query(HINI_PROFILE, "Both", "Key"), "system");
    // Writing through HINI_PROFILE goes to the user profile. The new value hides the system's one
    // in combined reads but does not change it.
    ASSERT_TRUE(PrfWriteProfileString(HINI_PROFILE, "Both", "Key", "user"));
    EXPECT_EQ(query(HINI_USERPROFILE, "Both", "Key"), "user");
    EXPECT_EQ(query(HINI_SYSTEMPROFILE, "Both", "Key"), "system");
    PrfWriteProfileString(HINI_USERPROFILE, "Both", nullptr, nullptr);
    PrfWriteProfileString(HINI_SYSTEMPROFILE, "Both", nullptr, nullptr);

    // A profile of one's own.
    HINI mine = PrfOpenProfile(gkhab, "C:\\MINE.INI");
    ASSERT_NE(mine, NULLHANDLE);
    ASSERT_TRUE(PrfWriteProfileString(mine, "A", "K", "V"));
    EXPECT_EQ(query(mine, "A", "K"), "V");
    // The opened profile is separate: what is written there is not seen through the user's handle.
    EXPECT_EQ(query(HINI_USERPROFILE, "A", "K"), "(none)");
    EXPECT_TRUE(PrfCloseProfile(mine));
    // The default is not used either; otherwise this would read "(none)".
    EXPECT_EQ(query(mine, "A", "K"), "(0)") << "a closed handle reads nothing";
}

TEST(Profile, WritersOnSeveralThreadsLoseNothing) {
    gktest::init();
    // Four threads with 15 keys each put 60 keys into one application, and no two threads write
    // the same key.
    constexpr int kThreads = 4, kEach = 15;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            // If two writers could each rewrite the profile from an older state, one would drop
            // the other's key. The loop after the join looks for such gaps.
            for (int i = 0; i < kEach; ++i) {
                std::string key = "T" + std::to_string(t) + "K" + std::to_string(i);
                PrfWriteProfileString(HINI_USERPROFILE, "Threads", key.c_str(), key.c_str());
            }
        });
    // The reads must wait for the joins, or keys still to be written would count as lost.
    for (auto& th : threads) th.join();
    for (int t = 0; t < kThreads; ++t)
        for (int i = 0; i < kEach; ++i) {
            std::string key = "T" + std::to_string(t) + "K" + std::to_string(i);
            EXPECT_EQ(query(HINI_USERPROFILE, "Threads", key.c_str()), key);
        }
    PrfWriteProfileString(HINI_USERPROFILE, "Threads", nullptr, nullptr);
}

TEST(Profile, TheStoreReadsWhateverTheFileHolds) {
    // Lines it cannot use are skipped; later keys replace earlier ones.
    prf::Store s = prf::parse("junk\nK=before any app\n[A]\nnoequals\n=novalue\nK=1\r\nK=2\n*R=\\x00\\zz\n[]\nL=x\n");
    // The first two lines come before a usable heading and are dropped, and the empty heading adds
    // no application, which leaves A alone.
    ASSERT_EQ(s.apps.size(), 1u);
    ASSERT_NE(s.find("A", "K"), nullptr);
    // The second K replaces the first, and a text value is stored with its terminator, so "2"
    // takes two bytes.
    EXPECT_EQ(*s.find("A", "K"), std::string("2\0", 2));
    ASSERT_NE(s.find("A", "R"), nullptr);
    // The star marks raw data: it is no part of the key, and no terminator is added. \x00 becomes
    // one byte, while \zz is no valid escape and stays as three characters, four bytes together.
    EXPECT_EQ(*s.find("A", "R"), std::string("\0\\zz", 4));
    // The empty heading also ends A, so L does not fall into it.
    EXPECT_EQ(s.find("A", "L"), nullptr);
    EXPECT_EQ(prf::parse(prf::serialize(s)).apps[0].keys, s.apps[0].keys);
}

TEST(Profile, VlsysReadsAndSetsTheUserProfile) {
    gktest::init();
    // Runs vlsys through the shell and returns its exit status, or -1 if it did not exit by
    // itself. Both output streams go to one file, so an error message can be checked like normal
    // output. OS2EMU_ROOT must be set, as a null result from getenv cannot make a string.
    auto run = [](const std::string& args, std::string* out = nullptr) {
        std::string o = std::string(getenv("OS2EMU_ROOT")) + "/vlsys.out";
        int st = std::system(("'" VLSYS_EXE "' " + args + " > '" + o + "' 2>&1").c_str());
        if (out) *out = slurp(o);
        return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    };
    std::string out;
    EXPECT_EQ(run("profile WPURLDEFAULTSETTINGS DefaultBrowserExe 'C:\\IE\\IEXPLORE.EXE'"), 0);
    // The value was written by another process, so reading it here shows that the two share the
    // profile.
    EXPECT_EQ(query(HINI_USERPROFILE, "WPURLDEFAULTSETTINGS", "DefaultBrowserExe"), "C:\\IE\\IEXPLORE.EXE");
    ASSERT_TRUE(PrfWriteProfileString(HINI_USERPROFILE, "WPURLDEFAULTSETTINGS", "DefaultWorkingDir", "C:\\IE"));
    // With two names and no value the command prints the value and a line end. Status 1 means the
    // key was not found, and 2 that the arguments do not fit.
    EXPECT_EQ(run("profile WPURLDEFAULTSETTINGS DefaultWorkingDir", &out), 0);
    EXPECT_EQ(out, "C:\\IE\n");
    EXPECT_EQ(run("profile WPURLDEFAULTSETTINGS NoSuchKey", &out), 1);
    EXPECT_NE(out.find("NoSuchKey"), std::string::npos) << out;
    EXPECT_EQ(run("profile OnlyApp", &out), 2);
    EXPECT_EQ(run("profile --help", &out), 0);
    EXPECT_NE(out.find("APP KEY [VALUE]"), std::string::npos) << out;
    PrfWriteProfileString(HINI_USERPROFILE, "WPURLDEFAULTSETTINGS", nullptr, nullptr);
}

}  // namespace
