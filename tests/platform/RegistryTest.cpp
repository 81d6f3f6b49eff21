// The registry store: keys and values as the registry functions give them, kept in a REGEDIT4
// file in a temporary XDG_DATA_HOME.

#include "TempDir.h"

#include "platform/Registry.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <vector>

namespace fs = std::filesystem;

namespace {

class RegistryTest : public ::testing::Test {
protected:
    ino_t storeInode() const
    {
        struct stat st {};
        return ::stat(store.c_str(), &st) == 0 ? st.st_ino : 0;
    }

    TempDir dir;
    ScopedEnv dataHome{"XDG_DATA_HOME", dir.path().string()};
    fs::path store = dir.path() / "merkwerk" / "registry.reg";
};

TEST_F(RegistryTest, KeysAndValuesPersistAsRegedit4)
{
    EXPECT_EQ(RegistryStoreFileName(), store);
    {
        TRegistry reg;
        const auto key = reg.CreateKey(HKEY_CLASSES_ROOT, "k\\sub");
        ASSERT_TRUE(key);
        EXPECT_TRUE(reg.SetStringValue(*key, "", "\"C:\\x\" \xE4"));
        EXPECT_TRUE(reg.SetStringValue(*key, "Name", "v"));
        reg.CloseKey(*key);
    }
    EXPECT_EQ(readBytes(store), "REGEDIT4\r\n\r\n"
                                "[HKEY_CLASSES_ROOT\\k]\r\n\r\n"
                                "[HKEY_CLASSES_ROOT\\k\\sub]\r\n"
                                "@=\"\\\"C:\\\\x\\\" \xE4\"\r\n"
                                "\"Name\"=\"v\"\r\n\r\n");
    TRegistry reg;
    const auto key = reg.OpenKey(HKEY_CLASSES_ROOT, "K\\SUB", RegAccess::Read);
    ASSERT_TRUE(key);
    EXPECT_EQ(reg.ReadStringValue(*key, ""), "\"C:\\x\" \xE4");
    EXPECT_EQ(reg.ReadStringValue(*key, "name"), "v");
    EXPECT_EQ(reg.ReadStringValue(*key, "other"), std::nullopt);
    EXPECT_FALSE(reg.OpenKey(HKEY_CLASSES_ROOT, "k\\missing", RegAccess::Read));
}

TEST_F(RegistryTest, SubkeysMatchWithoutCaseAndEnumerateByName)
{
    TRegistry reg;
    for (const char *name : {"lek_file\\shell", "lek_file\\Zeta", "lek_file\\alpha", "LEK_FILE\\SHELL"}) {
        const auto key = reg.CreateKey(HKEY_CLASSES_ROOT, name);
        ASSERT_TRUE(key) << name;
        reg.CloseKey(*key);
    }
    const auto key = reg.OpenKey(HKEY_CLASSES_ROOT, "Lek_File", RegAccess::AllAccess);
    ASSERT_TRUE(key);
    const auto info = reg.QueryInfoKey(*key);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->subKeys, 3u);
    EXPECT_EQ(info->maxSubKeyLen, 5u);
    std::vector<std::string> names;
    for (std::uint32_t i = 0; i < info->subKeys; ++i)
        names.push_back(reg.EnumKey(*key, i, info->maxSubKeyLen + 1).value_or("?"));
    EXPECT_EQ(names, (std::vector<std::string>{"alpha", "shell", "Zeta"}));
    EXPECT_FALSE(reg.EnumKey(*key, 3, 256));
    EXPECT_FALSE(reg.EnumKey(*key, 0, 5)); // "alpha" and its zero need six

    EXPECT_FALSE(reg.DeleteKey(HKEY_CLASSES_ROOT, "lek_file")); // has subkeys
    EXPECT_TRUE(reg.DeleteKey(*key, "ALPHA"));
    EXPECT_FALSE(reg.DeleteKey(*key, "alpha"));
    EXPECT_EQ(reg.QueryInfoKey(*key)->subKeys, 2u);
    EXPECT_FALSE(reg.CreateKey(HKEY_CLASSES_ROOT, "a\\\\b")); // empty name
}

TEST_F(RegistryTest, RewriteKeepsWhatItDoesNotUse)
{
    fs::create_directories(store.parent_path());
    writeBytes(store, "REGEDIT4\n\n"
                      "; comments are dropped\n"
                      "[HKEY_CURRENT_USER\\Software\\X]\n"
                      "\"n\"=dword:00000001\n\n"
                      "[HKEY_CLASSES_ROOT\\k]\n"
                      "\"bin\"=hex:01,02,\\\n"
                      "  03\n"
                      "@=\"old\"\n");
    {
        TRegistry reg;
        const auto key = reg.OpenKey(HKEY_CLASSES_ROOT, "k", RegAccess::AllAccess);
        ASSERT_TRUE(key);
        EXPECT_EQ(reg.ReadStringValue(*key, "bin"), std::nullopt); // not text
        EXPECT_TRUE(reg.SetStringValue(*key, "", "new"));
    }
    EXPECT_EQ(readBytes(store), "REGEDIT4\r\n\r\n"
                                "[HKEY_CLASSES_ROOT\\k]\r\n"
                                "\"bin\"=hex:01,02,03\r\n"
                                "@=\"new\"\r\n\r\n"
                                "[HKEY_CURRENT_USER\\Software]\r\n\r\n"
                                "[HKEY_CURRENT_USER\\Software\\X]\r\n"
                                "\"n\"=dword:00000001\r\n\r\n");
}

TEST_F(RegistryTest, UnchangedValueLeavesTheStoreAlone)
{
    TRegistry reg;
    const auto key = reg.CreateKey(HKEY_CLASSES_ROOT, "k");
    ASSERT_TRUE(key && reg.SetStringValue(*key, "", "v"));
    const ino_t before = storeInode();
    ASSERT_NE(before, 0u);
    EXPECT_TRUE(reg.SetStringValue(*key, "", "v"));
    EXPECT_TRUE(reg.CreateKey(HKEY_CLASSES_ROOT, "K"));
    EXPECT_EQ(storeInode(), before);
    EXPECT_TRUE(reg.SetStringValue(*key, "", "w"));
    EXPECT_NE(storeInode(), before); // replaced whole, not rewritten in place
}

TEST_F(RegistryTest, ReadOnlyStoreGrantsReadingOnly)
{
    {
        TRegistry reg;
        ASSERT_TRUE(reg.CreateKey(HKEY_CLASSES_ROOT, "k"));
    }
    const std::string before = readBytes(store);
    fs::permissions(store, fs::perms::owner_read);
    TRegistry reg;
    const auto readKey = reg.OpenKey(HKEY_CLASSES_ROOT, "k", RegAccess::Read);
    ASSERT_TRUE(readKey);
    EXPECT_FALSE(reg.SetStringValue(*readKey, "", "v"));
    EXPECT_FALSE(reg.OpenKey(HKEY_CLASSES_ROOT, "k", RegAccess::AllAccess));
    EXPECT_FALSE(reg.CreateKey(HKEY_CLASSES_ROOT, "k"));
    EXPECT_FALSE(reg.CreateKey(HKEY_CLASSES_ROOT, "other"));
    EXPECT_FALSE(reg.DeleteKey(HKEY_CLASSES_ROOT, "k"));
    EXPECT_EQ(readBytes(store), before);
}

TEST_F(RegistryTest, ValueThatCannotStayOnOneLineIsRefused)
{
    TRegistry reg;
    const auto key = reg.CreateKey(HKEY_CLASSES_ROOT, "k");
    ASSERT_TRUE(key);
    EXPECT_FALSE(reg.SetStringValue(*key, "", "a\nb"));
    EXPECT_EQ(reg.ReadStringValue(*key, ""), std::nullopt);
}

} // namespace
