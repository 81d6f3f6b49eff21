#pragma once

// The part of the registry the program works in: the keys below HKEY_CLASSES_ROOT, kept per
// user in one text file in the REGEDIT4 format, rewritten whole (and atomically) at every
// change. Key names match without regard to letter case; names and values are Windows-1252
// bytes. The operations follow the registry functions they stand for (noted at each).

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using HKEY = std::uint32_t;
inline constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000u;

// What a key is opened for. Full access needs a store that can be written, even when the
// caller goes on to change nothing.
enum class RegAccess { Read, AllAccess };

// $XDG_DATA_HOME/merkwerk/registry.reg, formed anew at every call.
std::filesystem::path RegistryStoreFileName();

class TRegistry {
public:
    // Reads the store at RegistryStoreFileName(); a missing store is an empty registry. A store
    // that is there but cannot be read (or is no regular file) reads as empty and refuses
    // every change, so that nothing we could not see is lost.
    TRegistry();
    ~TRegistry();
    TRegistry(const TRegistry &) = delete;
    TRegistry &operator=(const TRegistry &) = delete;

    // RegCreateKeyEx with full access: creates what is missing of subKey (names separated by
    // "\") below parent and opens it; an existing key is opened unchanged. Fails when the store
    // cannot be written, or the key would lie more than 512 levels below its root.
    std::optional<HKEY> CreateKey(HKEY parent, const std::string &subKey);
    // RegOpenKeyEx: fails when the key is missing or the access cannot be granted.
    std::optional<HKEY> OpenKey(HKEY parent, const std::string &subKey, RegAccess access);
    // RegCloseKey.
    void CloseKey(HKEY key);

    // RegSetValueEx with REG_SZ; name "" is the key's default value.
    bool SetStringValue(HKEY key, const std::string &name, const std::string &text);
    // RegQueryValueEx of a REG_SZ value; nothing when it is missing or not text.
    std::optional<std::string> ReadStringValue(HKEY key, const std::string &name) const;

    struct KeyInfo {
        std::uint32_t subKeys = 0;
        std::uint32_t maxSubKeyLen = 0; // in characters, without a terminating zero
    };
    // RegQueryInfoKey.
    std::optional<KeyInfo> QueryInfoKey(HKEY key) const;
    // RegEnumKeyEx: the name of subkey number index, in the registry's order (by name, case
    // ignored); nothing past the end or when the name needs more than bufferSize characters
    // with its terminating zero.
    std::optional<std::string> EnumKey(HKEY key, std::uint32_t index, std::uint32_t bufferSize) const;
    // RegDeleteKey: deletes subKey below parent; fails when it is missing or has subkeys.
    bool DeleteKey(HKEY parent, const std::string &subKey);

    // The store's text for the keys as they are now: what the next change writes.
    std::string StoreText() const;

private:
    struct Node;
    class Loader;
    struct Handle {
        std::vector<std::string> path;
        RegAccess access;
    };

    const Handle *handle(HKEY key) const;
    Node *resolve(const std::vector<std::string> &path) const;
    std::optional<HKEY> openHandle(std::vector<std::string> path, RegAccess access);
    bool storeWritable() const;
    bool save();
    void load();

    std::filesystem::path FStore;
    bool FUnreadable = false;   // the store is there but could not be read
    std::unique_ptr<Node> FTop; // its children are the roots
    std::map<HKEY, Handle> FHandles;
    HKEY FNextHandle = 1;
};

// Deletes subKey below parent with everything below it, deepest keys first, as the registration
// removes its keys. Whatever fails is passed over.
void DeleteKeyTree(TRegistry &reg, HKEY parent, const std::string &subKey);
