// The built kelvara_setup.exe carries exactly the files of this build.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "tests/server/testutil.h"

namespace {

std::string Resource(HMODULE module, const wchar_t* name, const wchar_t* type) {
    HRSRC found = FindResourceW(module, name, type);
    if (!found) return "(missing)";
    HGLOBAL loaded = LoadResource(module, found);
    return std::string(static_cast<const char*>(LockResource(loaded)), SizeofResource(module, found));
}

String Built(const char* relative) {
    std::string path = std::string(KELVARA_BUILD_DIR) + "/" + relative;
    return L"Z:" + String(path.begin(), path.end());
}

TEST(SetupResources, CarriesThisBuildsFiles) {
    HMODULE setup = LoadLibraryExW(Built("kelvara_setup.exe").c_str(), nullptr,
                                   LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(setup, nullptr);
    // Names in any letter case, as the installer looks them up.
    EXPECT_EQ(Resource(setup, L"RESOURCE_1", RT_RCDATA), ReadBinaryFile(Built("installer_payload/kelvara.exe")));
    EXPECT_EQ(Resource(setup, L"resource_3", RT_RCDATA), ReadBinaryFile(Built("installer_payload/kelvara.chm")));
    EXPECT_EQ(Resource(setup, L"Resource_4", RT_RCDATA), ReadBinaryFile(Built("installer_payload/uninstall.exe")));
    const std::string ini = Resource(setup, L"Resource_2", RT_RCDATA);
    EXPECT_EQ(ini,
              "[config]\r\nAutomatically activate server at startup=0\r\nHome directory=c:\\temp\r\n"
              "Allow create directory=1\r\nAllow delete=1\r\nAllow rename=1\r\nAllow download=1\r\nAllow upload=1\r\n");
    EXPECT_EQ(ini.size(), 170u);
    const std::string icon = Resource(setup, L"Icon_1", L"RCICON");
    ASSERT_GE(icon.size(), 6u);
    EXPECT_EQ(icon.substr(0, 4), std::string("\0\0\1\0", 4));  // an .ico file
    EXPECT_GT(static_cast<unsigned char>(icon[4]), 1);          // with several images
    const std::string english = Resource(setup, L"Resource_100", RT_RCDATA);
    const std::string spanish = Resource(setup, L"Resource_101", RT_RCDATA);
    EXPECT_NE(english.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_NE(spanish.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_NE(english.find("\r\n"), std::string::npos);
    EXPECT_NE(spanish.find("\xC3\xAD"), std::string::npos);  // non-ASCII letters, UTF-8
    FreeLibrary(setup);
}

}  // namespace
