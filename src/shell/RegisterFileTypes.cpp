/*
 * Binds the ".lek" extension to the program by writing a fixed list of registry keys, or removes
 * those keys again. Either way the registry is dealt with first and the desktop's copy is brought
 * into line afterwards.
 */
#include "shell/RegisterFileTypes.h"

#include "platform/DesktopBinding.h"
#include "platform/Registry.h"

#include <vector>

ERegistryException::ERegistryException(const std::string &valueName)
    : Exception("Konnte Daten für '" + valueName + "' nicht setzen")
{}

void RegisterFileType(const std::string &path)
{
    // With C:\m.exe as path the command becomes "C:\m.exe" "%1". The quotes keep paths with blanks
    // in one piece, and %1 stands for the opened file.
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
            // Closed before the check below, so a failed write leaves no key open when the
            // exception goes out.
            if (key)
                reg.CloseKey(*key);
            if (!written)
                throw ERegistryException("");
        }
    }
    // The desktop's half of the binding, reported as the keys are.
    if (MirrorLekBinding() == TMirror::Failed)
        throw ERegistryException("");
}

void UnregisterFileType()
{
    {
        TRegistry reg;
        DeleteKeyTree(reg, HKEY_CLASSES_ROOT, ".lek");
        DeleteKeyTree(reg, HKEY_CLASSES_ROOT, "lek_file");
    }
    MirrorLekBinding();
}
