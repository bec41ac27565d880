// Desktop objects from the header texts and the uninstall entry.
#include <gtest/gtest.h>

#include <cstring>

#include "engine_deps.h"
#include "engine_env.h"
#include "instlog.h"
#include "startup.h"
#include "wpsobjects.h"
#include "wpstore.h"

using namespace install;
using namespace engine_test;
namespace wps = os2emu::wps;

namespace {

// The store's objects other than the system folders.
std::vector<wps::object> made() {
    // The copies keep the store's order, which the tests rely on when they index into the result.
    std::vector<wps::object> out;
    for (const wps::object& o : wps::objects())
        if (!o.system) out.push_back(o);
    return out;
}

// An empty argument drops its key as well as its value. The separators differ by kind: a folder
// without an icon starts with ";", a program does not, and a shadow ends with one.
TEST(SetupStrings, EachKindOfEntry) {
    struct Case {
        std::string got, want;
    } cases[] = {
        {folder_setup("", "<SAMPLE_FOLDER>", ""), ";OBJECTID=<SAMPLE_FOLDER>"},
        {folder_setup("C:\\F.ICO", "<F>", "VIEW=ICON"), "ICONFILE=C:\\F.ICO;OBJECTID=<F>;VIEW=ICON"},
        {folder_setup("", "", ""), ""},
        {program_setup("C:\\SAMPLE\\SAMPLE.EXE", "", "", "STARTUPDIR=C:\\SAMPLE"),
         "EXENAME=C:\\SAMPLE\\SAMPLE.EXE;STARTUPDIR=C:\\SAMPLE"},
        {program_setup("P.EXE", "P.ICO", "<P>", "X=1"), "EXENAME=P.EXE;ICONFILE=P.ICO;OBJECTID=<P>;X=1"},
        {shadow_setup("C:\\SAMPLE\\README.TXT", ""), "SHADOWID=C:\\SAMPLE\\README.TXT;"},
        {shadow_setup("<P>", "<S>"), "SHADOWID=<P>;OBJECTID=<S>;"},
        {object_setup("<U>", "URL=x"), "OBJECTID=<U>;URL=x"},
        {object_setup("", "URL=x"), "URL=x"},
        {object_setup("<U>", ""), "OBJECTID=<U>"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

class WpsObjectsTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        strcpy(installdir, "C:\\SAMPLE");
        // Only package 1 is selected, so header entries have to start with 1 to take effect.
        packagesselected[1] = 1;
        ASSERT_TRUE(openlog());
    }
};

TEST_F(WpsObjectsTest, HeaderEntriesBecomeObjectsAndRecords) {
    // A folder entry has six fields: package, title, icon, location, id and setup. The second
    // entry belongs to package 2, which is not selected, so it leaves neither an object nor a
    // record.
    set_field(INSTALLER_FOLDER, "1,Sample Tool,,<WP_DESKTOP>,<SAMPLE_FOLDER>,,2,Other,,<WP_DESKTOP>,<OTHER>,");
    // Program entries have seven fields, since the program's path comes before the icon.
    // %INSTALLPATH% is replaced by installdir in the path and in the setup text alike.
    set_field(INSTALLER_PROGRAM, "1,Sample,%INSTALLPATH%\\SAMPLE.EXE,,<SAMPLE_FOLDER>,,STARTUPDIR=%INSTALLPATH%");
    set_field(INSTALLER_SHADOW,
              "1,Read me,%INSTALLPATH%\\README.TXT,<SAMPLE_FOLDER>,<SAMPLE_README>,1,Again,C:\\X,<SAMPLE_FOLDER>");
    // The first entry has an empty class field, so no object comes of it, though it is still
    // logged.
    set_field(INSTALLER_OBJECT, "1,No class,,<SAMPLE_FOLDER>,<NONE>,,1,Home,WPUrl,<SAMPLE_FOLDER>,,URL=http://x");
    create_wps_objects();

    std::vector<wps::object> objs = made();
    // Package 1 has six entries: one folder, one program, two shadows and two objects. The one
    // without a class makes nothing, which leaves five.
    ASSERT_EQ(objs.size(), 5u);
    auto check = [&](size_t i, const char* cls, const char* title, const char* location, const char* id,
                     const char* setup) {
        SCOPED_TRACE(title);
        EXPECT_EQ(objs[i].cls, cls);
        EXPECT_EQ(objs[i].title, title);
        EXPECT_EQ(objs[i].location, location);
        EXPECT_EQ(objs[i].id, id);
        EXPECT_EQ(objs[i].setup, setup);
    };
    // The setup is empty because the store keeps the OBJECTID part as the object's id. For this
    // folder nothing else was in the string.
    check(0, "WPFolder", "Sample Tool", "<WP_DESKTOP>", "<SAMPLE_FOLDER>", "");
    check(1, "WPProgram", "Sample", "<SAMPLE_FOLDER>", "", "EXENAME=C:\\SAMPLE\\SAMPLE.EXE;STARTUPDIR=C:\\SAMPLE");
    check(2, "WPShadow", "Read me", "<SAMPLE_FOLDER>", "<SAMPLE_README>", "SHADOWID=C:\\SAMPLE\\README.TXT");
    check(3, "WPShadow", "Again", "<SAMPLE_FOLDER>", "", "SHADOWID=C:\\X");
    check(4, "WPUrl", "Home", "<SAMPLE_FOLDER>", "", "URL=http://x");

    // Records follow the order folders, programs, shadows, objects, with paths already expanded.
    // Each ends with a comma and CR LF, and a missing last field, such as the id of "Again", is
    // written as an empty one.
    EXPECT_EQ(log_text(),
              "<WPSFolderAdd>,Sample Tool,,<WP_DESKTOP>,<SAMPLE_FOLDER>,,\r\n"
              "<WPSProgramAdd>,Sample,C:\\SAMPLE\\SAMPLE.EXE,,<SAMPLE_FOLDER>,,STARTUPDIR=C:\\SAMPLE,\r\n"
              "<WPSShadowAdd>,Read me,C:\\SAMPLE\\README.TXT,<SAMPLE_FOLDER>,<SAMPLE_README>,\r\n"
              "<WPSShadowAdd>,Again,C:\\X,<SAMPLE_FOLDER>,,\r\n"
              "<WPSObjectAdd>,No class,,<SAMPLE_FOLDER>,<NONE>,,\r\n"
              "<WPSObjectAdd>,Home,WPUrl,<SAMPLE_FOLDER>,,URL=http://x,\r\n");
}

TEST_F(WpsObjectsTest, RefusedObjectsAreStillRecorded) {
    // The first entry names an unknown class and the second a location that does not exist, so
    // both creations fail. The log must list them all the same.
    set_field(INSTALLER_OBJECT, "1,Odd,WPNoSuchClass,<WP_DESKTOP>,<ODD>,,1,Lost,WPDataFile,<NO_FOLDER>,<LOST>,");
    create_wps_objects();
    EXPECT_TRUE(made().empty());
    EXPECT_EQ(log_text(),
              "<WPSObjectAdd>,Odd,WPNoSuchClass,<WP_DESKTOP>,<ODD>,,\r\n"
              "<WPSObjectAdd>,Lost,WPDataFile,<NO_FOLDER>,<LOST>,,\r\n");
}

TEST_F(WpsObjectsTest, LongSetupAndLongTextsStayWhole) {
    std::string setup = "STARTUPDIR=" + std::string(900, 's');
    std::string program = "1,Big,C:\\" + std::string(300, 'p') + ".EXE,,<WP_DESKTOP>,<BIG>," + setup;
    std::string many = program;
    // Each copy adds at least 128 characters, so the 60 of them add more than 7600 to the field.
    for (int i = 0; i < 60; ++i) many += ",1,Copy" + std::to_string(i) + ",C:\\" + std::string(100, 'c') + ",,<WP_DESKTOP>,,";
    ASSERT_GT(many.size(), 5000u);
    set_field(INSTALLER_PROGRAM, many);
    create_wps_objects();
    std::vector<wps::object> objs = made();
    // One big entry and 60 copies make 61 objects, and the last, at index 60, is Copy59. Finding
    // it shows that the field was read to its end.
    ASSERT_EQ(objs.size(), 61u);
    EXPECT_EQ(objs[0].setup, "EXENAME=C:\\" + std::string(300, 'p') + ".EXE;" + setup);
    EXPECT_EQ(objs[60].title, "Copy59");
}

TEST_F(WpsObjectsTest, UninstallEntryIsSharedFolderAndOneProgramPerApplication) {
    set_field(INSTALLER_APPLICATION, "Sample Tool");
    set_field(INSTALLER_VERSION, "2.1");
    // Spaces in the application name become underscores in the id, while the parameter keeps them
    // inside quotes so that the name stays one argument.
    EXPECT_EQ(uninstall_setup(),
              "EXENAME=C:\\SAMPLE\\vluninst.exe;OBJECTID=<VLUNINST_Sample_Tool>;PARAMETERS=\"Sample Tool\" 2.1");
    create_uninstall_object();
    set_field(INSTALLER_VERSION, "2.2");
    create_uninstall_object();  // a second install updates, never duplicates
    std::vector<wps::object> objs = made();
    // Both calls use the same two ids, so the second finds the folder and the program already
    // there. Only the version in the program's parameters changes, from 2.1 to 2.2.
    ASSERT_EQ(objs.size(), 2u);
    EXPECT_EQ(objs[0].cls, "WPFolder");
    EXPECT_EQ(objs[0].title, "Remove Programs");
    EXPECT_EQ(objs[0].location, "<WP_CONFIG>");
    EXPECT_EQ(objs[0].id, "<VELTRA_UNINSTALL>");
    EXPECT_EQ(objs[1].cls, "WPProgram");
    EXPECT_EQ(objs[1].title, "Sample Tool");
    EXPECT_EQ(objs[1].location, "<VELTRA_UNINSTALL>");
    EXPECT_EQ(objs[1].id, "<VLUNINST_Sample_Tool>");
    EXPECT_EQ(objs[1].setup, "EXENAME=C:\\SAMPLE\\vluninst.exe;PARAMETERS=\"Sample Tool\" 2.2");
    EXPECT_EQ(log_text(), "");  // no records for the uninstall entry
}

TEST_F(WpsObjectsTest, UnselectedAndOutOfRangePackagesMakeNothing) {
    // packagesselected has 20 elements, so 19 is the last valid index and 20 must be turned down
    // before the array is read. Package 2 is in range but not selected.
    set_field(INSTALLER_FOLDER, "2,Two,,<WP_DESKTOP>,<TWO>,,0,Zero,,<WP_DESKTOP>,<ZERO>,,20,Twenty,,<WP_DESKTOP>,<T>,,");
    set_field(INSTALLER_SHADOW, "3,S,C:\\X,<WP_DESKTOP>,<S>");
    create_wps_objects();
    EXPECT_TRUE(made().empty());
    EXPECT_EQ(log_text(), "");
}

}  // namespace
