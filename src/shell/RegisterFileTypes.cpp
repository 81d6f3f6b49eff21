#include "shell/RegisterFileTypes.h"

#include "platform/DesktopBinding.h"
#include "platform/Registry.h"

#include <vector>

ERegistryException::ERegistryException(const std::string &valueName)
    : Exception("Konnte Daten für '" + valueName + "' nicht setzen")
{}

namespace {

// Opens the key, removes its subkeys the same way, closes it, and deletes it from its parent.
// Whatever fails is passed over.
void deleteTree(TRegistry &reg, HKEY parent, const std::string &name)
{
    if (const auto key = reg.OpenKey(parent, name, RegAccess::AllAccess)) {
        if (const auto info = reg.QueryInfoKey(*key)) {
            std::vector<std::string> names;
            for (std::uint32_t i = 0; i < info->subKeys; ++i) {
                if (auto sub = reg.EnumKey(*key, i, info->maxSubKeyLen + 1))
                    names.push_back(std::move(*sub));
            }
            for (const auto &sub : names)
                deleteTree(reg, *key, sub);
        }
        reg.CloseKey(*key);
    }
    reg.DeleteKey(parent, name);
}

} // namespace

void RegisterFileType(const std::string &path)
{
    const std::vector<std::pair<std::string, std::string>> steps = {
        {".lek", "lek_file"},
        {"lek_file", "Lektionsdatei"},
        {"lek_file\\DefaultIcon", path},
        {"lek_file\\shell", "open"},
        {"lek_file\\shell\\open\\command", "\"" + path + "\" \"%1\""},
    };
    {
        TRegistry reg;
        for (const auto &[subKey, value] : steps) {
            const auto key = reg.CreateKey(HKEY_CLASSES_ROOT, subKey);
            const bool written = key && reg.SetStringValue(*key, "", value);
            if (key)
                reg.CloseKey(*key);
            if (!written)
                throw ERegistryException("");
        }
    }
    MirrorLekBinding();
}

void UnregisterFileType()
{
    {
        TRegistry reg;
        deleteTree(reg, HKEY_CLASSES_ROOT, ".lek");
        deleteTree(reg, HKEY_CLASSES_ROOT, "lek_file");
    }
    MirrorLekBinding();
}
