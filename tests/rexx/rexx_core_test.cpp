// The gk-free core of the script host: the prologue, the run of a text
// through the interpreter and the saved-variable store.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "prologue_values.h"
#include "rexx.h"
#include "rexx_functions.h"
#include "rexx_host.h"

using namespace install;
using rexxtest::prologue_values;
using rexxtest::set_header;
namespace fs = std::filesystem;

namespace {

// The caller owns the text that rexx_prologue returns and releases it with free, so it is copied
// by its reported length first. A null result is recorded as a failure and read as empty, which
// lets the test continue.
std::string prologue_for(const char* filename) {
    int length = 0;
    char* text = rexx_prologue(filename, &length);
    EXPECT_NE(text, nullptr);
    std::string prologue(text ? text : "", text ? static_cast<size_t>(length) : 0);
    std::free(text);
    return prologue;
}

TEST(RexxCore, PrologueIsTheTemplateLineByLine) {
    set_header();
    std::string prologue = prologue_for("welcome.cmd");

    std::vector<std::string> lines;
    size_t start = 0;
    // After the loop, start lies just behind the last CR LF found. It equals the size only if no
    // text follows that line end.
    for (size_t end; (end = prologue.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(prologue.substr(start, end - start));
    EXPECT_EQ(start, prologue.size()) << "every line ends in CR LF";
    // One opening comment line and the 52 entries of prologue_values make 53, so a new entry in
    // the table changes this number.
    ASSERT_EQ(lines.size(), 53u);
    EXPECT_EQ(lines[0], "/* REXX Script */");
    for (size_t i = 0; i < prologue_values.size(); ++i) {
        const auto& [name, value] = prologue_values[i];
        // Texts are quoted and numbers stand bare. The call to rfind with position 0 only tests
        // whether the name starts with the prefix.
        bool quoted = name == "PLATFORM" || name.rfind("INSTALLER_", 0) == 0;
        EXPECT_EQ(lines[i + 1], name + " = " + (quoted ? "\"" + value + "\"" : value));
    }
}


TEST(RexxCore, ScriptsSeeThePrologueValues) {
    set_header();
    // The process number keeps test programs that run at the same time from writing to the same
    // file.
    fs::path out = fs::temp_directory_path() / ("rexx_core_values_" + std::to_string(getpid()));
    std::string names;
    for (const auto& [name, value] : prologue_values) names += name + " ";
    // The script gets the output file as its argument and looks up each name with value(), so the
    // check covers what the interpreter sees and not just the prologue's text. The last lineout
    // closes the file before it is read back.
    std::string text = prologue_for("values.cmd") +
                       "file = arg(1)\r\n"
                       "names = '" + names + "'\r\n"
                       "do i = 1 to words(names)\r\n"
                       "  n = word(names, i)\r\n"
                       "  call lineout file, n'='value(n)\r\n"
                       "end\r\n"
                       "call lineout file\r\n";
    // Starting from -1 proves that the 0 checked below was written by the run.
    short rc = -1;
    EXPECT_EQ(rexx_execute(text.c_str(), "values.cmd", out.c_str(), &rc), 0);
    EXPECT_EQ(rc, 0);

    std::string expected;
    for (const auto& [name, value] : prologue_values) expected += name + "=" + value + "\n";
    std::ifstream in(out, std::ios::binary);
    std::stringstream seen;
    seen << in.rdbuf();
    EXPECT_EQ(seen.str(), expected);
    fs::remove(out);
}

TEST(RexxCore, HeaderTextsAreInsertedAsTheyAre) {
    // The backslash, percent sign and quote must come through unchanged, which shows that the text
    // is neither escaped nor used as a format.
    char application[] = "App \\ 100% \"done";
    INSTALLER_APPLICATION = application;
    std::string prologue = prologue_for("x.cmd");
    EXPECT_NE(prologue.find("INSTALLER_APPLICATION = \"App \\ 100% \"done\"\r\n"), std::string::npos);
    // Clearing the pointer sets up the next check and also keeps it from outliving the local
    // array.
    INSTALLER_APPLICATION = nullptr;
    // Texts the header did not hold are empty.
    EXPECT_NE(prologue_for("x.cmd").find("INSTALLER_APPLICATION = \"\"\r\n"), std::string::npos);
}

// What the interpreter answers for a text: 0 with the script's return code,
// or the negative REXX error number.
TEST(RexxCore, RunReportsReturnCodeOrErrorNumber) {
    // In standard REXX numbering, 35 is an invalid expression, 6 an unmatched quote and 16 a label
    // not found. The last case adds 1 to the argument "41" and so proves that the argument
    // arrives.
    const struct {
        const char* text;
        int result;
        short rc;
    } cases[] = {
        {"exit 7", 0, 7},
        {"x = 1", 0, 0},
        {"x = * 2", -35, 0},
        {"say 'open", -6, 0},
        {"signal nowhere", -16, 0},
        {"exit arg(1) + 1", 0, 42},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string text = prologue_for("t.cmd") + c.text + "\r\n";
        short rc = 0;
        EXPECT_EQ(rexx_execute(text.c_str(), "t.cmd", "41", &rc), c.result);
        // The return code is compared only after a run without an error.
        if (c.result == 0) {
            EXPECT_EQ(rc, c.rc);
        }
    }
}

// The result points at the bytes of the string passed in, so that string must outlive it and must
// not be a temporary.
RXSTRING value_of(const std::string& s) {
    RXSTRING r;
    r.strptr = const_cast<char*>(s.data());
    r.strlength = s.size();
    return r;
}

std::string value(const char* name) {
    _rexx_var* v = find_rexxvar(name);
    return v ? std::string(v->rxstring.strptr, v->rxstring.strlength) : "<none>";
}

class SavedVariables : public ::testing::Test {
protected:
    void TearDown() override {
        while (root) remove_rexxvar(root->varname);
    }
    static int count() {
        int n = 0;
        for (_rexx_var* v = root; v; v = v->next) ++n;
        return n;
    }
};

// The spelling of the first save stays: "Dir" keeps its name and its node when "dir" replaces the
// value, so a pointer to the node remains usable.
TEST_F(SavedVariables, NamesIgnoreCaseAndReplacingKeepsTheNode) {
    std::string a = "C:\\FIRST", b = "C:\\SECOND";
    RXSTRING va = value_of(a), vb = value_of(b);
    ASSERT_EQ(new_rexxvar("Dir", &va), 1);
    _rexx_var* node = find_rexxvar("DIR");
    ASSERT_NE(node, nullptr);
    ASSERT_EQ(new_rexxvar("dir", &vb), 1);
    EXPECT_EQ(find_rexxvar("dIr"), node);
    EXPECT_STREQ(node->varname, "Dir");
    EXPECT_EQ(value("DIR"), b);
    EXPECT_EQ(count(), 1);

    std::string c = "x";
    RXSTRING vc = value_of(c);
    ASSERT_EQ(new_rexxvar("other", &vc), 1);
    EXPECT_STREQ(root->varname, "other") << "new names go in at the head";
    EXPECT_EQ(count(), 2);
}

TEST_F(SavedVariables, RemoveUnlinksOnlyThatName) {
    std::string v = "v";
    RXSTRING rv = value_of(v);
    // New names go in at the head, so the list reads c, b, a and removing b has to join its two
    // neighbours.
    for (const char* name : {"a", "b", "c"}) new_rexxvar(name, &rv);
    EXPECT_EQ(remove_rexxvar("B"), 0);
    EXPECT_EQ(find_rexxvar("b"), nullptr);
    EXPECT_NE(find_rexxvar("a"), nullptr);
    EXPECT_NE(find_rexxvar("c"), nullptr);
    // Removing a name that was never saved also answers 0 and leaves the list alone.
    EXPECT_EQ(remove_rexxvar("never"), 0);
    EXPECT_EQ(count(), 2);
}

TEST_F(SavedVariables, ValuesKeepTheirBytesAndLength) {
    // The last text is built with an explicit length because the plain constructor would stop at
    // the null byte inside it.
    const std::string cases[] = {"", std::string(300, 'l') + "end", std::string("a\0b", 3)};
    for (const std::string& text : cases) {
        RXSTRING r = value_of(text);
        ASSERT_EQ(new_rexxvar("v", &r), 1);
        EXPECT_EQ(value("v"), text);
        EXPECT_EQ(find_rexxvar("v")->rxstring.strptr[text.size()], '\0');
    }
    RXSTRING none;
    none.strptr = nullptr;  // an omitted argument
    none.strlength = 0;
    // Saving a null text under an existing name empties the value but keeps the variable.
    ASSERT_EQ(new_rexxvar("v", &none), 1);
    EXPECT_EQ(value("v"), "");
}

TEST(RexxCore, MystrdupCopiesIntoInterpreterMemory) {
    std::string text(1000, 'm');
    char* copy = mystrdup(text.c_str());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(std::string(copy), text);
    rexxapi::RexxFreeMemory(copy);
    // With a length given, the copy runs past the null inside the text. The four bytes compared
    // are the three copied ones and a closing null.
    char* bytes = mystrdup("a\0b", 3);
    EXPECT_EQ(std::string(bytes, 4), std::string("a\0b\0", 4));
    rexxapi::RexxFreeMemory(bytes);
}

TEST(RexxCore, KeptNamesStayPut) {
    const char* first = rexx_keep("next.cmd");
    // The many further names would expose storage that moves its texts as it grows, since the
    // first pointer must still read the same afterwards.
    for (int i = 0; i < 100; ++i) rexx_keep("more.cmd");
    EXPECT_STREQ(first, "next.cmd");
}

}  // namespace
