#pragma once

// The settings file: an INI text file in Windows-1252 with CR LF line ends. The object holds
// only the path (and the file a user's own settings file starts from); every read and every
// write goes to the file at once.

#include "files/Errors.h"

#include <cstdint>
#include <filesystem>
#include <string>

// "nach %s kann nicht geschrieben werden", %s the full path of the settings file.
class EIniFileException : public Exception {
public:
    explicit EIniFileException(const std::filesystem::path &path);
};

class TIniFile {
public:
    // The file at path; the user's own settings file starts from SettingsDefaultsFor(path).
    explicit TIniFile(const std::filesystem::path &path);
    // The file at path, starting from defaults (none when empty): while path is missing, reads
    // give what defaults holds, and the first write copies defaults' text into the new file
    // before it sets the key, making path's folder (mode 0700) when it is missing.
    TIniFile(const std::filesystem::path &path, const std::filesystem::path &defaults);

    const std::filesystem::path &FileName() const { return FPath; }

    // The key's value text (at most 1023 bytes), or def when the file, section or key is
    // missing. Never creates the file.
    std::string ReadString(const std::string &section, const std::string &key, const std::string &def) const;
    // The value text as a decimal or hexadecimal ($1F, 0x1F) 32-bit integer, or def.
    std::int32_t ReadInteger(const std::string &section, const std::string &key, std::int32_t def) const;
    // ReadInteger with def as 1 or 0; true unless the integer is 0.
    bool ReadBool(const std::string &section, const std::string &key, bool def) const;

    // Sets the key, creating the file, the section (at the end of the file) or the key (at
    // the end of its section) as needed. Throws EIniFileException when the file cannot be
    // written; the file is then unchanged.
    void WriteString(const std::string &section, const std::string &key, const std::string &value);
    void WriteInteger(const std::string &section, const std::string &key, std::int32_t value);
    void WriteBool(const std::string &section, const std::string &key, bool value);

private:
    std::filesystem::path FPath;
    std::filesystem::path FDefaults;
};

// The conversion ReadInteger applies to a value text: def when t breaks the rules.
std::int32_t IniStrToIntDef(std::string t, std::int32_t def);
