#include "platform/AtomicFile.h"

#include "lessons/TextFile.h"

#include <fstream>
#include <iterator>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// root passes every access() check, so the permission bits decide for it: a file or folder
// with no write bit at all is read-only, as the read-only attribute is on Windows.
bool writableEntry(const fs::path &p, bool wantDir)
{
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0)
        return false;
    if (wantDir ? !S_ISDIR(st.st_mode) : !S_ISREG(st.st_mode))
        return false;
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return false;
    return ::access(p.c_str(), W_OK) == 0;
}

fs::path folderOf(const fs::path &path)
{
    fs::path dir = path.parent_path();
    return dir.empty() ? fs::path(".") : dir;
}

} // namespace

bool CanReplaceFile(const fs::path &path)
{
    const fs::path target = ResolveLinks(path);
    std::error_code ec;
    if (fs::exists(fs::symlink_status(target, ec)))
        return writableEntry(target, false) && writableEntry(folderOf(target), true);
    fs::path dir = folderOf(target);
    while (!fs::exists(dir, ec)) {
        if (!dir.has_relative_path())
            return false;
        dir = dir.parent_path();
    }
    return writableEntry(dir, true);
}

bool WriteFileAtomically(const fs::path &path, std::string_view bytes)
{
    const fs::path target = ResolveLinks(path);
    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    if ((exists && !writableEntry(target, false)) || !writableEntry(folderOf(target), true))
        return false;
    return ReplaceFile(target, bytes, exists ? &old : nullptr) == TReplaceResult::Replaced;
}

bool ReadWholeFile(const fs::path &path, std::string &bytes)
{
    std::error_code ec;
    if (!fs::is_regular_file(path, ec))
        return false;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}
