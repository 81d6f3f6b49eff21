// The registry store: keys and values as the registry functions give them, kept in a REGEDIT4
// file in a temporary XDG_DATA_HOME.

#include "ScopedEnv.h"
#include "TestFiles.h"

#include "platform/Registry.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Runs TRegistry against a store file in a temporary folder and checks both what the key handles
// return and the exact bytes on disk. Most tests either write through one TRegistry or lay down
// the store text by hand, then read through a fresh object, so the data has to pass through the
// file and not just through memory. Handles come from CreateKey or OpenKey and serve the later
// value, enumeration and delete calls. Tests that start from a hand-made store write it before the
// TRegistry that should load it is constructed.
class RegistryTest : public ::testing::Test {
protected:
    // The inode number tells whether the store is still the same file: an overwrite in place keeps
    // it, a new file moved over the old one changes it. 0 stands for a store that cannot be found,
    // so a caller must rule out 0 before comparing two results.
    ino_t storeInode() const
    {
        struct stat st {};
        return ::stat(store.c_str(), &st) == 0 ? st.st_ino : 0;
    }

    // Must stay the first member: the environment value and the store path below are both
    // initialised from it, and members are built in declaration order.
    TempDir dir;
    ScopedEnv dataHome{"XDG_DATA_HOME", dir.path().string()};
    fs::path store = dir.path() / "merkwerk" / "registry.reg";
};

TEST_F(RegistryTest, KeysAndValuesPersistAsRegedit4)
{
    EXPECT_EQ(RegistryStoreFileName(), store);
    {
        // The block ends this object before the bytes are compared and a second TRegistry reads
        // them, so the values found below can come only from the store.
        TRegistry reg;
        const auto key = reg.CreateKey(HKEY_CLASSES_ROOT, "k\\[sub]");
        ASSERT_TRUE(key);
        // The value is a quoted path, a space and the byte E4. In the file each quote and
        // backslash gains a backslash while E4 stays a raw byte; the empty value name is written
        // as "@".
        EXPECT_TRUE(reg.SetStringValue(*key, "", "\"C:\\x\" \xE4"));
        EXPECT_TRUE(reg.SetStringValue(*key, "Name", "v"));
        reg.CloseKey(*key);
    }
    // Creating "k\[sub]" in one call also made its parent, which gets a section of its own without
    // values. The brackets in the name are not escaped.
    EXPECT_EQ(ReadBytes(store), "REGEDIT4\r\n\r\n"
                                "[HKEY_CLASSES_ROOT\\k]\r\n\r\n"
                                "[HKEY_CLASSES_ROOT\\k\\[sub]]\r\n"
                                "@=\"\\\"C:\\\\x\\\" \xE4\"\r\n"
                                "\"Name\"=\"v\"\r\n\r\n");
    TRegistry reg;
    const auto key = reg.OpenKey(HKEY_CLASSES_ROOT, "K\\[SUB]", RegAccess::Read);
    ASSERT_TRUE(key);
    EXPECT_EQ(reg.ReadStringValue(*key, ""), "\"C:\\x\" \xE4");
    EXPECT_EQ(reg.ReadStringValue(*key, "name"), "v");
    // A missing value gives nullopt, which keeps it apart from a value that holds empty text.
    EXPECT_EQ(reg.ReadStringValue(*key, "other"), std::nullopt);
    EXPECT_FALSE(reg.OpenKey(HKEY_CLASSES_ROOT, "k\\missing", RegAccess::Read));
}

TEST_F(RegistryTest, SubkeysMatchWithoutCaseAndEnumerateByName)
{
    TRegistry reg;
    // The fourth path is the first one in capitals. It must open the existing key, so four calls
    // leave three subkeys.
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
    // The length counts characters without the closing zero, 5 for "alpha" and "shell", hence the
    // + 1 for the buffer size passed to EnumKey below.
    EXPECT_EQ(info->maxSubKeyLen, 5u);
    std::vector<std::string> names;
    for (std::uint32_t i = 0; i < info->subKeys; ++i)
        names.push_back(reg.EnumKey(*key, i, info->maxSubKeyLen + 1).value_or("?"));
    // Order ignores case: by plain byte values "Zeta" would come first, since 'Z' is 5A and 'a' is
    // 61.
    EXPECT_EQ(names, (std::vector<std::string>{"alpha", "shell", "Zeta"}));
    // Index 3 is one past the last of three keys; the ample size of 256 leaves the index as the
    // only reason to fail.
    EXPECT_FALSE(reg.EnumKey(*key, 3, 256));
    EXPECT_FALSE(reg.EnumKey(*key, 0, 5)); // "alpha" and its zero need six

    EXPECT_FALSE(reg.DeleteKey(HKEY_CLASSES_ROOT, "lek_file")); // has subkeys
    EXPECT_TRUE(reg.DeleteKey(*key, "ALPHA"));
    EXPECT_FALSE(reg.DeleteKey(*key, "alpha"));
    EXPECT_EQ(reg.QueryInfoKey(*key)->subKeys, 2u);
    EXPECT_FALSE(reg.CreateKey(HKEY_CLASSES_ROOT, "a\\\\b")); // empty name

    // Case is ignored beyond ASCII too: C4 pairs with E4 and 8A with 9A, as in Windows code page
    // 1252.
    ASSERT_TRUE(reg.CreateKey(HKEY_CLASSES_ROOT, "\xC4pfel\x8A")); // Äpfel and Š
    EXPECT_TRUE(reg.OpenKey(HKEY_CLASSES_ROOT, "\xE4PFEL\x9A", RegAccess::Read));
}

TEST_F(RegistryTest, RewriteKeepsWhatItDoesNotUse)
{
    fs::create_directories(store.parent_path());
    // Input the store would not write itself: LF line ends, a comment, a hex value continued on a
    // second line, and a key whose parent "Software" has no section.
    WriteBytes(store, "REGEDIT4\n\n"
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
    // One changed value rewrites the whole text in the store's own form: CR LF, the classes root
    // first, the hex value joined on one line and a section added for "Software". The dword and
    // hex data survive although ReadStringValue cannot give them as text, and "@" keeps its place
    // after "bin".
    EXPECT_EQ(ReadBytes(store), "REGEDIT4\r\n\r\n"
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
    // Without this check two failed lookups, 0 and 0, would pass as an unchanged store.
    ASSERT_NE(before, 0u);
    EXPECT_TRUE(reg.SetStringValue(*key, "", "v"));
    // "K" names the existing "k", so the call succeeds with nothing to save.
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
    const std::string before = ReadBytes(store);
    // Only the file's mode changes, not the folder's, so the refusals below hang on the file's own
    // missing write bit.
    fs::permissions(store, fs::perms::owner_read);
    TRegistry reg;
    const auto readKey = reg.OpenKey(HKEY_CLASSES_ROOT, "k", RegAccess::Read);
    ASSERT_TRUE(readKey);
    EXPECT_FALSE(reg.SetStringValue(*readKey, "", "v"));
    EXPECT_FALSE(reg.OpenKey(HKEY_CLASSES_ROOT, "k", RegAccess::AllAccess));
    // Even a key that already exists is refused here, though creating it again would change
    // nothing: CreateKey grants a handle for writing.
    EXPECT_FALSE(reg.CreateKey(HKEY_CLASSES_ROOT, "k"));
    EXPECT_FALSE(reg.CreateKey(HKEY_CLASSES_ROOT, "other"));
    EXPECT_FALSE(reg.DeleteKey(HKEY_CLASSES_ROOT, "k"));
    EXPECT_EQ(ReadBytes(store), before);
}

// Text with line breaks (an executable's path may hold one) is kept as the bytes of a REG_SZ
// and reads back; a zero byte cannot be text; broken hex text is not text.
TEST_F(RegistryTest, TextWithLineBreaksIsKeptAsHexText)
{
    {
        TRegistry reg;
        const auto key = reg.CreateKey(HKEY_CLASSES_ROOT, "k");
        ASSERT_TRUE(key);
        EXPECT_TRUE(reg.SetStringValue(*key, "", "a\nb"));
        EXPECT_TRUE(reg.SetStringValue(*key, "cr", "x\r\n\xE4"));
        // The length 3 is given explicitly; built from the literal alone, the string would end at
        // the zero and be plain "a".
        EXPECT_FALSE(reg.SetStringValue(*key, "nul", std::string("a\0b", 3)));
        EXPECT_FALSE(reg.SetStringValue(*key, "line\nname", "v"));
    }
    // The hex form holds the text's bytes and a closing zero: "a\nb" becomes 61,0a,62,00.
    EXPECT_EQ(ReadBytes(store), "REGEDIT4\r\n\r\n[HKEY_CLASSES_ROOT\\k]\r\n@=hex(1):61,0a,62,00\r\n"
                                "\"cr\"=hex(1):78,0d,0a,e4,00\r\n\r\n");
    // "a" lacks the closing zero, "b" has a zero in the middle, and "c" has a byte of one digit.
    // "d" is the closing zero alone, which is valid empty text.
    WriteBytes(store, ReadBytes(store) +
                          "[HKEY_CLASSES_ROOT\\bad]\r\n\"a\"=hex(1):61\r\n\"b\"=hex(1):61,00,62,00\r\n"
                          "\"c\"=hex(1):6\r\n\"d\"=hex(1):00\r\n");
    TRegistry reg;
    const auto key = reg.OpenKey(HKEY_CLASSES_ROOT, "k", RegAccess::Read);
    ASSERT_TRUE(key);
    EXPECT_EQ(reg.ReadStringValue(*key, ""), "a\nb");
    EXPECT_EQ(reg.ReadStringValue(*key, "cr"), "x\r\n\xE4");
    const auto bad = reg.OpenKey(HKEY_CLASSES_ROOT, "bad", RegAccess::Read);
    ASSERT_TRUE(bad);
    for (const char *name : {"a", "b", "c"})
        EXPECT_EQ(reg.ReadStringValue(*bad, name), std::nullopt) << name;
    EXPECT_EQ(reg.ReadStringValue(*bad, "d"), "");
}

// A key nested deeper than the registry allows is refused when the store loads (with its
// values), and cannot be created; at 30,000 levels the store loads without a crash.
TEST_F(RegistryTest, NestingBeyond512LevelsIsRefused)
{
    // Joins the given number of one-letter names, so nested(3) is "a\a\a".
    const auto nested = [](std::size_t levels) {
        std::string path;
        for (std::size_t i = 0; i < levels; ++i)
            path += (i ? "\\" : "") + std::string("a");
        return path;
    };
    fs::create_directories(store.parent_path());
    // The three paths share their beginning and the too deep ones come first, so a refused path
    // must not spoil the valid one of 512 levels.
    WriteBytes(store, "REGEDIT4\r\n\r\n[HKEY_CLASSES_ROOT\\" + nested(30000) + "]\r\n@=\"tief\"\r\n\r\n" +
                          "[HKEY_CLASSES_ROOT\\" + nested(513) + "]\r\n@=\"513\"\r\n\r\n" +
                          "[HKEY_CLASSES_ROOT\\" + nested(512) + "]\r\n@=\"512\"\r\n\r\n");
    TRegistry reg;
    const auto deepest = reg.OpenKey(HKEY_CLASSES_ROOT, nested(512), RegAccess::Read);
    ASSERT_TRUE(deepest);
    EXPECT_EQ(reg.ReadStringValue(*deepest, ""), "512");
    EXPECT_EQ(reg.QueryInfoKey(*deepest)->subKeys, 0u);
    EXPECT_FALSE(reg.CreateKey(HKEY_CLASSES_ROOT, nested(513)));
    // Depth counts from the root, not from the handle: one more level below the deepest key is
    // refused as well.
    EXPECT_FALSE(reg.CreateKey(*deepest, "b"));
    // A permitted key makes the store write itself out, so the file can be checked for traces of
    // the refused keys.
    const auto top = reg.CreateKey(HKEY_CLASSES_ROOT, "z");
    ASSERT_TRUE(top);
    const std::string text = ReadBytes(store);
    EXPECT_EQ(text, reg.StoreText());
    EXPECT_EQ(text.find("tief"), std::string::npos);
    EXPECT_EQ(text.find("513"), std::string::npos);
    EXPECT_NE(text.find("@=\"512\""), std::string::npos);
}

// Keys in any order and spelling load into the registry's order, merged without regard to
// case; values named twice keep the last data.
TEST_F(RegistryTest, UnorderedStoreLoadsSortedAndMerged)
{
    fs::create_directories(store.parent_path());
    // "B\x" comes before "b", so "B" is first made as a parent and keeps that spelling when "b"
    // adds its value. Likewise "c" keeps its name while the later "C" replaces its "@" data.
    WriteBytes(store,
               "REGEDIT4\r\n\r\n[HKEY_CLASSES_ROOT\\c]\r\n@=\"1\"\r\n\r\n[HKEY_CLASSES_ROOT\\B\\x]\r\n\r\n"
               "[HKEY_CLASSES_ROOT\\a]\r\n\r\n[HKEY_CLASSES_ROOT\\C]\r\n@=\"2\"\r\n\"N\"=\"n\"\r\n\r\n"
               "[HKEY_CLASSES_ROOT\\b]\r\n\"n\"=\"m\"\r\n\r\n");
    TRegistry reg;
    const auto info = reg.QueryInfoKey(HKEY_CLASSES_ROOT);
    ASSERT_TRUE(info);
    std::vector<std::string> names;
    for (std::uint32_t i = 0; i < info->subKeys; ++i)
        names.push_back(reg.EnumKey(HKEY_CLASSES_ROOT, i, 10).value_or("?"));
    EXPECT_EQ(names, (std::vector<std::string>{"a", "B", "c"}));
    EXPECT_EQ(reg.StoreText(),
              "REGEDIT4\r\n\r\n[HKEY_CLASSES_ROOT\\a]\r\n\r\n[HKEY_CLASSES_ROOT\\B]\r\n\"n\"=\"m\"\r\n\r\n"
              "[HKEY_CLASSES_ROOT\\B\\x]\r\n\r\n[HKEY_CLASSES_ROOT\\c]\r\n@=\"2\"\r\n\"N\"=\"n\"\r\n\r\n");

    // Many values, some named again in another spelling.
    std::string many = "REGEDIT4\r\n\r\n[HKEY_CLASSES_ROOT\\v]\r\n";
    // Values n0 to n39, then two of them again in capitals: 42 lines that must load as 40 values.
    for (int i = 0; i < 40; ++i)
        many += "\"n" + std::to_string(i) + "\"=\"" + std::to_string(i) + "\"\r\n";
    many += "\"N3\"=\"drei\"\r\n\"N39\"=\"neununddreissig\"\r\n";
    WriteBytes(store, many);
    TRegistry again;
    const auto v = again.OpenKey(HKEY_CLASSES_ROOT, "v", RegAccess::Read);
    ASSERT_TRUE(v);
    EXPECT_EQ(again.ReadStringValue(*v, "n3"), "drei");
    EXPECT_EQ(again.ReadStringValue(*v, "n39"), "neununddreissig");
    EXPECT_EQ(again.ReadStringValue(*v, "n20"), "20");
    const std::string text = again.StoreText();
    // Each value line holds exactly one "=", and no key line or data has any, so the count is the
    // number of values.
    EXPECT_EQ(std::count(text.begin(), text.end(), '='), 40);
}

// A value continued with "\" past the end of the store, an empty line or a key is broken and
// dropped: written back, it would swallow the key after it at the next start.
TEST_F(RegistryTest, BrokenContinuationIsDroppedAndNeverSwallowsAKey)
{
    const std::vector<std::string> tails = {
        "\"v\"=hex:01,\\\\",                                            // at the end, without a line break
        "\"v\"=hex:01,\\\r\n",                                          // at the end
        "\"v\"=hex:01,\\\r\n\r\n[HKEY_CLASSES_ROOT\\m]\r\n@=\"m\"\r\n", // before an empty line
        "\"v\"=hex:01,\\\r\n[HKEY_CLASSES_ROOT\\m]\r\n@=\"m\"\r\n",     // before a key
    };
    for (const auto &tail : tails) {
        SCOPED_TRACE(tail);
        fs::remove_all(store.parent_path());
        fs::create_directories(store.parent_path());
        // "ok" is continued correctly and stands in the same key as the broken value, so dropping
        // "v" must not take its neighbour along.
        WriteBytes(store, "REGEDIT4\r\n\r\n[HKEY_CLASSES_ROOT\\a]\r\n\"ok\"=hex:02,\\\r\n  03\r\n" + tail);
        {
            TRegistry reg;
            // Creating the key forces a rewrite. "lek_file" sorts after "a", so a broken "v" left
            // at the end of "a" would stand right before it in the file.
            const auto key = reg.CreateKey(HKEY_CLASSES_ROOT, "lek_file");
            ASSERT_TRUE(key && reg.SetStringValue(*key, "", "Lektionsdatei"));
        }
        TRegistry reg;
        const auto key = reg.OpenKey(HKEY_CLASSES_ROOT, "lek_file", RegAccess::Read);
        ASSERT_TRUE(key);
        EXPECT_EQ(reg.ReadStringValue(*key, ""), "Lektionsdatei");
        const std::string text = ReadBytes(store);
        EXPECT_EQ(text, reg.StoreText());
        EXPECT_NE(text.find("\"ok\"=hex:02,03\r\n"), std::string::npos);
        EXPECT_EQ(text.find("\"v\""), std::string::npos);
    }
}

// A store that is there but cannot be read (no read permission, a pipe) refuses every change:
// rewriting it would lose what we could not see. Nothing waits on the pipe.
TEST_F(RegistryTest, UnreadableStoreIsNeverReplaced)
{
    fs::create_directories(store.parent_path());
    // Opening a pipe to read normally waits for a writer, and none ever comes: a store opened that
    // way would hang the test.
    ASSERT_EQ(::mkfifo(store.c_str(), 0600), 0);
    {
        TRegistry reg;
        EXPECT_FALSE(reg.CreateKey(HKEY_CLASSES_ROOT, "k"));
        EXPECT_TRUE(fs::is_fifo(store));
    }
    fs::remove(store);
    const std::string before = "REGEDIT4\r\n\r\n[HKEY_CLASSES_ROOT\\fremd]\r\n@=\"x\"\r\n\r\n";
    WriteBytes(store, before);
    fs::permissions(store, fs::perms::owner_write);
    // With both folders open to everyone, the user could put a new file in the store's place; the
    // refusal has to come from the store being unreadable.
    fs::permissions(dir.path(), fs::perms::all);
    fs::permissions(store.parent_path(), fs::perms::all);
    // The new owner gets the owner's bits set above: write, but no read.
    ASSERT_EQ(::chown(store.c_str(), 65534, 65534), 0);
    RunUnprivileged([&]() -> std::string {
        TRegistry reg;
        if (reg.CreateKey(HKEY_CLASSES_ROOT, "k"))
            return "key created";
        return "";
    });
    // Reading is allowed again so that the bytes can be compared.
    fs::permissions(store, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(ReadBytes(store), before);
}

} // namespace
