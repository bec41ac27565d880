// vlpack: descriptions, the refusals, and an installer read back with --list.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../acepack/extract.h"
#include "acepack_files.h"
#include "display.h"
#include "gpi_resfile.h"
#include "os2emu.h"
#include "pack.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

// Most tests run the packer's library in this process: SetUp lays out a small source tree under
// pkg, header() and package() compose a description, and make() parses it and builds the installer
// into memory. The result is then searched for its markers, and its archives are unpacked again
// with acetest::extract. The last test runs the vlpack program itself and looks at the files it
// writes.
class Vlpack : public ::testing::Test {
protected:
    fs::path tmp;
    void SetUp() override {
        char tmpl[] = "/tmp/vlpack_test_XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        tmp = tmpl;
        fs::create_directories(tmp / "root");
        ::setenv("OS2EMU_ROOT", (tmp / "root").c_str(), 1);
        // The library runs inside the test process and each test has its own root, so the settings
        // must be read again after the variable changes.
        os2emu::reload_settings();
        write("pkg/support/welcome.cmd", "say 'welcome'\n");
        // The numbers 0 to 2999 with CR LF give 10 * 3 + 90 * 4 + 900 * 5 + 2000 * 6 = 16890 bytes
        // of varied but compressible text.
        std::string numbers;
        for (int i = 0; i < 3000; ++i) numbers += std::to_string(i) + "\r\n";
        write("pkg/payload/base/numbers.txt", numbers);
        // A long run of one byte followed by a different tail, so that a lost or shifted end shows
        // up in the comparison after unpacking.
        write("pkg/payload/base/bin/tool.exe", std::string(5000, '\x90') + "tool");
        // A folder without files must still get an entry, which makes four for payload/base: bin,
        // bin\tool.exe, empty and numbers.txt.
        fs::create_directories(tmp / "pkg/payload/base/empty");
    }
    void TearDown() override { fs::remove_all(tmp); }

    // Missing parent folders are made first. Binary mode keeps the bytes as given, and the stream
    // is closed when the statement ends.
    void write(const std::string& rel, const std::string& content) {
        fs::path p = tmp / rel;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << content;
    }
    std::string os2(const std::string& rel) { return acepack::os2_arg((tmp / rel).string()); }

    static std::string header(const std::string& extra = "") {
        return "# sample\n[header]\napplication = Sample Tool\nversion = 2.1\ntitle = Sample Tool Installation\n"
               "path = C:\\SAMPLE\nsets = 1,TOOLHOME,%INSTALLPATH%,1\nconfirm_wps = no\n" +
               extra;
    }
    static std::string package(int k, const std::string& name, const std::string& files,
                               const std::string& extra = "") {
        return "\n[package " + std::to_string(k) + "]\nname = " + name + "\nfiles = " + files + "\n" + extra;
    }
    // Parses and builds; the error text, empty on success.
    std::string make(const std::string& desc, vlpack::Built& out, const Bytes& stub = Bytes(100, 'S')) {
        vlpack::Description d;
        // The name given here is the one that error messages start with, and the folder is the one
        // the "files" paths of the description are relative to.
        std::string err = vlpack::parse_description_text(desc, "test.ini", os2("pkg"), d);
        if (!err.empty()) return err;
        return vlpack::build(d, stub, out);
    }
};

// Walks through the image from front to back: stub, header marker with its fields, then for each
// package a marker, its numbers and its archive.
TEST_F(Vlpack, LayoutOfTheInstaller) {
    vlpack::Built b;
    ASSERT_EQ(make(header() + package(0, "Support", "support") + package(1, "Base", "payload/base", "method = 5\n"), b),
              "");
    const Bytes& img = b.bytes;
    // The default stub is 100 bytes long, so the marker is at 100. It has 13 characters, so the
    // fields start at 113.
    ASSERT_EQ(vlpack::find_text(img, "VELTRA-HEADER"), 100);
    std::string after(img.begin() + 113, img.begin() + 113 + 200);
    std::string fields = after.substr(0, after.find('~') + 1);
    // Fields are joined by '-' and closed by '~', and an unset field leaves nothing between two
    // dashes. This is why neither character is accepted inside a value. The number of packages and
    // their names come last.
    EXPECT_EQ(fields,
              "Sample Tool-2.1-Sample Tool Installation-C:\\SAMPLE-----1,TOOLHOME,%INSTALLPATH%,1---no---2-Support-Base~");
    ASSERT_EQ(b.packages.size(), 2u);
    EXPECT_EQ(b.packages[0].entries, 1u);
    EXPECT_EQ(b.packages[1].entries, 4u) << "two files and two folders";
    // Each marker, its count and size, then exactly that many archive bytes.
    size_t end = 0;
    for (int k = 0; k < 2; ++k) {
        // The entry count follows the package number with no separator: package 0 with one entry
        // reads "VELTRA-ACE01-" and then the size. The refusals for packages 11 and 12 come from
        // this.
        std::string m = "VELTRA-ACE" + std::to_string(k);
        long long at = vlpack::find_text(img, m);
        ASSERT_GT(at, 0);
        std::string rest(img.begin() + at + long(m.size()), img.begin() + at + long(m.size()) + 40);
        std::string fieldstext = rest.substr(0, rest.find('~'));
        EXPECT_EQ(fieldstext, std::to_string(b.packages[k].entries) + "-" + std::to_string(b.packages[k].size));
        // The archive starts right behind the '~', hence the 1 added to the lengths of marker and
        // numbers.
        size_t data = size_t(at) + m.size() + fieldstext.size() + 1;
        Bytes arc(img.begin() + long(data), img.begin() + long(data + b.packages[k].size));
        acetest::Result r = acetest::extract(arc);
        ASSERT_TRUE(r.opened);
        EXPECT_TRUE(r.errors.empty());
        if (k == 1) {
            ASSERT_EQ(r.entries.size(), 4u);
            std::vector<std::string> names;
            for (const auto& e : r.entries) {
                names.push_back(e.name);
                EXPECT_TRUE(e.crc_ok) << e.name;
            }
            // Names are sorted, and a folder's entry comes before what it holds, so it exists by
            // the time its files are unpacked.
            EXPECT_EQ(names, (std::vector<std::string>{"bin", "bin\\tool.exe", "empty", "numbers.txt"}));
            EXPECT_EQ(r.entries[0].name, "bin");
            // 0x10 is the DOS attribute bit for a directory.
            EXPECT_EQ(r.entries[0].attr & 0x10, 0x10u);
            EXPECT_EQ(r.entries[1].name, "bin\\tool.exe");
            EXPECT_EQ(std::string(r.entries[1].data.begin(), r.entries[1].data.end()), std::string(5000, '\x90') + "tool");
            EXPECT_EQ(r.entries[2].name, "empty");
            EXPECT_EQ(r.entries[3].name, "numbers.txt");
        }
        end = data + b.packages[k].size;
    }
    // The last archive has to end exactly at the end of the image; stray bytes behind it would
    // fail here.
    EXPECT_EQ(end, img.size());
}

// When "files" names a single file and not a folder, the entry carries the bare file name without
// its path.
TEST_F(Vlpack, PackageOfOneFile) {
    vlpack::Built b;
    ASSERT_EQ(make(header() + package(0, "Support", "support/welcome.cmd"), b), "");
    ASSERT_EQ(b.packages.size(), 1u);
    EXPECT_EQ(b.packages[0].entries, 1u);
    long long at = vlpack::find_text(b.bytes, "VELTRA-ACE01-");
    ASSERT_GT(at, 0);
    // With one package and no resources the archive is the tail of the image, so its start can be
    // counted back from the end.
    size_t data = b.bytes.size() - b.packages[0].size;
    acetest::Result r = acetest::extract(Bytes(b.bytes.begin() + long(data), b.bytes.end()));
    ASSERT_EQ(r.entries.size(), 1u);
    EXPECT_EQ(r.entries[0].name, "welcome.cmd");
    EXPECT_EQ(std::string(r.entries[0].data.begin(), r.entries[0].data.end()), "say 'welcome'\n");
}

// One description that must be refused; `what` merely labels the case in the failure output.
struct Refusal {
    const char* what;
    std::string desc;
    const char* expect;  // part of the message
};

TEST_F(Vlpack, Refusals) {
    // Method 0 in the case below stores this text unchanged, so the marker of package 1 would be
    // found inside the archive of package 0, ahead of the real one.
    write("pkg/marker/holds.txt", "text with VELTRA-ACE1 inside");
    for (int i = 0; i < 2; ++i) write("pkg/two/f" + std::to_string(i), "x");
    write("pkg/one/only", "x");
    // Numbers 0 to 20 make 21 packages, one more than allowed.
    std::string many;
    for (int k = 0; k <= 20; ++k) many += package(k, "P" + std::to_string(k), "support");
    // Package 1 holds two files here, so its marker and count read "VELTRA-ACE12", the same text
    // as the marker of package 12. A search for package 12 would stop at package 1.
    std::string twelve = package(0, "S", "support") + package(1, "Two", "two");
    for (int k = 2; k <= 12; ++k) twelve += package(k, "P" + std::to_string(k), "support");
    // The same clash with a count of one: package 1 then reads "VELTRA-ACE11", which is the marker
    // of package 11.
    std::string eleven = package(0, "S", "support") + package(1, "One", "one");
    for (int k = 2; k <= 11; ++k) eleven += package(k, "P" + std::to_string(k), "support");
    const Refusal cases[] = {
        {"dash in a field", header("object = a-b\n") + package(0, "S", "support"), "test.ini:9: header field 'object'"},
        {"tilde in a name", header() + package(0, "S~x", "support"), "name holds '-' or '~'"},
        {"dash in a name", header() + package(0, "S", "support") + package(1, "Base-Set", "support"), "name holds"},
        {"more than 20", header() + many, "more than 20 packages"},
        {"solid package 0", header() + package(0, "S", "support", "solid = yes\n"), "must not be solid"},
        {"gap", header() + package(0, "S", "support") + package(2, "B", "support"), "expected [package 1]"},
        {"no package 0", header(), "no [package 0]"},
        {"no files key", header() + "\n[package 0]\nname = S\n", "has no files key"},
        {"missing folder", header() + package(0, "S", "nothing/here"), "nothing"},
        {"unknown key", header("colour = red\n") + package(0, "S", "support"), "unknown header key 'colour'"},
        {"bad method", header() + package(0, "S", "support", "method = 7\n"), "method must be 0 to 5"},
        {"marker in an earlier archive",
         header() + package(0, "S", "marker", "method = 0\n") + package(1, "B", "support"),
         "occurs first in the archive of package 0"},
        {"count continues the marker of package 12", header() + twelve, "package 12 (\"P12\")"},
        {"count continues the marker of package 11", header() + eleven, "in the marker of package 1, whose file count 1"},
    };
    for (const Refusal& c : cases) {
        vlpack::Built b;
        std::string err = make(c.desc, b);
        EXPECT_NE(err.find(c.expect), std::string::npos) << c.what << ": " << err;
    }
    // The same twelve packages build once package 1 holds a count that starts otherwise.
    write("pkg/two/f2", "x");
    // Package 1 now has four files and reads "VELTRA-ACE14". The packages end at 12, so no marker
    // is imitated.
    write("pkg/two/f3", "x");
    vlpack::Built b;
    EXPECT_EQ(make(header() + twelve, b), "");
}

// A 2 x 1 BMP of 24 bits: red, then blue.
std::string tiny_bmp() {
    std::string b = "BM";
    // BMP numbers are little-endian, so the lowest byte goes first.
    auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) b += char(v >> (8 * i)); };
    auto u16 = [&](uint16_t v) { b += char(v & 0xFF), b += char(v >> 8); };
    // File size 62 and pixel offset 54: 14 bytes of file header, 40 of picture header and 8 of
    // pixels.
    u32(14 + 40 + 8), u32(0), u32(14 + 40);
    u32(40), u32(2), u32(1), u16(1), u16(24), u32(0), u32(8), u32(0), u32(0), u32(0), u32(0);
    // Pixels are stored blue, green, red. Two of them take 6 bytes, and a row is padded to a
    // multiple of 4, which gives 8. The explicit length is needed because the text contains zero
    // bytes.
    b += std::string("\x00\x00\xFF\xFF\x00\x00\x00\x00", 8);
    return b;
}

// Covers a PNG given as a bitmap and a BMP given as an icon, then the refusals of the [resources]
// section.
TEST_F(Vlpack, PicturesGoBehindThePackagesAsResources) {
    write("pkg/sign.bmp", tiny_bmp());
    display::Image img(3, 2, 0x336699);
    ASSERT_TRUE(display::save_png(img, (tmp / "pkg/pic.png").string()));
    std::string desc = header() + package(0, "S", "support") + "\n[resources]\nbitmap 100 = pic.png\nicon 7 = sign.bmp\n";
    vlpack::Built b;
    ASSERT_EQ(make(desc, b), "");
    std::vector<resfile::Entry> res;
    std::string why;
    ASSERT_TRUE(resfile::parse(b.bytes.data(), b.bytes.size(), res, &why)) << why;
    ASSERT_EQ(res.size(), 2u);
    EXPECT_EQ(res[0].type, resfile::Bitmap);
    EXPECT_EQ(res[0].id, 100u);
    EXPECT_EQ(res[1].type, resfile::Icon);
    EXPECT_EQ(res[1].id, 7u);
    std::string bmp = tiny_bmp();
    // A BMP must come back byte for byte; the decoding below then checks its colours as 0xRRGGBB.
    EXPECT_EQ(std::string(res[1].data.begin(), res[1].data.end()), bmp);
    display::Image back;
    ASSERT_TRUE(display::decode_picture(res[1].data.data(), res[1].data.size(), back, &why)) << why;
    ASSERT_EQ(back.width, 2);
    EXPECT_EQ(back.at(0, 0), 0xFF0000u);
    EXPECT_EQ(back.at(1, 0), 0x0000FFu);
    // The section follows the last archive, so the package reader's view is unchanged.
    size_t section = resfile::section_size(b.bytes.data(), b.bytes.size());
    vlpack::Built plain;
    ASSERT_EQ(make(header() + package(0, "S", "support"), plain), "");
    // Without the resource section the image must be as long as one built from the same
    // description with no pictures.
    EXPECT_EQ(b.bytes.size() - section, plain.bytes.size());

    write("pkg/notes.txt", "not a picture");
    const Refusal cases[] = {
        {"number 0", "bitmap 0 = pic.png\n", "bitmap needs a number from 1 to 65535"},
        {"too big", "bitmap 65536 = pic.png\n", "from 1 to 65535"},
        {"no number", "icon = pic.png\n", "icon needs a number"},
        {"other kind", "cursor 5 = pic.png\n", "unknown resource key 'cursor 5'"},
        {"twice", "bitmap 5 = pic.png\nbitmap 5 = sign.bmp\n", "test.ini:16: bitmap 5 given twice (first on line 15)"},
        {"no file", "bitmap 5 = gone.png\n", "bitmap 5: "},
        {"not a picture", "bitmap 5 = notes.txt\n", "neither a PNG nor a BMP picture"},
    };
    for (const Refusal& c : cases) {
        vlpack::Built out;
        std::string err = make(header() + package(0, "S", "support") + "\n[resources]\n" + c.desc, out);
        EXPECT_NE(err.find(c.expect), std::string::npos) << c.what << ": " << err;
    }
}

// Markers are located by searching the image from its start, so one inside the stub would be found
// before the real one. The text is refused even without a package number, as it would begin the
// marker of any package.
TEST_F(Vlpack, StubWithAMarkerInPlain) {
    const std::string desc = header() + package(0, "S", "support");
    for (const char* m : {"VELTRA-HEADER", "VELTRA-ACE"}) {
        Bytes stub(300, 0);
        std::string t = m;
        std::copy(t.begin(), t.end(), stub.begin() + 200);
        vlpack::Built b;
        std::string err = make(desc, b, stub);
        EXPECT_NE(err.find(std::string("stub holds the text \"") + m + "\" at offset 200"), std::string::npos) << err;
    }
}

// Standard error is merged into the returned text, so messages and listings are searched in one
// string. Output is read to its end before pclose, and the wait status is then reduced to the exit
// code, or -1 if there was none.
std::string run(const std::string& cmd, int& status) {
    std::string out;
    FILE* p = ::popen((cmd + " 2>&1").c_str(), "r");
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    status = ::pclose(p);
    status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}

TEST_F(Vlpack, BuildsAndListsAnInstaller) {
    write("pkg/sample.ini", header() + package(0, "Support", "support") +
                                package(1, "Base", "payload/base", "method = 5\nsolid = yes\n"));
    const std::string vlpack = std::string(VELTRA_BINARY_DIR) + "/bin/vlpack";
    const std::string stub = std::string(VELTRA_BINARY_DIR) + "/tests/vlpack/vlpack_tiny_stub";
    const std::string out = (tmp / "sample.exe").string();
    int status;
    std::string log = run(vlpack + " " + (tmp / "pkg/sample.ini").string() + " --stub " + stub + " -o " + out, status);
    ASSERT_EQ(status, 0) << log;
    struct ::stat st {};
    ASSERT_EQ(::stat(out.c_str(), &st), 0);
    EXPECT_TRUE(st.st_mode & S_IXUSR) << "the installer is executable";
    std::ifstream in(out, std::ios::binary);
    Bytes img((std::istreambuf_iterator<char>(in)), {});
    std::ifstream sin(stub, std::ios::binary);
    Bytes stub_bytes((std::istreambuf_iterator<char>(sin)), {});
    ASSERT_GT(img.size(), stub_bytes.size());
    EXPECT_TRUE(std::equal(stub_bytes.begin(), stub_bytes.end(), img.begin())) << "the stub comes first, unchanged";

    std::string list = run(vlpack + " --list " + out, status);
    ASSERT_EQ(status, 0) << list;
    // The line for "shadow" shows that unset fields are listed too, with an empty value.
    for (const char* line : {"application = Sample Tool\n", "version = 2.1\n", "path = C:\\SAMPLE\n",
                             "shadow = \n", "confirm_wps = no\n", "packages = 2\n", "package 0: Support, 1 entries, ",
                             "package 1: Base, 4 entries, "})
        EXPECT_NE(list.find(line), std::string::npos) << line << " in\n" << list;

    // Without --stub the install program next to vlpack is used.
    log = run(vlpack + " " + (tmp / "pkg/sample.ini").string() + " -o " + out + ".2", status);
    EXPECT_EQ(status, 0) << log;
    {
        std::ifstream installer(std::string(VELTRA_BINARY_DIR) + "/bin/install", std::ios::binary);
        Bytes program((std::istreambuf_iterator<char>(installer)), {});
        std::ifstream built(out + ".2", std::ios::binary);
        Bytes image((std::istreambuf_iterator<char>(built)), {});
        ASSERT_FALSE(program.empty());
        ASSERT_GT(image.size(), program.size());
        EXPECT_TRUE(std::equal(program.begin(), program.end(), image.begin())) << "the install program comes first";
    }
    // A refused description leaves no output behind.
    write("pkg/bad.ini", header("title = a~b\n") + package(0, "S", "support"));
    log = run(vlpack + " " + (tmp / "pkg/bad.ini").string() + " --stub " + stub + " -o " + out + ".3", status);
    EXPECT_EQ(status, 1);
    EXPECT_NE(log.find("bad.ini:9: header field 'title'"), std::string::npos) << log;
    EXPECT_FALSE(fs::exists(out + ".3"));
    // Position 0 means that the usage text opens the output, with nothing printed before it.
    EXPECT_EQ(run(vlpack + " --help", status).find("usage: vlpack"), 0u);
}

}  // namespace
